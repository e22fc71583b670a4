// Reading a preset or library file that someone else named (a host's indexer, a dropped file):
// only regular files, only up to a size a preset text can plausibly have.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "weftline_presets/store.hpp"
#include "weftline_presets/text_file.hpp"

namespace weftline_host_native {

// The file's text (links followed), or a message starting with the path: the system's error,
// "not a regular file", "larger than N bytes" or "not UTF-8 text". Never blocks on a FIFO; the
// limit is weftline_presets::MAX_PRESET_BYTES or weftline_presets::MAX_LIBRARY_BYTES.
weftline_model::Result<std::string> read_preset_file(const std::filesystem::path& file,
                                               std::size_t max_bytes);

}  // namespace weftline_host_native
