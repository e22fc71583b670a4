// Reading a preset or library file that someone else named (a host's indexer, a dropped file):
// only regular files, only up to a size a preset text can plausibly have.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "weftline/presets.hpp"

namespace weftline_host_native {

// A preset text is a few kilobytes; a library of every preset a user could keep stays far below
// the second limit. Anything larger is not one of ours and is refused before it is read.
inline constexpr std::uintmax_t MAX_PRESET_BYTES = std::uintmax_t{1} << 20;
inline constexpr std::uintmax_t MAX_LIBRARY_BYTES = std::uintmax_t{64} << 20;

// The file's text (links followed), or a message starting with the path: the system's error,
// "not a regular file", "larger than N bytes" or "not UTF-8 text". Never blocks on a FIFO.
weftline::Result<std::string> read_preset_file(const std::filesystem::path& file,
                                               std::uintmax_t max_bytes);

}  // namespace weftline_host_native
