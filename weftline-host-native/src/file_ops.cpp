// File system steps of the directory store, on POSIX calls so that flags like O_NOFOLLOW,
// fsync and no-replace renames are explicit.
#include "file_ops.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "weftline_presets/fd.hpp"

namespace weftline_host_native::detail {

namespace fs = std::filesystem;
using weftline_presets::Fd;

std::string describe(const std::error_code& ec) { return ec.message(); }

std::error_code last_error() { return {errno, std::generic_category()}; }

namespace {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes a rename inside `dir` durable; failure only weakens durability, so it is ignored.
void sync_directory(const fs::path& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::optional<WriteFailure> write_atomically(const fs::path& temp, const fs::path& target,
                                             std::string_view text) {
  const auto fail = [&](const fs::path& path) {
    const std::error_code ec = last_error();
    ::unlink(temp.c_str());
    return WriteFailure{path, ec};
  };
  // A leftover temporary (or anything planted under its name) is replaced, never followed.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return WriteFailure{temp, last_error()};
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return WriteFailure{temp, last_error()};
  if (!write_all(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.close()) return fail(temp);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(target);
  sync_directory(target.parent_path());
  return std::nullopt;
}

std::error_code rename_path(const fs::path& from, const fs::path& to, bool replace) {
  if (!replace) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      sync_directory(to.parent_path());
      return {};
    }
    // File systems without no-replace renames: check, then rename.
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    if (entry_exists(to)) return std::make_error_code(std::errc::file_exists);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  sync_directory(to.parent_path());
  return {};
}

bool entry_exists(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace weftline_host_native::detail
