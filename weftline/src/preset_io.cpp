// The file service's defaults, import file names and reading an import file.
#include "weftline/preset_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "weftline/fd.hpp"
#include "weftline_core/utf8.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline {
namespace {

// Supplies the text of an import file only when its path opens to a regular file of at most
// MAX_IMPORT_BYTES whose bytes are UTF-8. The name check is separate, so a caller can skip other
// files without opening them. Failures come back as error values, worded from the errno code where
// one exists, and import_failed and export_failed put the user-facing prefix in front of such a
// reason.
std::string system_text(int code) {
  return std::error_code(code, std::generic_category()).message();
}

}  // namespace

bool PresetIo::import_dropped(std::span<const uint32_t>) { return false; }

Status PresetIo::share(std::string_view) {
  return weftline_model::error(std::string(SHARE_UNAVAILABLE));
}

bool is_import_file(std::string_view name) {
  // Lowercasing first makes the match ignore case: "Pad.PRESET" passes, "pad.preset.bak" does not.
  const std::string lower = weftline_model::to_lower(name);
  return lower.ends_with(".preset") || lower.ends_with(".presetbank");
}

Result<std::string> read_import_file(const std::string& path) {
  // Non-blocking, so that a FIFO given a preset's name cannot hang the editor.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return weftline_model::error(system_text(errno));
  struct stat st {};
  // The checks ask the open descriptor, not the path, so they describe the very file read below
  // even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) return weftline_model::error(system_text(errno));
  if (S_ISDIR(st.st_mode)) return weftline_model::error(system_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return weftline_model::error("not a regular file");
  if (static_cast<std::size_t>(st.st_size) > MAX_IMPORT_BYTES) {
    return weftline_model::error(
        weftline_model::fill("the file is larger than {} MB", MAX_IMPORT_BYTES >> 20));
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      // A read interrupted by a signal has taken no bytes, so it is simply tried again.
      if (errno == EINTR) continue;
      return weftline_model::error(system_text(errno));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // The file may grow while it is read.
    if (text.size() > MAX_IMPORT_BYTES) {
      return weftline_model::error(
          weftline_model::fill("the file is larger than {} MB", MAX_IMPORT_BYTES >> 20));
    }
  }
  // Checked on the whole text, since a multi-byte character may straddle two reads.
  if (!weftline_core::is_utf8(text)) return weftline_model::error(system_text(EILSEQ));
  return text;
}

std::string import_failed(std::string_view reason) {
  return weftline_model::fill("Couldn't import: {}", reason);
}

std::string export_failed(std::string_view reason) {
  return weftline_model::fill("Couldn't export: {}", reason);
}

}  // namespace weftline
