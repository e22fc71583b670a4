// Telemetry tap and reader over the shared words.
#include "weftline_bridge/telemetry.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace weftline_bridge {

namespace {

// Raises the engine meter words of slots 0..3 by maximum; other slots have no words.
class MeterTap final : public MeterSink {
 public:
  MeterTap(const SharedWords& words, std::size_t base) : words_(words), base_(base) {}

  void report(unsigned slot, float first, float second) noexcept override {
    if (slot >= ENGINE_METER_SLOTS) return;
    // Each slot owns two neighbouring words: slot 2 uses offsets 4 and 5 from WORD_ENGINE_PEAKS.
    const std::size_t word = base_ + WORD_ENGINE_PEAKS + 2 * std::size_t{slot};
    // The magnitude is needed because raise_float compares bit patterns, where a set sign bit
    // would outrank every positive value.
    words_.raise_float(word, std::fabs(first));
    words_.raise_float(word + 1, std::fabs(second));
  }

 private:
  // A reference is enough, as write_block builds the sink on its stack and the tap's words outlive
  // it.
  const SharedWords& words_;
  std::size_t base_;
};

}  // namespace

TelemetryTap::TelemetryTap(SharedWords words, std::size_t base)
    : words_(std::move(words)), base_(base) {
  // Indexing the words has no bounds check, so the fixed layout is checked here, once, before any
  // access.
  if (words_.size() < base_ + TELEMETRY_FIXED_WORDS)
    throw std::invalid_argument("telemetry words are shorter than their layout");
}

void TelemetryTap::write_block(Engine& engine, Channels channels, std::size_t count) noexcept {
  const std::size_t c = std::min({count, channels.size(), std::size_t{2}});
  if (c > 0) {
    // The shortest channel sets the frame count, so no channel is read past its end.
    std::size_t n = channels[0].size();
    for (std::size_t ch = 1; ch < c; ++ch) n = std::min(n, channels[ch].size());

    // Averages the channels: 0.5 and 0.25 are stored as 0.375.
    const float scale = 1.0f / static_cast<float>(c);
    const std::size_t ring = base_ + WORD_SCOPE;
    for (std::size_t i = 0; i < n; ++i) {
      float sum = channels[0][i];
      if (c == 2) sum += channels[1][i];
      // A block longer than the ring overwrites its own start and leaves the newest SCOPE_LEN
      // samples.
      const uint32_t k = frames_ + static_cast<uint32_t>(i);
      words_.store_float(ring + (k % SCOPE_LEN), scale * sum);
    }
    frames_ += static_cast<uint32_t>(n);
    // Stored after the samples: a reader that sees this count also sees the samples it covers.
    words_[base_ + WORD_FRAMES].store(frames_);

    if (n > 0) {
      for (std::size_t ch = 0; ch < c; ++ch) {
        float peak = 0.0f;
        for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(channels[ch][i]));
        words_.raise_float(base_ + WORD_PEAKS + ch, peak);
      }
    }
    // Stored even when it is 0, since the reader uses it to decide which peak words to read.
    words_[base_ + WORD_CHANNELS].store(static_cast<uint32_t>(c));
  }
  MeterTap sink(words_, base_);
  engine.meters(sink);
}

TelemetryReader::TelemetryReader(SharedWords words, std::size_t base)
    : words_(std::move(words)), base_(base) {
  if (words_.size() < base_ + TELEMETRY_FIXED_WORDS)
    throw std::invalid_argument("telemetry words are shorter than their layout");
  // Read only once, so the frame size must be in the words before a reader is built.
  const uint32_t announced = words_[base_ + WORD_FRAME_SIZE].load();
  // Two buffers share the space past the fixed words, so a larger announced size is cut to half of
  // it. The check above keeps the subtraction from wrapping.
  const std::size_t fits = (words_.size() - base_ - TELEMETRY_FIXED_WORDS) / 2;
  frame_words_ = static_cast<uint32_t>(std::min<std::size_t>(announced, fits));
  frame_.resize(frame_words_);
  // Both vectors get their full size here, which lets poll_frame copy without allocating.
  scratch_.resize(frame_words_);
}

uint32_t TelemetryReader::channels() const noexcept {
  return std::min<uint32_t>(words_[base_ + WORD_CHANNELS].load(), 2);
}

bool TelemetryReader::scope_moved() const noexcept {
  // Tests for a difference, not for greater, so the count may wrap.
  return words_[base_ + WORD_FRAMES].load() != last_scope_pos_;
}

