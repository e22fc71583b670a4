// "clap.state" and "clap.state-context": saving the chunk to the host's stream and loading one
// back into the instance.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "weftline_clap/instance.hpp"
#include "weftline_clap/report.hpp"
#include "weftline_shell/state_io.hpp"

namespace weftline_clap {
namespace {

constexpr const char* BUSY = "editor state is busy";

// A failure text for the CLAP layer: reported, and the callback answers false.
bool fail(Instance& self, const char* message) {
  self.report(CLAP_LOG_ERROR, message);
  return false;
}

bool write_all(const clap_ostream_t& stream, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int64_t n = stream.write(&stream, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;  // an error, or a stream that takes nothing more
    done += std::min<std::size_t>(static_cast<std::size_t>(n), bytes.size() - done);
  }
  return true;
}

std::optional<std::vector<uint8_t>> read_all(const clap_istream_t& stream) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  for (;;) {
    const int64_t n = stream.read(&stream, chunk, sizeof chunk);
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + std::min<std::size_t>(static_cast<std::size_t>(n), sizeof chunk));
  }
}

// round(base x zoom in single precision, then x scale), half away from zero, within u32.
uint32_t pixels(float base, float zoom, double scale) {
  const double v = std::round(static_cast<double>(base * zoom) * scale);
  if (!(v > 0.0)) return 0;
  return v >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}

// A loaded zoom: stored at once without a window; with one, only if the host grants the resize.
void apply_zoom(MainThread& main, float zoom) {
  if (zoom == main.zoom) return;
  if (!main.window) {
    main.zoom = zoom;
    return;
  }
  const auto* gui = host_extension<clap_host_gui_t>(main.host, CLAP_EXT_GUI);
  if (gui == nullptr || gui->request_resize == nullptr) return;
  const uint32_t width = pixels(main.layout->width, zoom, main.scale);
  const uint32_t height = pixels(main.layout->height, zoom, main.scale);
  if (gui->request_resize(main.host, width, height)) {
    main.zoom = zoom;
    main.window->set_zoom(zoom);
  }
}

bool save_for(const clap_plugin_t* plugin, const clap_ostream_t* stream, bool with_view) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "clap.state called before init");
      return false;
    }
    if (!stream || !stream->write) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "state save without a stream");
      return false;
    }
    MainThread& main = self.main();
    main.pump();
    std::vector<uint8_t> bytes;
    {
      const auto state = main.editor.read();
      if (!state) return fail(self, BUSY);
      bytes = weftline_shell::save_chunk(*state, self.table(), main.zoom, with_view);
    }
    if (!write_all(*stream, bytes)) return fail(self, "could not write state");
    return true;
  });
}

bool load(const clap_plugin_t* plugin, const clap_istream_t* stream) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "clap.state called before init");
      return false;
    }
    if (!stream || !stream->read) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "state load without a stream");
      return false;
    }
    const auto bytes = read_all(*stream);
    if (!bytes) return fail(self, "could not read state");
    auto decoded = weftline_shell::decode(*bytes, self.shared().ids);
    if (const auto* error = std::get_if<weftline_shell::DecodeError>(&decoded)) {
      report_stderr(self.product().id, error->message());
      return fail(self, "invalid state (details on stderr)");
    }
    weftline_shell::DecodedState& loaded = std::get<weftline_shell::DecodedState>(decoded);
    const std::optional<float> zoom = loaded.zoom;
    MainThread& main = self.main();
    weftline_shell::Restored restored;
    {
      auto state = main.editor.write();
      if (!state) return fail(self, BUSY);
      auto done = weftline_shell::restore_chunk(*state, std::move(loaded));
      if (!done) {
        self.report(CLAP_LOG_ERROR, done.error());
        return false;
      }
      restored = *done;
    }
    // The editor state is free again: the host may read values back from inside these calls. A
    // host cannot read values out of the chunk, so it rescans them, but only when the load changed
    // any: some hosts take a rescan for an edit of the project.
    const auto* params = host_extension<clap_host_params_t>(main.host, CLAP_EXT_PARAMS);
    if (restored.changed && params && params->rescan) params->rescan(main.host, CLAP_PARAM_RESCAN_VALUES);
    if (zoom) apply_zoom(main, *zoom);
    if (restored.wants_flush && !self.shared().processing.load(std::memory_order_relaxed) && params &&
        params->request_flush) {
      params->request_flush(main.host);
    }
    return true;
  });
}

bool save(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
  return save_for(plugin, stream, true);
}

bool save_in_context(const clap_plugin_t* plugin, const clap_ostream_t* stream, uint32_t context) {
  // Contexts this build does not know are saved whole, as for a project.
  const bool sound_only =
      context == CLAP_STATE_CONTEXT_FOR_PRESET || context == CLAP_STATE_CONTEXT_FOR_DUPLICATE;
  return save_for(plugin, stream, !sound_only);
}

bool load_in_context(const clap_plugin_t* plugin, const clap_istream_t* stream, uint32_t) {
  return load(plugin, stream);
}

}  // namespace

const clap_plugin_state_t STATE_EXTENSION{save, load};
const clap_plugin_state_context_t STATE_CONTEXT_EXTENSION{save_in_context, load_in_context};

}  // namespace weftline_clap
