// The directory preset store: listing, reading and changing preset files and folder directories.
#include "weftline_host_native/presets.hpp"

#include <cstdlib>
#include <variant>

#include "file_ops.hpp"
#include "weftline_core/utf8.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"
#include "weftline_presets/naming.hpp"
#include "weftline_presets/text_file.hpp"

namespace weftline_host_native {

namespace fs = std::filesystem;
using weftline_model::Error;
using weftline_model::fill;

namespace {

constexpr std::string_view EXTENSION = "preset";

Error os_error(const fs::path& path, const std::error_code& ec) {
  return Error{fill("{}: {}", path.string(), detail::describe(ec))};
}

// Whether `inner` is `outer` or lies below it (both canonical).
bool is_within(const fs::path& inner, const fs::path& outer) {
  // Components are compared, not characters: "/data/presets-old" is not within "/data/presets",
  // though its text begins the same way. An inner path that ends before the outer one does not lie
  // within it either.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// The names of the preset files directly in `dir`, sorted; none when it cannot be listed.
std::vector<std::string> list_presets(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable directory from throwing. If a step fails
  // midway, the loop stops and the names found so far are kept.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;  // links to files count
    // The comparison is exact, so "Lead.PRESET" is not listed. The temporary files of write end in
    // ".tmp" and drop out here.
    if (p.extension() != fs::path(".").concat(EXTENSION)) continue;
    std::string stem = p.stem().string();
    // Stems that start with a dot are treated as hidden, and names that are not UTF-8 are left out
    // of the listing.
    if (stem.empty() || stem.front() == '.' || !weftline_core::is_utf8(stem)) continue;
    names.push_back(std::move(stem));
  }
  weftline_presets::sort_names(names);
  return names;
}

}  // namespace

DirStore::DirStore(fs::path root) : root_(std::move(root)) {}

// XDG_DATA_HOME wins over HOME, and without a usable value of either there is no store. With
// HOME=/home/u and product "Synth" the root is /home/u/.local/share/Synth/presets. No directory is
// created yet; prepare_root does that later.
std::optional<DirStore> DirStore::default_for(std::string_view product) {
  // Only absolute directories count: a relative one would move with the host's working directory.
  const auto absolute = [](const char* value) -> std::optional<fs::path> {
    if (value == nullptr || *value == '\0' || value[0] != '/') return std::nullopt;
    return fs::path(value);
  };
  if (const auto data = absolute(std::getenv("XDG_DATA_HOME"))) {
    return DirStore(*data / fs::path(product) / "presets");
  }
  if (const auto home = absolute(std::getenv("HOME"))) {
    return DirStore(*home / ".local/share" / fs::path(product) / "presets");
  }
  return std::nullopt;
}

// The folder name is joined unchecked, and an absolute one would replace the root entirely, so
// callers pass names that have been through valid_path.
fs::path DirStore::dir_of(const std::optional<std::string>& folder) const {
  return folder ? root_ / *folder : root_;
}

// The extension is appended as text instead of replacing one: "Pad v1.2" becomes "Pad
// v1.2.preset", whose stem gives the same name back in list_presets.
fs::path DirStore::file_of(const PresetPath& path) const {
  return dir_of(path.folder) / fill("{}.{}", path.name, EXTENSION);
}

// Creation comes first because canonical fails on a path that does not exist. The result has its
// links resolved, as is_within expects.
Result<fs::path> DirStore::prepare_root() const {
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec) return os_error(root_, ec);
  fs::path canonical = fs::canonical(root_, ec);
  if (ec) return os_error(root_, ec);
  return canonical;
}

// Links are resolved on both sides before comparing, so a folder that leads elsewhere through a
// link is refused. The directory must already exist, or canonical reports an error; as a side
// effect a missing root is created.
Status DirStore::check_contained(const fs::path& dir) const {
  auto root = prepare_root();
  if (!root) return Error{root.error()};
  std::error_code ec;
  const fs::path canonical = fs::canonical(dir, ec);
  if (ec) return os_error(dir, ec);
  if (!is_within(canonical, *root)) {
    return Error{fill("{} is outside the preset folder {}", dir.string(), root->string())};
  }
  return Status::success();
}

