// Building the Save As dialog from the preset session, and what its Save button does.
#include "weftline/save_as_preset.hpp"

#include <cmath>

#include "weftline/dialog.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"
#include "weftline_presets/naming.hpp"

namespace weftline {
namespace {

using weftline_core::Rect;
using weftline_model::error;
using weftline_model::fill;
using weftline_presets::Folder;
using weftline_presets::Place;
using weftline_presets::PresetPath;
using weftline_presets::PresetSetup;
using weftline_presets::sort_names;
using weftline_presets::valid_name;

// Only the position is rounded; w and h stay as given. A box 200 wide over an anchor at 0 that is
// 301 wide starts at round(50.5) = 51.
Rect centred(const Rect& anchor, float w, float h) {
  return {std::round(anchor.x + (anchor.w - w) / 2.0f),
          std::round(anchor.y + (anchor.h - h) / 2.0f), w, h};
}

// Saves and says so in the program field; the dialog closes either way.
Reply save_and_flash(EditorState& state, const std::string& name,
                     const std::optional<std::string>& folder) {
  // This runs from the Replace confirmation, which has taken the Save As dialog's place, so a
  // failed write is reported in the program field.
  const Status saved = state.write_user_preset(
      name, folder ? std::optional<std::string_view>(*folder) : std::nullopt);
  state.flash_preset(saved ? fill("Saved \u201c{}\u201d", name) : saved.error());
  return Reply::close();
}

}  // namespace

PanelPtr save_as_dialog(const EditorState& state, const Rect& anchor, float area_width,
                        float area_height) {
  const std::optional<PresetSetup> setup = state.preset_setup();
  if (!setup) return nullptr;
  const PresetSession& session = state.session();
  std::vector<std::string> folders;
  for (const Folder& f : setup->store.tree()) {
    if (f.name) folders.push_back(*f.name);
  }
  std::optional<std::string> folder;
  // The folder of a user preset in use wins; a random category counts only when there is no user
  // place.
  if (session.place && session.place->kind == Place::Kind::User) {
    folder = session.place->name;
  } else if (session.random_category) {
    for (const std::string& f : folders) {
      if (weftline_model::equals_ascii_ignore_case(f, *session.random_category)) folder = f;
    }
    // A category with no folder yet is offered as one more choice, sorted in with the rest. Only
    // this list gains it; nothing is created in the store here.
    if (!folder) {
      folder = *session.random_category;
      folders.push_back(*folder);
      sort_names(folders);
    }
  }
  const Rect rect = centred(anchor, SAVE_AS_WIDTH, SAVE_AS_HEIGHT);
  auto on_save = [rect](const std::string& typed, const std::optional<std::string>& in,
                        EditorState& editor) -> SaveAs::Outcome {
    const Result<std::string> name = valid_name(typed);
    if (!name) return error(name.error());
    // The setup is fetched anew at each save, since the one read above belongs to the moment the
    // dialog was built.
    const std::optional<PresetSetup> store = editor.preset_setup();
    if (!store) return error("no presets");
    // A taken name writes nothing yet. The confirmation captures the name and folder by value,
    // because it runs after this call and its references have ended.
    if (store->store.exists(PresetPath::of(in, *name))) {
      auto confirm = std::make_unique<Confirm>(
          centred(rect, REPLACE_WIDTH, REPLACE_HEIGHT), fill("Replace \u201c{}\u201d?", *name),
          "Replace", [name = *name, in](EditorState& s) { return save_and_flash(s, name, in); });
      return Reply::replace(std::move(confirm));
    }
    const Status saved =
        editor.write_user_preset(*name, in ? std::optional<std::string_view>(*in) : std::nullopt);
    // The failure goes back to the dialog as an error instead of closing it, unlike in
    // save_and_flash.
    if (!saved) return error(saved.error());
    editor.flash_preset(fill("Saved \u201c{}\u201d", *name));
    return Reply::close();
  };
  return std::make_unique<SaveAs>(rect, session.name.value_or("New Preset"), std::move(folders),
                                  folder, area_width, area_height, std::move(on_save));
}

}  // namespace weftline
