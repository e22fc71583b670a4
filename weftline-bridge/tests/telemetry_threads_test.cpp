// Telemetry with a real writer thread and a reader thread: no peak lost or counted twice, no torn
// frame accepted.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fake_engine.hpp"
#include "frame_writer.hpp"
#include "weftline_bridge/telemetry.hpp"

namespace weftline_bridge {
namespace {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(WEFTLINE_SANITIZE)
constexpr uint32_t BLOCKS = 20'000;
#else
constexpr uint32_t BLOCKS = 200'000;
#endif

TEST(TelemetryThreads, RisingPeaksAreTakenOnceEachAndTheLastIsNeverLost) {
  Telemetry t = telemetry_with_frame(0);
  weftline_bridge_test::MeterEngine engine;
  engine.readings.reserve(1);
  std::atomic<bool> done{false};
  std::vector<float> left(16), right(16);
  std::vector<std::span<float>> channels{left, right};

  // Every block's peaks and meters are higher than all before, so a take must see a value above
  // the previous take, and the very last block must be what the final take sees.
  std::thread writer([&] {
    for (uint32_t b = 1; b <= BLOCKS; ++b) {
      const float level = static_cast<float>(b) / static_cast<float>(BLOCKS);
      left[b % 16] = -level;
      right[(b + 3) % 16] = level;
      engine.readings.assign(1, {2, level, -level});
      t.tap.write_block(engine, channels, 2);
    }
    done.store(true);
  });

  float last_left = 0.0f, last_meter = 0.0f;
  std::size_t went_back = 0;
  auto take = [&] {
    const Peaks p = t.reader.take_peaks();
    const auto m = t.reader.take_engine_peaks(2);
    if (p.peak[0] != 0.0f) {
      went_back += p.peak[0] <= last_left;
      last_left = p.peak[0];
    }
    if (m[0] != 0.0f) {
      went_back += m[0] <= last_meter;
      last_meter = m[0];
    }
  };
  std::vector<float> trace(SCOPE_LEN);
  while (!done.load()) {
    take();
    (void)t.reader.scope(std::span<float, SCOPE_LEN>(trace));
  }
  writer.join();
  take();
  EXPECT_EQ(went_back, 0u) << "a peak was counted twice";
  EXPECT_EQ(last_left, 1.0f);
  EXPECT_EQ(last_meter, 1.0f);
  EXPECT_EQ(t.tap.frames_written(), BLOCKS * 16);
}

TEST(TelemetryThreads, PolledFramesAreNeverTorn) {
  constexpr uint32_t F = 64;
  SharedWords words(telemetry_word_count(F));
  words[WORD_FRAME_SIZE].store(F);
  TelemetryReader reader(words, 0);
  weftline_bridge_test::FrameWriter writer(words, F);
  std::atomic<bool> done{false};

  // Frame k holds (k mod F) + 1 words, all equal to k: any mixture of two frames shows.
  std::thread producer([&] {
    std::vector<uint32_t> data(F);
    for (uint32_t k = 1; k <= BLOCKS; ++k) {
      const uint32_t len = k % F + 1;
      std::fill_n(data.begin(), len, k);
      writer.publish(std::span<const uint32_t>(data.data(), len));
    }
    done.store(true);
  });

  std::size_t accepted = 0, torn = 0;
  uint32_t newest = 0;
  auto check = [&] {
    if (!reader.poll_frame()) return;
    ++accepted;
    const auto frame = reader.frame();
    const uint32_t k = frame.empty() ? 0 : frame[0];
    if (frame.size() != k % F + 1) ++torn;
    for (uint32_t w : frame) torn += w != k;
    newest = k;
  };
  while (!done.load()) check();
  producer.join();
  check();
  EXPECT_EQ(torn, 0u);
  EXPECT_GT(accepted, 0u);
  EXPECT_EQ(newest, BLOCKS) << "the last frame is always readable once the writer stops";
}

}  // namespace
}  // namespace weftline_bridge
