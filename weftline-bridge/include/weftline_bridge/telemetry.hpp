// Meters, engine readings and a scope trace carried from the audio thread to the editor in
// shared words: the tap writes once per block, the reader polls on the editor's timer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "weftline_bridge/engine.hpp"
#include "weftline_bridge/words.hpp"

namespace weftline_bridge {

// Largest frame (in words) a telemetry block can carry.
inline constexpr uint32_t MAX_FRAME = 65536;

// Word layout, relative to the telemetry base.
inline constexpr std::size_t WORD_FRAMES = 0;    // frames written so far, wrapping u32
inline constexpr std::size_t WORD_CHANNELS = 1;  // channel count of the last block with channels
inline constexpr std::size_t WORD_PEAKS = 2;     // 2 words: output peak per channel
inline constexpr std::size_t WORD_ENGINE_PEAKS = 4;  // 2 words per engine meter slot
inline constexpr std::size_t ENGINE_METER_SLOTS = 4;
inline constexpr std::size_t WORD_ENGINE_VALUES = 12;
inline constexpr std::size_t ENGINE_VALUE_COUNT = 16;
inline constexpr std::size_t WORD_SCOPE = 28;
inline constexpr std::size_t SCOPE_LEN = 4096;       // a power of two: the ring survives u32 wrap
inline constexpr std::size_t WORD_FRAME_SEQ = 4124;  // 0 = no frame published yet
inline constexpr std::size_t WORD_FRAME_SIZE = 4125;
inline constexpr std::size_t WORD_FRAME_BUFFERS = 4126;  // two buffers of (length, F data words)
inline constexpr std::size_t TELEMETRY_FIXED_WORDS = 4128;

constexpr std::size_t telemetry_word_count(uint32_t frame_words) noexcept {
  return TELEMETRY_FIXED_WORDS + 2 * std::size_t{frame_words};
}

// First word of frame buffer `which` (its length word) for frames of `frame_words` words.
constexpr std::size_t frame_buffer_word(uint32_t frame_words, unsigned which) noexcept {
  return WORD_FRAME_BUFFERS + (which & 1u) * (std::size_t{frame_words} + 1);
}

// The audio-side writer. Holds no memory of its own beyond the shared words.
class TelemetryTap {
 public:
  TelemetryTap(SharedWords words, std::size_t base);

  // Scope samples and output peaks of the first min(count, 2) channels, then the engine's meters
  // (also when there are no channels). audio thread
  void write_block(Engine& engine, Channels channels, std::size_t count) noexcept;

  uint32_t frames_written() const noexcept { return frames_; }

 private:
  SharedWords words_;
  std::size_t base_;
  uint32_t frames_ = 0;
};

struct Peaks {
  uint32_t channels = 0;
  std::array<float, 2> peak{};
};

// The editor-side reader; main thread only.
class TelemetryReader {
 public:
  TelemetryReader(SharedWords words, std::size_t base);

  // Output peaks since the last take, for min(word 1, 2) channels; the rest read 0.
  Peaks take_peaks() noexcept;
  // Engine meter slot s since the last take; slots above 3 read (0, 0).
  std::array<float, 2> take_engine_peaks(unsigned slot) noexcept;
  std::array<float, ENGINE_VALUE_COUNT> engine_values() const noexcept;
  // When frames were written since the previous call: copies the ring in time order, oldest
  // first, and answers true. Otherwise leaves `destination` alone and answers false.
  bool scope(std::span<float, SCOPE_LEN> destination) noexcept;
  // True when a new, consistently read frame was copied into frame().
  bool poll_frame() noexcept;

  // What the next polls would bring, looked at without taking anything: whether a block was
  // written since the last scope copy, whether a new frame or any peak above zero waits, and the
  // channel count take_peaks would report.
  bool scope_moved() const noexcept;
  bool frame_or_peak_waiting() const noexcept;
  uint32_t channels() const noexcept;

  std::span<const uint32_t> frame() const noexcept { return {frame_.data(), frame_len_}; }
  std::size_t frame_capacity() const noexcept { return frame_.size(); }

 private:
  SharedWords words_;
  std::size_t base_;
  uint32_t frame_words_;  // layout stride of the frame buffers, limited to what the words hold
  std::vector<uint32_t> frame_;
  std::vector<uint32_t> scratch_;
  std::size_t frame_len_ = 0;
  uint32_t last_seq_ = 0;
  uint32_t last_scope_pos_ = 0;
};

struct Telemetry {
  TelemetryTap tap;
  TelemetryReader reader;
};

// Fresh zeroed words with the frame size recorded. Throws std::invalid_argument when
// frame_words is over MAX_FRAME (a programming error).
Telemetry telemetry_with_frame(uint32_t frame_words);

}  // namespace weftline_bridge
