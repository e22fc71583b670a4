// "clap.params": descriptions, values and texts of every table row, and the parameter flush.
#include <string>

#include "weftline_clap/instance.hpp"
#include "weftline_core/utf8.hpp"

namespace weftline_clap {
namespace {

// Answers the host's questions about parameters and passes flushed events on to the part of the
// instance that can take them. Each entry point runs inside guarded and turns away calls made
// before init. A host id is first turned into a table row. Descriptions and text conversions then
// come from that row, while the current value is read from the editor state's model.
bool not_initialised(Instance& self) {
  self.report(CLAP_LOG_HOST_MISBEHAVING, "clap.params called before init");
  return false;
}

// The row of a host id; reports the invalid id, answers none for ids missing from the table.
std::optional<uint32_t> row_of(Instance& self, clap_id id) {
  if (id == CLAP_INVALID_ID) {
    self.report(CLAP_LOG_ERROR, "Invalid param_id");
    return std::nullopt;
  }
  return self.shared().ids.index(id);
}

uint32_t count(const clap_plugin_t* plugin) {
  return guarded(plugin, 0u, [](Instance& self) -> uint32_t {
    // The false from not_initialised becomes 0 through the lambda's return type, so the host sees
    // an empty list.
    if (!self.initialised()) return not_initialised(self);
    return static_cast<uint32_t>(self.table().size());
  });
}

bool get_info(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return not_initialised(self);
    if (!info) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "get_info without an info structure");
      return false;
    }
    // The index is a row position, not a parameter id: with 10 rows, 0 to 9 are answered and 10 is
    // refused.
    if (index >= self.table().size()) return false;
    fill_param_info(self.table()[index], *info);
    return true;
  });
}

bool get_value(const clap_plugin_t* plugin, clap_id id, double* out) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return not_initialised(self);
    if (!out) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "get_value without an output");
      return false;
    }
    const auto row = row_of(self, id);
    if (!row) return false;
    MainThread& main = self.main();
    // pump runs before the read access is taken, so anything it changes in the editor state shows
    // in the value returned.
    main.pump();
    const auto state = main.editor.read();
    // The row was found through the shared ids but indexes the model, so it is checked against the
    // model's own count first.
    if (!state || *row >= state->model().param_count()) return false;  // modified by an outer call
    *out = state->model().value(*row);
    return true;
  });
}

bool value_to_text(const clap_plugin_t* plugin, clap_id id, double value, char* buffer,
                   uint32_t capacity) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return not_initialised(self);
    const auto row = row_of(self, id);
    if (!row) return false;
    if (!buffer) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "value_to_text without a buffer");
      return false;
    }
    // The host's double is narrowed to float before formatting, and its range is not checked here.
    const std::string text = self.table()[*row].format(static_cast<float>(value));
    return copy_to_host(text, buffer, capacity);
  });
}

bool text_to_value(const clap_plugin_t* plugin, clap_id id, const char* text, double* out) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return not_initialised(self);
    const auto row = row_of(self, id);
    if (!row) return false;
    if (!text || !out) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "text_to_value without text or output");
      return false;
    }
    const std::string_view view(text);
    // The encoding is checked before parsing, so a row's parser is only given valid UTF-8. The
    // output is written only once a value has been parsed.
    if (!weftline_core::is_utf8(view)) return false;
    const auto value = self.table()[*row].parse(view);
    if (!value) return false;
    *out = *value;
    return true;
  });
}

// audio thread while active, main thread while inactive
void flush(const clap_plugin_t* plugin, const clap_input_events_t* in,
           const clap_output_events_t* out) {
  guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return not_initialised(self);
    // With a processor, the events reach the engine, and waiting editor changes and note ends go
    // out in the same call. Without one, the instance handles the events itself.
    if (Processor* p = self.processor()) {
      p->flush(in, out);
    } else {
      self.flush_inactive(in, out);
    }
    return true;
  });
}

}  // namespace

const clap_plugin_params_t PARAMS_EXTENSION{count,         get_info,      get_value,
                                            value_to_text, text_to_value, flush};

}  // namespace weftline_clap
