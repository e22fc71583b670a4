// polyzorbel play: the synthesizer as a JACK instrument of its own, with its editor in a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace polyzorbel {

// Exit statuses of `play` beyond 0 (ended by the user) and 1 (a failure, the server went away).
constexpr int EXIT_NO_JACK = 2;

struct PlayOptions {
  std::string plugin_path;
  std::optional<std::vector<float>> preset;  // one value per row, applied over the saved sound
  double scale = 1.0;
  bool connect = true;                       // to the machine's playback and MIDI capture ports
  std::vector<std::string> midi_inputs;      // ports wired to the MIDI input
};

// Plays until the window is closed, SIGINT or SIGTERM arrives or the JACK server goes away; saves
// the sound on the way out. The exit status.
int cmd_play(const PlayOptions& options);

}  // namespace polyzorbel
