// Preset and library files read whole into memory: the size limits every path uses and the one
// bounded reader behind them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>

namespace weftline_presets {

// A preset text is a few kilobytes; a library of every preset a user could keep stays far below
// the second limit. Anything larger is not one of ours and is refused before it is read. A file
// that may be either (an import) is held to the library limit: only its text tells which it is.
inline constexpr std::size_t MAX_PRESET_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t MAX_LIBRARY_BYTES = std::size_t{64} << 20;

// Why a file's text could not be had; each caller words it for its own readers.
struct TextFileFailure {
  enum class Kind {
    System,      // `code` is the system's error number
    Directory,   // a directory where a file was expected
    NotRegular,  // a FIFO, device or socket
    TooLarge,    // larger than the limit, found before or while reading
    NotUtf8,
  };
  Kind kind;
  int code = 0;
};

// The whole of a regular file (links followed) as UTF-8 text. A file larger than `max_bytes` is
// refused on its size before anything is read, and reading stops as soon as a growing file passes
// the limit. Opened non-blocking, so a FIFO given a preset's name cannot hang the caller.
std::variant<std::string, TextFileFailure> read_text_file(const std::filesystem::path& file,
                                                          std::size_t max_bytes);

}  // namespace weftline_presets
