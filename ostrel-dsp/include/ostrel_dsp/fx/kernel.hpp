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
// Written with comparisons so that it compiles to min/max instructions, not library calls.
inline float limit(float x, float lo, float hi) noexcept {
  return x > lo ? (x < hi ? x : hi) : lo;
}

// The larger of a and b, ignoring a NaN b.
template <class T>
inline T larger(T a, T b) noexcept {
  return b > a ? b : a;
}

// Coefficient of a one-pole smoother with the given time constant (at least one sample).
inline float smoothing_coefficient(float time_s, float sample_rate) noexcept {
  return 1.0f - std::exp(-1.0f / std::fmax(time_s * sample_rate, 1.0f));
}

// One step of a one-pole glide that lands exactly on its target once close enough.
// In single precision a slow glide stalls short of its target once the step falls below half a
// unit in the last place (about 1.4e-5 below 1 for a 10 ms fade at 48 kHz, several samples for a
// delay time of seconds); from there it creeps on by one unit per sample so it still arrives.
inline void glide(float& current, float target, float coefficient) noexcept {
  if (current == target) return;
  const float next = current + (target - current) * coefficient;
  current = next != current ? next : std::nextafter(current, target);
  if (std::fabs(target - current) < 1e-6f) current = target;
}

// Equal-power blend of the dry and wet signals for a wet level `current`.
struct EqualPowerGains {
  float dry = 1.0f;
  float wet = 0.0f;
};

inline EqualPowerGains equal_power(float current) noexcept {
  return {std::sqrt(1.0f - current), std::sqrt(current)};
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

  // The equal-power gains for `current`, recomputed only when it moved (two square roots saved
  // per sample while the level is settled).
  EqualPowerGains gains() noexcept {
    if (current != gains_for_) {
      gains_ = equal_power(current);
      gains_for_ = current;
    }
    return gains_;
  }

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

 private:
  EqualPowerGains gains_;
  float gains_for_ = 0.0f;
};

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
