// The effect kernel contract: the wet level every kernel fades with, and the on/off wrapper.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <span>
#include <utility>

namespace ostrel_dsp {

struct StereoFrame {
  float left = 0.0f;
  float right = 0.0f;
};

// Limits x to [lo, hi]; NaN becomes lo, so a bad setting lands on a safe edge of its range.
inline float limit(float x, float lo, float hi) noexcept {
  return std::fmin(hi, std::fmax(lo, x));
}

// Coefficient of a one-pole smoother with the given time constant (at least one sample).
inline float smoothing_coefficient(float time_s, float sample_rate) noexcept {
  return 1.0f - std::exp(-1.0f / std::fmax(time_s * sample_rate, 1.0f));
}

// One step of a one-pole glide that lands exactly on its target once close enough.
inline void glide(float& current, float target, float coefficient) noexcept {
  current += (target - current) * coefficient;
  if (std::fabs(target - current) < 1e-6f) current = target;
}

// How much of a kernel's processed signal reaches its output. Every kernel fades in and out
// with one of these so that switching never clicks, and a kernel that is off and faded out is
// skipped entirely.
struct WetLevel {
  float current = 0.0f;
  float target = 0.0f;
  float coefficient = 0.0f;
  float mix = 1.0f;  // the level "on" aims at
  bool on = false;
  bool initialised = false;
  bool running = false;

  // Takes the settings; the first call after construction or `reset` jumps straight to the
  // target so that nothing fades in at start-up.
  void configure(bool on_now, float mix_now) noexcept {
    on = on_now;
    mix = limit(mix_now, 0.0f, 1.0f);
    target = on ? mix : 0.0f;
    if (!initialised) {
      current = target;
      initialised = true;
    }
  }

  bool active() const noexcept { return on || current > 0.0f; }

  // One sample of the fade; call only while active(). Returns true when the kernel starts
  // running at this sample (it was idle before), which is when kernels with long memories
  // clear them.
  bool advance() noexcept {
    glide(current, target, coefficient);
    const bool was_running = running;
    running = on || current > 0.0f;
    return running && !was_running;
  }

  // Back to the unset state: off, silent, and the next `configure` jumps.
  void reset() noexcept {
    current = 0.0f;
    target = 0.0f;
    on = false;
    initialised = false;
    running = false;
  }
};

// Equal-power blend of the dry and wet signals for a wet level `current`.
struct EqualPowerGains {
  float dry = 1.0f;
  float wet = 0.0f;
};

inline EqualPowerGains equal_power(float current) noexcept {
  return {std::sqrt(1.0f - current), std::sqrt(current)};
}

// What every effect kernel offers: built for a sample rate (allocating all its memory then),
// configured by `set_params`, silenced by `clear` (settings kept) or `reset` (also back to the
// unset wet level), and run in place over a block.
template <class K>
concept FxKernel = std::constructible_from<K, float> &&
                   requires(K kernel, const K& view, const typename K::Params& params,
                            std::span<float> left, std::span<float> right) {
                     { kernel.set_params(params) } noexcept;
                     { kernel.clear() } noexcept;
                     { kernel.reset() } noexcept;
                     { kernel.process_block(left, right) } noexcept;
                     { view.active() } noexcept -> std::same_as<bool>;
                   };

// A kernel without settings of its own that works frame by frame (the limiter).
template <class K>
concept FrameKernel = requires(K kernel, float sample) {
  { kernel.process(sample, sample) } noexcept -> std::same_as<StereoFrame>;
  { kernel.clear() } noexcept;
};

struct BypassParams {
  bool on = false;
};

// Fades a frame kernel in and out with a linear cross-fade and costs nothing while it is off
// and faded out. The kernel starts from cleared memories whenever it starts running.
template <FrameKernel K>
class Bypassable {
 public:
  using Params = BypassParams;

  Bypassable(K kernel, float fade_coefficient) noexcept : kernel_(std::move(kernel)) {
    level_.coefficient = fade_coefficient;
  }

  void set_params(const Params& params) noexcept { level_.configure(params.on, level_.mix); }

  void clear() noexcept { kernel_.clear(); }

  void reset() noexcept {
    kernel_.clear();
    level_.reset();
  }

  bool active() const noexcept { return level_.active(); }

  // audio thread
  void process_block(std::span<float> left, std::span<float> right) noexcept {
    if (!level_.active()) return;
    const std::size_t n = std::min(left.size(), right.size());
    if (level_.on && level_.mix == 1.0f && level_.current == 1.0f) {
      glide(level_.current, level_.target, level_.coefficient);
      const bool was_running = level_.running;
      level_.running = true;
      if (!was_running) kernel_.clear();
      for (std::size_t i = 0; i < n; ++i) {
        const StereoFrame y = kernel_.process(left[i], right[i]);
        left[i] = y.left;
        right[i] = y.right;
      }
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (!level_.active()) {
        level_.running = false;
        continue;
      }
      if (level_.advance()) kernel_.clear();
      const float current = level_.current;
      if (current == 0.0f) continue;
      const StereoFrame y = kernel_.process(left[i], right[i]);
      if (current == 1.0f) {
        left[i] = y.left;
        right[i] = y.right;
      } else {
        left[i] += (y.left - left[i]) * current;
        right[i] += (y.right - right[i]) * current;
      }
    }
  }

  const K& kernel() const noexcept { return kernel_; }
  const WetLevel& level() const noexcept { return level_; }

 private:
  K kernel_;
  WetLevel level_;
};

}  // namespace ostrel_dsp
