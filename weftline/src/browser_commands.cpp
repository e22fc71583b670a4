// The preset browser's preset commands: loading the picked preset, the footer's Random, Init,
// Save, Save As…, Export, Import and Share.
#include <cmath>

#include "weftline/browser.hpp"
#include "weftline/dialog.hpp"
#include "weftline/editor.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/save_as_preset.hpp"
#include "weftline_model/message.hpp"
#include "weftline_presets/library.hpp"

namespace weftline {

using weftline_core::Rect;
using weftline_model::fill;

namespace {

using weftline_presets::export_library;
using weftline_presets::LibraryExport;
using weftline_presets::PRESET_EXTENSION;
using weftline_presets::PresetIo;

// Runs preset commands against the editor state and reports back through shared_->status, which
// holds an error or a short notice. footer_press recognises a button by its label, so the texts
// compared here must match those that footer() supplies. Commands that need a name or a choice
// return a panel to push; the others act at once and ask for a redraw. Import, Share and Export
// also need the session's preset_io.
constexpr float EXPORT_W = 150.0f;
constexpr float EXPORT_H = 42.0f;  // two rows
constexpr float AREA_MARGIN = 2.0f;
constexpr std::string_view LIBRARY_FILE = "User presets.presetbank";

std::string saved(std::string_view name) { return fill("Saved \u201c{}\u201d", name); }

}  // namespace

// A row without an entry is ignored. A successful load clears the status, so an earlier error does
// not outlive it.
Reply PresetBrowser::pick_preset(std::size_t row, EditorState& state) {
  const BrowserEntry* entry = entry_at_row(row);
  if (!entry) return Reply::nothing();
  const Status status = state.load_entry(entry->place, entry->name);
  shared_->status = status.ok() ? std::nullopt : std::optional<std::string>(status.error());
  return Reply::redraw();
}

Reply PresetBrowser::footer_press(std::size_t button, EditorState& state) {
  const BrowserFooter f = footer();
  if (button >= f.labels.size()) return Reply::nothing();
  const std::string& label = f.labels[button];
  // A copy of the shared pointer, which the export menu captures below, so the object lives as
  // long as the menu.
  const std::shared_ptr<PresetIo> io = state.session().preset_io;
  if (label == "Save As\u2026") {
    PanelPtr dialog = save_as_dialog(state, rect_, area_w_, area_h_);
    return dialog ? Reply::push(std::move(dialog)) : Reply::nothing();
  }
  if (label == "Random" || label == "Init") {
    if (label == "Random") {
      state.randomise_preset();
    } else {
      state.init_preset();
    }
    shared_->status.reset();
    return Reply::redraw();
  }
  if (label == "Save") {
    const std::optional<Status> status = state.save_preset_in_place();
    // No status at all means there was no saving in place, so the user is asked for a name as with
    // Save As. A status that is present reports success or an error.
    if (!status) {
      PanelPtr dialog = save_as_dialog(state, rect_, area_w_, area_h_);
      return dialog ? Reply::push(std::move(dialog)) : Reply::nothing();
    }
    if (status->ok()) {
      state.flash_preset(saved(state.session().name.value_or("")));
    } else {
      shared_->status = status->error();
    }
    return Reply::redraw();
  }
  // The commands above work without file access; the ones from here on do nothing when the session
  // offers none.
  if (!io) return Reply::nothing();
  if (label == "Import") {
    io->import_file();
    return Reply::redraw();
  }
  if (label == "Share") {
    const Status shared = io->share(state.current_preset_text().second);
    shared_->status = shared.ok() ? std::string("Link copied") : shared.error();
    return Reply::redraw();
  }
  // Export: a menu over the button, kept inside the editor area.
  const Rect b = f.buttons[button];
  // Rightmost position that leaves the margin free: 648 in an area 800 wide. The left margin is
  // applied last and wins in a narrow one, so 140 gives 2 and not -12.
  const float limit = area_w_ - EXPORT_W - AREA_MARGIN;
  // std::min would pass a NaN in its first argument through, so that case is caught by hand.
  float x = std::isnan(b.x) ? limit : std::min(b.x, limit);
  x = std::max(x, AREA_MARGIN);
  float y = b.y - EXPORT_H;
  if (b.y > area_h_ - AREA_MARGIN) y = std::max(b.y - 2 * EXPORT_H, AREA_MARGIN);
  // The handler owns copies of both pointers and reads the preset from the state it is given, so
  // it exports what is current when the row is picked.
  return Reply::push(std::make_unique<List>(
      Rect{x, y, EXPORT_W, EXPORT_H},
      std::vector<std::string>{"This preset\u2026", "All user presets\u2026"},
      [io, shared = shared_](std::size_t i, EditorState& s) {
        if (i == 0) {
          const auto [name, text] = s.current_preset_text();
          io->export_file(fill("{}.{}", name, PRESET_EXTENSION), text);
        } else {
          const LibraryExport library = export_library(shared->store, s.session().app_version);
          // An empty library gives a notice, not an empty file.
          if (library.count == 0) {
            shared->status = "No user presets to export";
          } else {
            io->export_file(LIBRARY_FILE, library.text);
          }
        }
        return Reply::close();
      }));
}

}  // namespace weftline
