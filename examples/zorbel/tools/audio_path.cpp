// The real-time half of `polyzorbel play`: the plug-in on the audio thread and its hand-over.
#include "audio_path.hpp"

#include <algorithm>
#include <cstring>
#include <thread>

namespace polyzorbel {

AudioPath::AudioPath(weftline_host::Plugin& plugin) : plugin_(plugin), out_(2, 0) {}

bool AudioPath::activate(double rate, uint32_t max_frames) {
  if (stage_.load(std::memory_order_acquire) != Stage::Idle || active()) return false;
  if (!plugin_.activate(rate, 1, max_frames)) return false;
  out_.resize(max_frames);
  rate_ = rate;
  max_frames_ = max_frames;
  // Publishes the buffers and sizes above to the audio thread.
  stage_.store(Stage::Start, std::memory_order_release);
  return true;
}

bool AudioPath::deactivate(std::chrono::milliseconds timeout) {
  if (!active()) return true;
  Stage seen = Stage::Start;
  // Not yet started: the audio thread never touched the instance.
  if (!stage_.compare_exchange_strong(seen, Stage::Idle, std::memory_order_acq_rel)) {
    seen = Stage::Run;
    stage_.compare_exchange_strong(seen, Stage::Stop, std::memory_order_acq_rel);
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (stage_.load(std::memory_order_acquire) != Stage::Idle) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  plugin_.deactivate();
  rate_ = 0.0;
  max_frames_ = 0;
  return true;
}

void AudioPath::deactivate_stopped() {
  if (!active()) return;
  stage_.store(Stage::Idle, std::memory_order_release);
  plugin_.deactivate();  // stops processing first if the audio thread had started it
  rate_ = 0.0;
  max_frames_ = 0;
}

// audio thread
void AudioPath::process(const std::optional<weftline_host::Transport>& transport,
                        std::span<float> left, std::span<float> right) noexcept {
  const auto frames = static_cast<uint32_t>(std::min(left.size(), right.size()));
  const auto silence = [&] {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
  };
  Stage stage = stage_.load(std::memory_order_acquire);
  if (stage == Stage::Stop) {
    plugin_.stop_processing();
    stage_.store(Stage::Idle, std::memory_order_release);
    return silence();
  }
  if (stage == Stage::Start) {
    // The main thread may take an instance back before it started: whoever moves first wins.
    if (!stage_.compare_exchange_strong(stage, Stage::Run, std::memory_order_acq_rel)) {
      return silence();
    }
    if (!plugin_.start_processing()) {
      stage_.store(Stage::Idle, std::memory_order_release);
      return silence();
    }
    stage = Stage::Run;
  }
  // A longer block than activated for comes after a buffer-size change, before the main thread
  // has reactivated the plug-in.
  if (stage != Stage::Run || frames == 0 || frames > max_frames_) return silence();
  if (plugin_.process(frames, events_.clap(), &out_, nullptr, transport) == CLAP_PROCESS_ERROR) {
    return silence();
  }
  std::memcpy(left.data(), out_.data[0].data(), frames * sizeof(float));
  std::memcpy(right.data(), out_.data[1].data(), frames * sizeof(float));
}

}  // namespace polyzorbel
