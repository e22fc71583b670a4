// Slot curves, per-voice and shared evaluation, and the matrix smoothers.
#include "zorbel_engine/matrix.hpp"

#include <cmath>

#include "zorbel_engine/panel.hpp"

namespace zorbel_engine {
namespace {

// A curve past the last entry reads as the first (Lin), not as the last.
void set_curve(float value, Polarity& polarity, Shape& shape) noexcept {
  uint8_t c = choice_index(value, UINT8_MAX);
  if (c >= CURVE_COUNT) c = 0;
  // The curve list runs through all shapes of one polarity before the next. If SHAPE_COUNT were 3,
  // entry 4 would be polarity 1, shape 1.
  polarity = static_cast<Polarity>(c / SHAPE_COUNT);
  shape = static_cast<Shape>(c % SHAPE_COUNT);
}

double apply_polarity(Polarity p, double c) noexcept {
  switch (p) {
    case Polarity::Bipolar: return 2.0 * c - 1.0;
    case Polarity::Abs: return std::fabs(c);
    case Polarity::Unipolar: return (c + 1.0) * 0.5;
    case Polarity::Plain: break;
  }
  return c;
}

// The position in this list is also the index into Smoothers::pre, so tick() and snap() must both
// go through it.
constexpr std::array<uint8_t, 3> PITCH_DESTS = {dest::PITCH, dest::VCO2_PITCH, dest::VCO1_PITCH};

}  // namespace

void Slot::set(ModField field, float value) noexcept {
  switch (field) {
    case ModField::On: on = toggle_on(value); break;
    case ModField::Source: source = choice_entry(field, value); break;
    case ModField::Dest: destination = choice_entry(field, value); break;
    case ModField::Curve: set_curve(value, polarity, shape); break;
    case ModField::ScaleBy: {
      const uint8_t n = choice_entry(field, value);
      // Entry 0 is "no scaling", which shifts the sources up by one: entry 3 selects source 2.
      scale_by = n == 0 ? source::NONE : static_cast<uint8_t>(n - 1);
      break;
    }
    case ModField::ScaleCurve: set_curve(value, scale_polarity, scale_shape); break;
    case ModField::Depth: depth = value; break;
  }
}

double Slot::contribution(const SourceValues& sources) const noexcept {
  double a = 1.0;
  if (scale_by != source::NONE) {
    double c = sources[scale_by];
    if (scale_polarity == Polarity::Plain) {
      // A plain bipolar scaler is moved to 0..1 first, otherwise the clamp below would cut off its
      // lower half.
      if (source::is_bipolar(scale_by)) c = (c + 1.0) * 0.5;
    } else {
      c = apply_polarity(scale_polarity, c);
    }
    // Scaling can only reduce a routing, never invert or boost it. A NaN becomes 0, since fmax
    // returns the other operand.
    a = std::fmin(1.0, std::fmax(0.0, c));
    if (scale_shape == Shape::Exp) a = a * a;
    if (scale_shape == Shape::Log) a = std::sqrt(a);
  }
  double c = apply_polarity(polarity, sources[source]);
  // Square and root keep the sign: -0.5 gives -0.25 with Exp and about -0.707 with Log.
  if (shape == Shape::Exp) c = c * std::fabs(c);
  if (shape == Shape::Log) c = std::copysign(std::sqrt(std::fabs(c)), c);
  // Cubing gives fine control of small pitch depths and keeps the sign: 0.5 reaches 0.125 of the
  // range.
  const double d = dest::is_pitch(destination) ? depth * depth * depth : depth;
  return c * d * dest::RANGE[destination] * a;
}

DestValues Matrix::evaluate(const SourceValues& sources, bool in_scope) const noexcept {
  DestValues out{};
  bool amp_modulated = false;
  SourceValues masked{};  // what Amp routings see out of scope
  masked[source::ENV] = sources[source::ENV];
  masked[source::GATE] = sources[source::GATE];
  for (const Slot& s : slots) {
    if (!s.on || dest::is_shared(s.destination)) continue;
    if (s.destination == dest::AMP) {
      if (s.depth != 0.0) amp_modulated = true;  // NaN counts as a modulation
      out[dest::AMP] += s.contribution(in_scope ? sources : masked);
    } else {
      out[s.destination] += s.contribution(sources);
    }
  }
  // Without an effective Amp slot the envelope drives the amp directly. A slot with depth replaces
  // it instead of adding to it.
  if (!amp_modulated) out[dest::AMP] = sources[source::ENV];
  return out;
}

DestValues Matrix::evaluate_shared(const SourceValues& sources) const noexcept {
  DestValues out{};
  for (const Slot& s : slots) {
    if (s.on && dest::is_shared(s.destination) && s.in_scope()) {
      out[s.destination] += s.contribution(sources);
    }
  }
  return out;
}

// PolyEngine::tick_voices() asks this to learn whether the matrix must also be evaluated before
// each voice's tick.
bool Matrix::shapes_envelope() const noexcept {
  for (const Slot& s : slots) {
    if (s.on && s.depth != 0.0 &&
        (s.destination == dest::ATTACK || s.destination == dest::DECAY ||
         s.destination == dest::ENV_LENGTH)) {
      return true;
    }
  }
  return false;
}

bool Matrix::reads(uint8_t s) const noexcept {
  for (const Slot& slot : slots) {
    // Depth is not looked at, so a slot at depth 0 still counts as a reader.
    if (slot.on && (slot.source == s || slot.scale_by == s)) return true;
  }
  return false;
}

const DestValues& Smoothers::tick(const DestValues& targets) noexcept {
  // Every destination through the slow stage in one straight loop (it vectorises), then the
  // pitches through their two fast stages instead.
  DestValues next;
  for (int d = 0; d < DEST_COUNT; ++d) next[d] = out[d] + (targets[d] - out[d]) * slow;
  for (int i = 0; i < 3; ++i) {
    const uint8_t d = PITCH_DESTS[i];
    pre[i] += (targets[d] - pre[i]) * fast;
    // Overwrites the slow result from the loop above. The second stage follows the pre value just
    // updated, but starts from the previous out.
    next[d] = out[d] + (pre[i] - out[d]) * fast;
  }
  // Amp skips the smoothing, so the slow stage does not blunt the envelope's attack.
  next[dest::AMP] = targets[dest::AMP];
  out = next;
  return out;
}

void Smoothers::snap(const DestValues& targets) noexcept {
  out = targets;
  // The first pitch stage must land too, or the next tick would pull the pitch back towards its
  // old value.
  for (int i = 0; i < 3; ++i) pre[i] = targets[PITCH_DESTS[i]];
}

}  // namespace zorbel_engine
