// Notes rendered off line through the built PolyZorbel.clap and the project's host, as a DAW
// renders them: what the standalone's own output is compared with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tool_support.hpp"
#include "weftline_host/plugin.hpp"

namespace note_render {

constexpr double RATE = 48000.0;
constexpr uint32_t BLOCK = 256;

struct Note {
  int16_t key;
  uint8_t velocity;     // as MIDI sends it
  uint64_t on, off;     // frames
};

struct Stereo {
  std::vector<float> left, right;
};

// `frames` frames of `notes` in blocks of BLOCK, with a preset's values applied first.
inline Stereo render(const std::vector<Note>& notes, uint64_t frames,
                     const std::optional<std::string>& preset = std::nullopt) {
  polyzorbel::Session session(POLYZORBEL_CLAP);
  weftline_host::Plugin& plugin = *session.plugin;
  if (preset) polyzorbel::apply_values(plugin, polyzorbel::preset_values(*preset));
  weftline_host::EventList events;
  for (const Note& n : notes) {
    events.note_on(n.on, n.key, n.velocity / 127.0);
    events.note_off(n.off, n.key, 0.0);
  }
  Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
  if (!plugin.activate(RATE, 1, BLOCK) || !plugin.start_processing()) return out;
  weftline_host::AudioOut block(2, BLOCK);
  for (uint64_t at = 0; at < frames; at += BLOCK) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(BLOCK, frames - at));
    plugin.process(n, events.block(at, n), &block);
    std::copy_n(block.data[0].begin(), n, out.left.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy_n(block.data[1].begin(), n, out.right.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

}  // namespace note_render
