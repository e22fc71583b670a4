// Where `polyzorbel play` keeps the sound between runs (the plug-in's state chunk), and reading,
// writing and setting aside that file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "weftline_model/result.hpp"

namespace polyzorbel {

// A larger file is not a state chunk of ours: read no further, it fails to load as damaged.
constexpr std::size_t MAX_STATE_BYTES = std::size_t{1} << 20;

// $XDG_STATE_HOME/poly-zorbel/standalone.state, else ~/.local/state/poly-zorbel/standalone.state;
// none when neither folder is given as an absolute path.
std::optional<std::filesystem::path> standalone_state_path();

// The file's bytes (at most MAX_STATE_BYTES + 1); none when there is no file; an error when it
// cannot be read.
weftline_model::Result<std::optional<std::vector<uint8_t>>> read_state(
    const std::filesystem::path& file);

// Writes through a temporary file beside it, so a crash never leaves half a file; makes the folder.
weftline_model::Status write_state(const std::filesystem::path& file,
                                   const std::vector<uint8_t>& bytes);

// Moves a damaged file aside to "<file>.bad" (replacing an older one); the new name.
weftline_model::Result<std::filesystem::path> set_aside(const std::filesystem::path& file);

}  // namespace polyzorbel
