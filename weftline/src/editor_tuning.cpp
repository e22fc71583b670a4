// The editor state's tuning: files from a drop or the file dialog, a state's tuning pairs, and
// what the editor says of them.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "weftline/editor.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

using weftline_model::fill;

// "scl" or "kbm" for a tuning file's name in any letter case; empty for anything else.
std::string tuning_extension(const std::string& path) {
  // Only the last extension counts, with its dot: "Scale.SCL" gives "scl", while "a.scl.txt" gives
  // an empty string. The unsigned char below matters because std::tolower is undefined for
  // negative values.
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".scl" || ext == ".kbm" ? ext.substr(1) : std::string();
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// Only reads; nothing is played. An empty optional means the pairs hold no tuning or no reader is
// available, which differs from an error in reading one.
Result<std::optional<Tuning>> EditorState::read_state_tuning(
    std::span<const std::pair<std::string, std::string>> pairs) const {
  std::optional<TuningFiles> files = tuning_files(pairs);
  if (!files || !tuning_.can_read()) return std::optional<Tuning>();
  Result<Tuning> tuning = tuning_.read(std::move(*files));
  if (!tuning) return weftline_model::error(tuning.error());
  return std::optional<Tuning>(std::move(*tuning));
}

// An unreadable tuning returns before play(), so the one in use carries on.
Status EditorState::load_tuning(TuningFiles files) {
  Result<Tuning> tuning = tuning_.read(std::move(files));
  if (!tuning) return weftline_model::error(tuning.error());
  tuning_.play(std::move(*tuning), params_.link());
  return {};
}

// The result tells whether the paths held a tuning file, not whether it loaded: failures flash a
// message and still return true.
bool EditorState::load_tuning_files(std::span<const std::string> paths) {
  if (!tuning_.can_read()) return false;
  // Starting from the tuning in use lets a .kbm dropped alone join the present scale, and a new
  // .scl keep the present mapping.
  TuningFiles files = tuning() ? tuning()->files : TuningFiles{};
  bool any = false;
  for (const std::string& path : paths) {
    const std::string ext = tuning_extension(path);
    if (ext.empty()) continue;
    any = true;
    Result<std::string> text = read_tuning_file(path);
    if (!text) {
      flash_preset(fill("Couldn't load the tuning: {}", text.error()));
      // One unreadable file ends the whole batch; `files` is a local copy, so the tuning in use is
      // untouched.
      return true;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    if (ext == "scl") {
      files.scale_name = name;
      files.scale_text = std::move(*text);
    } else {
      files.map_name = name;
      files.map_text = std::move(*text);
    }
  }
  if (!any) return false;
  // A mapping needs a scale, either from this batch or from the tuning in use.
  if (files.scale_name.empty() && files.scale_text.empty()) {
    flash_preset("Load a scale (.scl) before its keyboard mapping");
    return true;
  }
  const Status loaded = load_tuning(std::move(files));
  // The description is read after the load and only on success, so it is that of the new tuning.
  flash_preset(loaded ? fill("Tuning \u201c{}\u201d", tuning()->description)
                      : fill("Couldn't load the tuning: {}", first_line(loaded.error())));
  return true;
}

}  // namespace weftline
