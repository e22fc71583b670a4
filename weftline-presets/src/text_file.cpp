// Bounded reading of preset and library files.
#include "weftline_presets/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "weftline_presets/fd.hpp"
#include "weftline_core/utf8.hpp"

namespace weftline_presets {

std::variant<std::string, TextFileFailure> read_text_file(const std::filesystem::path& file,
                                                          std::size_t max_bytes) {
  using Kind = TextFileFailure::Kind;
  const Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return TextFileFailure{Kind::System, errno};
  // The type and size are checked on the open file, so a swap after a check cannot slip past.
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return TextFileFailure{Kind::System, errno};
  if (S_ISDIR(st.st_mode)) return TextFileFailure{Kind::Directory};
  if (!S_ISREG(st.st_mode)) return TextFileFailure{Kind::NotRegular};
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return TextFileFailure{Kind::TooLarge};
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return TextFileFailure{Kind::System, errno};
    }
    if (n == 0) break;
    // The file may have grown since it was measured.
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
      return TextFileFailure{Kind::TooLarge};
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (!weftline_core::is_utf8(text)) return TextFileFailure{Kind::NotUtf8};
  return text;
}

}  // namespace weftline_presets
