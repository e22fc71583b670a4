// File system steps of the directory store: writing files atomically,
// renaming without replacing, and the texts of system errors.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace weftline_host_native::detail {

// The operating system's description of an error.
std::string describe(const std::error_code& ec);
std::error_code last_error();

// Writes `text` to `temp` (replacing any old temporary), flushes it to disk and renames it onto
// `target`. On failure the temporary is removed and the error names the path that failed.
struct WriteFailure {
  std::filesystem::path path;
  std::error_code ec;
};
std::optional<WriteFailure> write_atomically(const std::filesystem::path& temp,
                                             const std::filesystem::path& target,
                                             std::string_view text);

// Renames `from` to `to`; fails with EEXIST when `to` exists, unless `replace` is set.
std::error_code rename_path(const std::filesystem::path& from, const std::filesystem::path& to,
                            bool replace);

// Whether anything (even a dangling link) exists at `p`.
bool entry_exists(const std::filesystem::path& p);

// Whether both paths name the same file or directory (following links).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace weftline_host_native::detail