Result<fs::path> DirStore::existing_folder(std::string_view name) const {
  // Only names a folder may have: "..", "" or a separator would address the root's parent, the
  // root itself or a deeper directory.
  auto checked = weftline_presets::valid_folder_name(name);
  if (!checked) return Error{checked.error()};
  const fs::path dir = root_ / *checked;
  std::error_code ec;
  // The status of the entry itself is taken, without following a link. A link to a directory
  // therefore counts as not a folder, in line with tree, which does not list it.
  const fs::file_status st = fs::symlink_status(dir, ec);
  if (!fs::exists(st)) return Error{weftline_presets::no_folder_message(*checked)};
  if (!fs::is_directory(st)) return Error{weftline_presets::not_a_folder_message(*checked)};
  if (Status s = check_contained(dir); !s) return Error{s.error()};
  return dir;
}

std::vector<Folder> DirStore::tree() const {
  std::vector<Folder> out;
  // The presets directly in the root come first, under no folder name, and this entry is present
  // even when the list is empty.
  out.push_back({std::nullopt, list_presets(root_)});
  std::vector<std::string> folders;
  std::error_code ec;
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_directory(type_ec) || it->is_symlink(type_ec)) continue;
    std::string name = it->path().filename().string();
    // The listing applies the same name rule as existing_folder, so that a folder shown here can
    // also be named in the other calls.
    if (!weftline_core::is_utf8(name) || !weftline_presets::valid_folder_name(name)) continue;
    folders.push_back(std::move(name));
  }
  weftline_presets::sort_names(folders);
  for (std::string& name : folders) {
    // The presets are listed before the name is moved away, since the path still needs it.
    std::vector<std::string> presets = list_presets(root_ / name);
    out.push_back({std::move(name), std::move(presets)});
  }
  return out;
}

Result<std::string> DirStore::read_checked(const PresetPath& path) const {
  const auto checked = weftline_presets::valid_path(path);
  if (!checked) return Error{checked.error()};
  auto read =
      weftline_presets::read_text_file(file_of(*checked), weftline_presets::MAX_PRESET_BYTES);
  if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
  // The name as the listing showed it: the user knows the preset, not its file.
  return Error{weftline_presets::unusable_message(
      path.name, std::get<weftline_presets::TextFileFailure>(read))};
}

