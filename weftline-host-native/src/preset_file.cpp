// Bounded reading of preset and library files named from outside.
#include "weftline_host_native/preset_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_ops.hpp"
#include "weftline/fd.hpp"
#include "weftline_core/utf8.hpp"
#include "weftline_model/message.hpp"

namespace weftline_host_native {

using weftline::Error;

weftline::Result<std::string> read_preset_file(const std::filesystem::path& file,
                                               std::uintmax_t max_bytes) {
  const auto failed = [&](std::string_view why) {
    return Error{weftline_model::fill("{}: {}", file.string(), why)};
  };
  // Non-blocking so that opening a FIFO cannot hang; the type is checked on the open file.
  const weftline::Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return failed(detail::describe(detail::last_error()));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return failed(detail::describe(detail::last_error()));
  if (!S_ISREG(st.st_mode)) return failed("not a regular file");
  const std::string too_large = weftline_model::fill("larger than {} bytes", max_bytes);
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return failed(too_large);
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(detail::describe(detail::last_error()));
    }
    if (n == 0) break;
    // The file may have grown since it was measured.
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) return failed(too_large);
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (!weftline_core::is_utf8(text)) return failed("not UTF-8 text");
  return text;
}

}  // namespace weftline_host_native
