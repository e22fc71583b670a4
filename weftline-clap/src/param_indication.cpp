// "clap.param-indication": the host tells which parameters it maps to a controller and which it
// automates; the editor state keeps it and the controls show it. Main thread.
#include <optional>

#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

std::optional<weftline_core::Colour> colour_of(const clap_color_t* color) {
  if (!color) return std::nullopt;
  return weftline_core::rgb8(color->red, color->green, color->blue,
                             static_cast<float>(color->alpha) / 255.0f);
}

// Changes the indication of the parameter `id`; dropped for unknown ids and while the editor
// state is in use (the host says it again at its next change).
template <typename Change>
void change(const clap_plugin_t* plugin, clap_id id, Change&& body) {
  guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) return false;
    const auto row = self.shared().ids.index(id);
    if (!row) return false;
    auto state = self.main().editor.write();
    if (!state) return false;
    weftline::Indication indication = state->host_ui().indication(*row);
    body(indication);
    state->host_ui().set_indication(*row, indication);
    return true;
  });
}

void set_mapping(const clap_plugin_t* plugin, clap_id id, bool has_mapping,
                 const clap_color_t* color, const char*, const char*) {
  change(plugin, id, [&](weftline::Indication& indication) {
    indication.mapped = has_mapping;
    indication.mapping_colour = has_mapping ? colour_of(color) : std::nullopt;
  });
}

void set_automation(const clap_plugin_t* plugin, clap_id id, uint32_t automation,
                    const clap_color_t* color) {
  using Automation = weftline::Indication::Automation;
  change(plugin, id, [&](weftline::Indication& indication) {
    indication.automation = automation <= CLAP_PARAM_INDICATION_AUTOMATION_OVERRIDING
                                ? static_cast<Automation>(automation)
                                : Automation::None;
    indication.automation_colour =
        indication.automation == Automation::None ? std::nullopt : colour_of(color);
  });
}

}  // namespace

const clap_plugin_param_indication_t PARAM_INDICATION_EXTENSION{set_mapping, set_automation};

}  // namespace weftline_clap
