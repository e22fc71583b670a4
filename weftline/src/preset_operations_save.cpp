// Preset operations that write to the user store: Save As and Save.
#include "weftline/editor/preset_operations.hpp"
#include "weftline_presets/naming.hpp"

namespace weftline {

using weftline_presets::Place;
using weftline_presets::PresetPath;
using weftline_presets::valid_path;

Status PresetOperations::write_user_preset(std::string_view name,
                                           std::optional<std::string_view> folder) {
  if (!session_.presets) return weftline_model::error("no presets");
  // Checked here as well as in the store so that the session records the name the store keeps
  // (trimmed), not the one typed.
  PresetPath path = PresetPath::of(folder ? std::optional<std::string>(*folder) : std::nullopt,
                                   std::string(name));
  Result<PresetPath> checked = valid_path(path);
  if (!checked) return Error{checked.error()};
  const std::string text =
      session_.capture(checked->name, params_.model()).to_text(params_.model().specs());
  if (Status written = session_.presets->store.write(*checked, text); !written) return written;
  session_.name = checked->name;
  session_.place = Place::user(checked->folder);
  return Status::success();
}

std::optional<Status> PresetOperations::save_in_place() {
  if (!session_.place || session_.place->kind != Place::Kind::User || !session_.name) {
    return std::nullopt;
  }
  const std::optional<std::string> folder = session_.place->name;
  const std::string name = *session_.name;
  return write_user_preset(name, folder ? std::optional<std::string_view>(*folder) : std::nullopt);
}

}  // namespace weftline
