// A test frame writer following the reader's protocol: fill buffer (q + 1) mod 2, then publish q
// + 1.
#pragma once

#include <cstdint>
#include <span>

#include "weftline_bridge/telemetry.hpp"

namespace weftline_bridge_test {

// Plays the writer's part for reader tests: publish fills the buffer chosen by the next number's
// parity, then stores that number, so a reader never sees it before the data. fill alone announces
// nothing and takes the claimed length separately, letting a test store one that differs from the
// data.
class FrameWriter {
 public:
  FrameWriter(weftline_bridge::SharedWords words, uint32_t frame_words)
      : words_(words), f_(frame_words) {}

  void fill(uint32_t seq, std::span<const uint32_t> data, uint32_t claimed_len) {
    const std::size_t buffer = weftline_bridge::frame_buffer_word(f_, seq % 2);
    words_[buffer].store(claimed_len);
    for (std::size_t i = 0; i < data.size(); ++i) words_[buffer + 1 + i].store(data[i]);
  }
  void publish(std::span<const uint32_t> data) {
    const uint32_t next = seq_ + 1;
    fill(next, data, static_cast<uint32_t>(data.size()));
    words_[weftline_bridge::WORD_FRAME_SEQ].store(next);
    seq_ = next;
  }

 private:
  weftline_bridge::SharedWords words_;
  uint32_t f_;
  uint32_t seq_ = 0;
};

}  // namespace weftline_bridge_test
