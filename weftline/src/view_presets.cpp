// The editor view's preset side: the program field's and the preset buttons' commands, the file
// dialogs' outcomes collected on every tick, and how long a preset message stays up.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "weftline/browser.hpp"
#include "weftline/save_as_preset.hpp"
#include "weftline/view.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

using weftline_presets::Exported;
using weftline_presets::Failed;
using weftline_presets::Imported;

// How long the program field shows a preset message before the name comes back.
constexpr double FLASH_MS = 1500.0;
// The Save As dialog is centred in an area this large, or the window less a margin.
constexpr float SAVE_AS_AREA_W = 520.0f;
constexpr float SAVE_AS_AREA_H = 320.0f;
// Taken off once per axis, so half of it is left on each side.
constexpr float SAVE_AS_MARGIN = 16.0f;

}  // namespace

// Returns false for a request that is no preset command and true for one that was handled,
// failures included: those are shown as a flash.
bool EditorView::apply_preset(EditorState& state, const weftline_model::Request& request) {
  return std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, weftline_model::StepPreset>) {
          if (const Status stepped = state.step_preset(r.forward); !stepped) {
            state.flash_preset(stepped.error());
          }
        } else if constexpr (std::is_same_v<R, weftline_model::SavePreset>) {
          // Three outcomes: no value means there is no place to save to, so Save As opens; a value
          // is either success or an error to show.
          const std::optional<Status> saved = state.save_preset_in_place();
          if (!saved) {
            open_save_as(state);
          } else if (*saved) {
            state.flash_preset(
                weftline_model::fill("Saved \u201c{}\u201d", state.session().name.value_or("")));
          } else {
            state.flash_preset(saved->error());
          }
        } else if constexpr (std::is_same_v<R, weftline_model::SaveAs>) {
          open_save_as(state);
        } else if constexpr (std::is_same_v<R, weftline_model::Browse>) {
          if (PanelPtr browser = PresetBrowser::open(state)) open_panel(state, std::move(browser));
        } else if constexpr (std::is_same_v<R, weftline_model::InitPreset>) {
          state.init_preset();
        } else if constexpr (std::is_same_v<R, weftline_model::RandomPreset>) {
          state.randomise_preset();
        } else {
          return false;
        }
        return true;
      },
      request);
}

// Centres the area: a window of 842 x 448 gives 520 x 320 at (161, 64), and one 400 wide gives a
// width of 384 at x 8. Rounding keeps the corner on whole units.
void EditorView::open_save_as(EditorState& state) {
  const float w = static_cast<float>(layout_->width);
  const float h = static_cast<float>(layout_->height);
  const float area_w = std::min(SAVE_AS_AREA_W, w - SAVE_AS_MARGIN);
  const float area_h = std::min(SAVE_AS_AREA_H, h - SAVE_AS_MARGIN);
  const weftline_core::Rect anchor{std::round((w - area_w) / 2.0f), std::round((h - area_h) / 2.0f),
                                   area_w, area_h};
  if (PanelPtr dialog = save_as_dialog(state, anchor, w, h)) open_panel(state, std::move(dialog));
}

void EditorView::tick_presets(EditorState& state) {
  // A copy of the pointer keeps the service alive through the loop, whatever the handlers do to
  // the session.
  if (const std::shared_ptr<weftline_presets::PresetIo> io = state.session().preset_io) {
    // Drained to the end, so a later message replaces an earlier one from the same tick.
    while (std::optional<weftline_presets::IoEvent> event = io->take_event()) {
      if (auto* imported = std::get_if<Imported>(&*event)) {
        state.import_and_flash(imported->text);
      } else if (auto* exported = std::get_if<Exported>(&*event)) {
        state.flash_preset(weftline_model::fill("Exported \u201c{}\u201d", exported->file_name));
      } else if (auto* picked = std::get_if<weftline_presets::Picked>(&*event)) {
        if (!state.load_tuning_files(std::span(&picked->path, 1))) {
          state.flash_preset("Not a tuning: pick a .scl or .kbm file");
        }
      } else {
        // std::get throws on any other alternative, so a new kind of IoEvent needs its own branch
        // above.
        state.flash_preset(std::get<Failed>(*event).message);
      }
    }
  }
  // Comes before the expiry test, so a message set in the loop above gets its full time rather
  // than the old deadline.
  note_flash(state);
  if (flash_ && now_ms_ >= flash_until_ms_ && state.session().flash == flash_) {
    state.session().flash.reset();
    synced_ = false;
  }
}

void EditorView::note_flash(const EditorState& state) {
  // The same text flashed again keeps its deadline: noted at 1000 ms, it goes at 2500 even if
  // repeated at 2000.
  if (state.session().flash == flash_) return;
  flash_ = state.session().flash;
  flash_until_ms_ = now_ms_ + FLASH_MS;
}

}  // namespace weftline
