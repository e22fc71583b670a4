// The preset browser's preset commands: loading the picked preset, the footer's Random, Init,
// Save, Save As…, Export, Import and Share, and the Save As dialog the editor view uses too.
#include <algorithm>
#include <cmath>

#include "weftline/browser.hpp"
#include "weftline/dialog.hpp"
#include "weftline/editor.hpp"
#include "weftline/library.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/preset_names.hpp"
#include "weftline_model/message.hpp"

namespace weftline {

using weftline_core::Rect;
using weftline_model::fill;

namespace {

constexpr float SAVE_AS_W = 280.0f;
constexpr float SAVE_AS_H = 130.0f;
constexpr float CONFIRM_W = 260.0f;
constexpr float CONFIRM_H = 74.0f;
constexpr float EXPORT_W = 150.0f;
constexpr float EXPORT_H = 42.0f;  // two rows
constexpr float AREA_MARGIN = 2.0f;
constexpr std::string_view NEW_PRESET = "New Preset";
constexpr std::string_view LIBRARY_FILE = "User presets.presetbank";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

bool before_ignoring_case(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

std::string saved(std::string_view name) { return fill("Saved \u201c{}\u201d", name); }

// Writes the preset and ends the dialog; after a confirmation there is no dialog left to show a
// failure in, so it goes to the preset field.
Reply write_and_close(EditorState& state, const std::string& name,
                      const std::optional<std::string>& folder) {
  const Status status = state.write_user_preset(
      name, folder ? std::optional<std::string_view>(*folder) : std::nullopt);
  state.flash_preset(status.ok() ? saved(name) : status.error());
  return Reply::close();
}

}  // namespace

PanelPtr save_as_dialog(EditorState& state, const Rect& anchor) {
  const std::optional<PresetSetup> setup = state.preset_setup();
  if (!setup) return nullptr;
  const PresetSession& session = state.session();
  std::vector<std::string> folders;
  for (const Folder& folder : setup->store.tree()) {
    if (folder.name) folders.push_back(*folder.name);
  }
  std::optional<std::string> initial;
  if (session.place && session.place->kind == Place::Kind::User) {
    initial = session.place->name;
  } else if (session.random_category) {
    const std::string& category = *session.random_category;
    const auto match = std::find_if(folders.begin(), folders.end(), [&](const std::string& f) {
      return same_ignoring_case(f, category);
    });
    if (match != folders.end()) {
      initial = *match;
    } else {
      // Offered as a folder of its own; the store makes it when the preset is saved there.
      folders.insert(
          std::upper_bound(folders.begin(), folders.end(), category, before_ignoring_case),
          category);
      initial = category;
    }
  }
  const float area_w = state.layout().width;
  const float area_h = state.layout().height;
  const Rect rect = centred_over(anchor, SAVE_AS_W, SAVE_AS_H, area_w, area_h);
  SharedStore store = setup->store;
  return std::make_unique<SaveAs>(
      rect, session.name.value_or(std::string(NEW_PRESET)), std::move(folders), std::move(initial),
      area_w, area_h,
      [store, rect, area_w, area_h](const std::string& typed,
                                    const std::optional<std::string>& folder,
                                    EditorState& state) -> SaveAs::Outcome {
        const Result<std::string> name = valid_name(typed);
        if (!name) return name.error();
        if (store.exists(PresetPath::of(folder, *name))) {
          return Reply::replace(std::make_unique<Confirm>(
              centred_over(rect, CONFIRM_W, CONFIRM_H, area_w, area_h),
              fill("Replace \u201c{}\u201d?", *name), "Replace",
              [name = *name, folder](EditorState& s) { return write_and_close(s, name, folder); }));
        }
        const Status status = state.write_user_preset(
            *name, folder ? std::optional<std::string_view>(*folder) : std::nullopt);
        if (!status.ok()) return status.error();
        state.flash_preset(saved(*name));
        return Reply::close();
      });
}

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
  const std::shared_ptr<PresetIo> io = state.session().preset_io;
  if (label == "Save As\u2026") {
    PanelPtr dialog = save_as_dialog(state, rect_);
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
    if (!status) {
      PanelPtr dialog = save_as_dialog(state, rect_);
      return dialog ? Reply::push(std::move(dialog)) : Reply::nothing();
    }
    if (status->ok()) {
      state.flash_preset(saved(state.session().name.value_or("")));
    } else {
      shared_->status = status->error();
    }
    return Reply::redraw();
  }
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
  const float limit = area_w_ - EXPORT_W - AREA_MARGIN;
  float x = std::isnan(b.x) ? limit : std::min(b.x, limit);
  x = std::max(x, AREA_MARGIN);
  float y = b.y - EXPORT_H;
  if (b.y > area_h_ - AREA_MARGIN) y = std::max(b.y - 2 * EXPORT_H, AREA_MARGIN);
  return Reply::push(std::make_unique<List>(
      Rect{x, y, EXPORT_W, EXPORT_H},
      std::vector<std::string>{"This preset\u2026", "All user presets\u2026"},
      [io, shared = shared_](std::size_t i, EditorState& s) {
        if (i == 0) {
          const auto [name, text] = s.current_preset_text();
          io->export_file(fill("{}.{}", name, PRESET_EXTENSION), text);
        } else {
          const LibraryExport library = export_library(shared->store, s.session().app_version);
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
