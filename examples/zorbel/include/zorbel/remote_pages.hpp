// The pages of eight parameters a player reaches for from a hardware controller.
#pragma once

#include <array>

#include "weftline_shell/plugin.hpp"

namespace zorbel {

inline constexpr std::size_t REMOTE_PAGE_COUNT = 9;

// Synth pages first, then the effects, then the matrix depths; page ids never change.
extern const std::array<weftline_shell::RemotePage, REMOTE_PAGE_COUNT> REMOTE_PAGES;

}  // namespace zorbel