bool TelemetryReader::frame_or_peak_waiting() const noexcept {
  const uint32_t q = words_[base_ + WORD_FRAME_SEQ].load();
  if (q != 0 && q != last_seq_) return true;
  // Peaks are stored as magnitudes, so "nothing since the last take" is a zero word. Only the
  // words the takes read count.
  const auto raised = [&](std::size_t first, std::size_t count) {
    for (std::size_t w = first; w < first + count; ++w) {
      if (words_[base_ + w].load(std::memory_order_relaxed) != 0) return true;
    }
    return false;
  };
  return raised(WORD_PEAKS, channels()) || raised(WORD_ENGINE_PEAKS, 2 * ENGINE_METER_SLOTS);
}

Peaks TelemetryReader::take_peaks() noexcept {
  Peaks peaks;
  peaks.channels = channels();
  // Only the channels now in use are read and reset to 0.
  for (uint32_t i = 0; i < peaks.channels; ++i)
    peaks.peak[i] = words_.take_float(base_ + WORD_PEAKS + i);
  return peaks;
}

std::array<float, 2> TelemetryReader::take_engine_peaks(unsigned slot) noexcept {
  if (slot >= ENGINE_METER_SLOTS) return {0.0f, 0.0f};
  const std::size_t word = base_ + WORD_ENGINE_PEAKS + 2 * std::size_t{slot};
  return {words_.take_float(word), words_.take_float(word + 1)};
}

std::array<float, ENGINE_VALUE_COUNT> TelemetryReader::engine_values() const noexcept {
  std::array<float, ENGINE_VALUE_COUNT> values{};
  for (std::size_t i = 0; i < ENGINE_VALUE_COUNT; ++i)
    values[i] = words_.load_float(base_ + WORD_ENGINE_VALUES + i);
  return values;
}

bool TelemetryReader::scope(std::span<float, SCOPE_LEN> destination) noexcept {
  const uint32_t w = words_[base_ + WORD_FRAMES].load();
  // An editor ticks 60 times a second whether or not anything plays: without a new block the
  // 4096 loads would be its whole idle cost.
  if (w == last_scope_pos_) return false;
  // The count is also the next write position, so reading from it gives the oldest sample first.
  // With a ring of 4096 and a count of 5000, the copy starts at index 904. Before the ring has
  // filled, the zeroed words come first.
  for (std::size_t i = 0; i < SCOPE_LEN; ++i)
    destination[i] = words_.load_float(base_ + WORD_SCOPE + ((w + i) % SCOPE_LEN));
  last_scope_pos_ = w;
  return true;
}

bool TelemetryReader::poll_frame() noexcept {
  // A writer fills buffer (q + 1) mod 2 and then publishes q + 1; a sequence number that moved
  // while we copied means the buffer may have been overwritten under us.
  constexpr int ATTEMPTS = 4;
  const std::size_t seq_word = base_ + WORD_FRAME_SEQ;
  uint32_t q = words_[seq_word].load();
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    // Sequence 0 means no frame was ever published; the last taken one is not delivered twice.
    if (q == 0 || q == last_seq_) return false;
    const std::size_t buffer = base_ + frame_buffer_word(frame_words_, q % 2);
    // The length word comes from the writer, so it is limited to what scratch_ can hold.
    const std::size_t len = std::min<std::size_t>(words_[buffer].load(), frame_words_);
    // Copies to scratch_ first, so that frame_ keeps the last whole frame if this attempt is
    // thrown away.
    for (std::size_t i = 0; i < len; ++i) scratch_[i] = words_[buffer + 1 + i].load();
    const uint32_t again = words_[seq_word].load();
    // Frame 5 lies in buffer 1, which is refilled only for 7, after 6 was published. An unchanged
    // number therefore means the copy is whole.
    if (again == q) {
      std::copy_n(scratch_.begin(), len, frame_.begin());
      frame_len_ = len;
      last_seq_ = q;
      return true;
    }
    q = again;
  }
  // Every attempt was overtaken. last_seq_ is unchanged, so a later poll tries again.
  return false;
}

Telemetry telemetry_with_frame(uint32_t frame_words) {
  if (frame_words > MAX_FRAME)
    throw std::invalid_argument("a frame of " + std::to_string(frame_words) +
                                " words is over MAX_FRAME");
  SharedWords words(telemetry_word_count(frame_words));
  // Must come before the reader below, whose constructor sizes its buffers from this word.
  words[WORD_FRAME_SIZE].store(frame_words);
  return Telemetry{TelemetryTap(words, 0), TelemetryReader(words, 0)};
}

}  // namespace weftline_bridge
