// The voice envelope: an RC charge toward 1.5 stopped at 1, exponential decay and release.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zorbel_engine {

struct EnvelopeParams {
  double attack = 0.0;  // 0..1 knob
  double decay = 1.0;   // 0..1 knob; 1 holds
  bool sustain = false;
  bool long_times = false;  // all times x11
};

enum class EnvStage : uint8_t { Attack, Decay, Release };

// Ticks at the control rate.
struct RcEnvelope {
  static constexpr double LN3 = 1.0986122886681098;

  double dt = 1.0 / 1500.0;  // seconds per tick
  double level = 0.0;
  EnvStage stage = EnvStage::Release;

  // Time constant of the release: with Sustain the sound dies away, without it stops at once.
  static double release_tau_s(bool sustain, bool long_times) noexcept {
    return sustain ? (long_times ? 11.0 : 1.0) * 0.3 : 0.01;
  }

  void reset() noexcept {
    level = 0.0;
    stage = EnvStage::Release;
  }

  void tick(bool gate, bool trigger, const EnvelopeParams& p) noexcept {
    const double l = p.long_times ? 11.0 : 1.0;
    if (trigger) {
      stage = EnvStage::Attack;
    } else if (!gate) {
      stage = EnvStage::Release;
    }
    switch (stage) {
      case EnvStage::Attack: attack_step(l, p.attack); break;
      case EnvStage::Decay: {
        const double d = std::fmin(1.0, std::fmax(0.0, p.decay));
        if (d < 1.0 && level != 0.0) {
          const double tau = l * 0.15 / ((1.0 - d) * (1.0 - d) * (1.0 - d));
          level = flushed(std::exp(-dt / tau) * level);
        }
        break;
      }
      case EnvStage::Release: {
        // A silent envelope stays silent: the factor is finite and positive, so the product would
        // be the same zero. Most voices sit here, and skip the exp.
        if (level != 0.0) {
          const double tau = release_tau_s(p.sustain, p.long_times);
          level = flushed(std::exp(-dt / tau) * level);
        }
        break;
      }
    }
  }

 private:
  // A decay reaches zero where the subnormal doubles start, as it does under the audio thread's
  // flush-to-zero mode (and would otherwise stop at the smallest subnormal, whose product with the
  // factor rounds back to itself, and never fall silent).
  static double flushed(double x) noexcept {
    return x < std::numeric_limits<double>::min() ? 0.0 : x;
  }

  // Charging toward 1.5 with time constant T / ln 3 crosses 1 after exactly T (from 0).
  void attack_step(double l, double attack) noexcept {
    const double t = attack < 0.0 ? 0.002 : 0.002 * std::pow(500.0, std::fmin(attack, 1.0));
    level = 1.5 + (level - 1.5) * std::exp(-dt / (l * t / LN3));
    if (level >= 1.0) {
      level = 1.0;
      stage = EnvStage::Decay;
    }
  }
};

}  // namespace zorbel_engine
