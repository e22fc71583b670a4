// The real-time half of `polyzorbel play`: the plug-in driven block by block on the audio thread,
// with the hand-over of the instance between that thread and the main thread. Knows nothing of
// JACK: the client fills `events()` and hands its output buffers to `process`.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "weftline_host/events.hpp"
#include "weftline_host/plugin.hpp"

namespace polyzorbel {

class AudioPath {
 public:
  // Events one block can carry; more are dropped (a second of dense MIDI fits many times over).
  static constexpr std::size_t EVENT_CAPACITY = 2048;

  explicit AudioPath(weftline_host::Plugin& plugin);
  AudioPath(const AudioPath&) = delete;
  AudioPath& operator=(const AudioPath&) = delete;

  // ---- main thread ----
  // Activates the plug-in for blocks of up to `max_frames` at `rate`; the audio thread starts
  // processing at its next block. False when the plug-in refused.
  [[nodiscard]] bool activate(double rate, uint32_t max_frames);
  // Takes the plug-in back while the audio thread keeps running blocks: that thread stops
  // processing at its next block and hands the instance over, which is then deactivated. False
  // when no block came within `timeout` (the instance stays with the audio thread).
  [[nodiscard]] bool deactivate(std::chrono::milliseconds timeout);
  // Deactivates once no audio thread can run any more (its client stopped or went away).
  void deactivate_stopped();
  bool active() const noexcept { return rate_ > 0.0; }
  double rate() const noexcept { return rate_; }
  uint32_t max_frames() const noexcept { return max_frames_; }

  // ---- audio thread ----
  // The events of the coming block, to be filled before `process`.
  weftline_host::BlockEvents& events() noexcept { return events_; }
  // One block into `left` and `right` (of equal length). Silence while the plug-in is not the
  // audio thread's, when the block is longer than the plug-in was activated for, or when it fails.
  void process(const std::optional<weftline_host::Transport>& transport, std::span<float> left,
               std::span<float> right) noexcept;

 private:
  // Who holds the instance: the main thread while Idle, the audio thread otherwise.
  enum class Stage : uint8_t {
    Idle,   // not active, or taken back: blocks are silent
    Start,  // activated: the audio thread starts processing at its next block
    Run,    // the audio thread processes
    Stop,   // the main thread asks for it back: the audio thread stops processing, then Idle
  };

  weftline_host::Plugin& plugin_;
  std::atomic<Stage> stage_{Stage::Idle};
  // Written by the main thread while Idle only.
  double rate_ = 0.0;
  uint32_t max_frames_ = 0;
  weftline_host::AudioOut out_;
  // The audio thread's own.
  weftline_host::BlockEvents events_{EVENT_CAPACITY};
};

}  // namespace polyzorbel