// For callers that need only the text: the reason for a failure is dropped. read_checked keeps it.
std::optional<std::string> DirStore::read(const PresetPath& path) const {
  auto text = read_checked(path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

Status DirStore::write(const PresetPath& path, std::string_view text) {
  const auto checked = weftline_presets::valid_path(path);
  if (!checked) return Error{checked.error()};
  if (auto root = prepare_root(); !root) return Error{root.error()};
  const fs::path dir = dir_of(checked->folder);
  // A missing folder is created on the way. This has to come before check_contained, which cannot
  // resolve a directory that does not exist.
  if (checked->folder && !detail::entry_exists(dir)) {
    if (Status s = add_folder(*checked->folder); !s) return s;
  }
  if (Status s = check_contained(dir); !s) return s;
  // The temporary file sits in the target's own folder: "Lead" is written through
  // ".Lead.preset.tmp". Should one be left behind, its ending keeps it out of the listing.
  const fs::path temp = dir / fill(".{}.{}.tmp", checked->name, EXTENSION);
  if (const auto failure = detail::write_atomically(temp, file_of(*checked), text)) {
    return os_error(failure->path, failure->ec);
  }
  return Status::success();
}

Status DirStore::remove(const PresetPath& path) {
  const auto checked = weftline_presets::valid_path(path);
  if (!checked) return Error{checked.error()};
  const fs::path file = file_of(*checked);
  std::error_code ec;
  // A missing file, a directory and a failed status query all end in the same "no preset" message.
  if (!fs::is_regular_file(file, ec)) return Error{weftline_presets::no_preset_message(*checked)};
  if (Status s = check_contained(file.parent_path()); !s) return s;
  // remove returns false without an error code when the file vanished after the check above, so
  // last_error has to supply the reason.
  if (!fs::remove(file, ec) || ec) return os_error(file, ec ? ec : detail::last_error());
  return Status::success();
}

Status DirStore::rename(const PresetPath& path, std::string_view new_name) {
  const auto from = weftline_presets::valid_path(path);
  if (!from) return Error{from.error()};
  const auto to = weftline_presets::valid_path(PresetPath::of(from->folder, std::string(new_name)));
  if (!to) return Error{to.error()};
  return relocate_file(*from, *to);
}

Status DirStore::move_to(const PresetPath& path, std::optional<std::string_view> folder) {
  const auto from = weftline_presets::valid_path(path);
  if (!from) return Error{from.error()};
  std::optional<std::string> target;
  // No folder means the root itself, so a preset can be moved out of its folder.
  if (folder) target = std::string(*folder);
  const auto to = weftline_presets::valid_path(PresetPath::of(std::move(target), from->name));
  if (!to) return Error{to.error()};
  return relocate_file(*from, *to);
}

Status DirStore::relocate_file(const PresetPath& from, const PresetPath& to) {
  // Without this, an unchanged name would meet its own file below. The preset's existence is not
  // checked in this case.
  if (from == to) return Status::success();
  const fs::path from_file = file_of(from);
  const fs::path to_file = file_of(to);
  std::error_code ec;
  if (!fs::is_regular_file(from_file, ec)) return Error{weftline_presets::no_preset_message(from)};
  // A change of letter case only may find the preset itself on a case-insensitive file system;
  // any other preset under the new name is never replaced.
  const bool case_change = from.folder == to.folder &&
                           weftline_model::equals_ascii_ignore_case(from.name, to.name);
  // Renaming "lead" to "Lead" where case is ignored finds one and the same file, which may pass.
  // Where case matters and both files exist, they differ and the rename is refused.
  const bool found_itself = case_change && detail::same_file(from_file, to_file);
  if (detail::entry_exists(to_file) && !found_itself) {
    return Error{weftline_presets::preset_exists_message(to)};
  }
  // Unlike write, a move does not create a missing target folder.
  if (to.folder) {
    if (auto dir = existing_folder(*to.folder); !dir) return Error{dir.error()};
  }
  if (Status s = check_contained(from_file.parent_path()); !s) return s;
  if (Status s = check_contained(to_file.parent_path()); !s) return s;
  // The new name may have been taken since the check above; that outcome gets the same message as
  // a preset found earlier.
  if (const auto err = detail::rename_path(from_file, to_file, found_itself)) {
    if (err == std::errc::file_exists) return Error{weftline_presets::preset_exists_message(to)};
    return os_error(from_file, err);
  }
  return Status::success();
}

Status DirStore::add_folder(std::string_view name) {
  const auto checked = weftline_presets::valid_folder_name(name);
  if (!checked) return Error{checked.error()};
  if (auto root = prepare_root(); !root) return Error{root.error()};
  const fs::path dir = root_ / *checked;
  if (detail::entry_exists(dir)) return Error{weftline_presets::folder_exists_message(*checked)};
  std::error_code ec;
  // create_directory returns false with no error code if the directory already exists, which can
  // happen when another program creates it after the check. That case is turned into file_exists.
  if (!fs::create_directory(dir, ec)) {
    return os_error(dir, ec ? ec : std::make_error_code(std::errc::file_exists));
  }
  return Status::success();
}

Status DirStore::rename_folder(std::string_view old_name, std::string_view new_name) {
  const auto to = weftline_presets::valid_folder_name(new_name);
  if (!to) return Error{to.error()};
  const auto from_dir = existing_folder(old_name);
  if (!from_dir) return Error{from_dir.error()};
  // The old name is taken from the checked path, so both sides of the comparison have passed
  // valid_folder_name.
  const std::string from = from_dir->filename().string();
  if (from == *to) return Status::success();
  const fs::path to_dir = root_ / *to;
  // As with presets, only a change of case that finds the folder itself may pass.
  const bool found_itself = weftline_model::equals_ascii_ignore_case(from, *to) &&
                            detail::same_file(*from_dir, to_dir);
  if (detail::entry_exists(to_dir) && !found_itself) {
    return Error{weftline_presets::folder_exists_message(*to)};
  }
  if (const auto err = detail::rename_path(*from_dir, to_dir, found_itself)) {
    if (err == std::errc::file_exists) return Error{weftline_presets::folder_exists_message(*to)};
    return os_error(*from_dir, err);
  }
  return Status::success();
}

Status DirStore::remove_folder(std::string_view name) {
  const auto dir = existing_folder(name);
  if (!dir) return Error{dir.error()};
  std::error_code ec;
  // Everything in the folder goes, including files the listing does not show. existing_folder has
  // made sure that it is a real directory below the root and not a link. An error midway can leave
  // the folder partly emptied.
  fs::remove_all(*dir, ec);
  if (ec) return os_error(*dir, ec);
  return Status::success();
}

}  // namespace weftline_host_native
