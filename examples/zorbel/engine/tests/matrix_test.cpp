// Modulation matrix: slot curves and depths, Amp replacing the envelope, shared destinations,
// slot parameter clamping and the smoothers.
#include "zorbel_engine/matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zorbel_engine {
namespace {

// Builds matrices with a single routing, feeds them a table of source values and checks what
// arrives at the destinations. A slot bends its source by polarity and then shape, and scales it
// by depth and an optional second source. evaluate handles the per-voice destinations and its flag
// tells whether voice sources are in scope, while evaluate_shared handles those common to all
// voices. The last tests cover raw parameter values, the default routing and the smoothers that
// follow the results.
Slot routing(uint8_t src, uint8_t dst, double depth, Polarity polarity = Polarity::Plain) {
  Slot s;
  s.on = true;
  s.source = src;
  s.destination = dst;
  s.depth = depth;
  s.polarity = polarity;
  return s;
}

Matrix only(const Slot& s) {
  Matrix m;
  // A new Matrix already holds a spread to pan routing, so the slots are emptied first; otherwise
  // it would add to the results.
  m.slots = {};
  m.slots[0] = s;
  return m;
}

TEST(Matrix, PitchDepthIsCubed) {
  const Matrix m = only(routing(source::LFO, dest::PITCH, 0.5));
  SourceValues src{};
  src[source::LFO] = 1.0;
  // 0.5 cubed is 0.125, and a full scale of 12 makes that 1.5. Without the cube the result would
  // be 6.
  EXPECT_DOUBLE_EQ(m.evaluate(src, true)[dest::PITCH], 1.5);
  src[source::LFO] = -1.0;
  EXPECT_DOUBLE_EQ(m.evaluate(src, true)[dest::PITCH], -1.5);
  // Other destinations take the depth as it is.
  const Matrix cut = only(routing(source::LFO, dest::CUTOFF, 0.5));
  EXPECT_DOUBLE_EQ(cut.evaluate(src, true)[dest::CUTOFF], -2.0);
}

TEST(Matrix, EnvelopeDrivesAmpUnlessASlotTargetsIt) {
  SourceValues src{};
  src[source::ENV] = 0.7;
  src[source::VELOCITY] = 0.4;
  src[source::GATE] = 1.0;
  EXPECT_DOUBLE_EQ(Matrix{}.evaluate(src, true)[dest::AMP], 0.7);

  const Matrix m = only(routing(source::VELOCITY, dest::AMP, 1.0));
  // The slot replaces the envelope: neither the product 0.28 nor the sum 1.1 may come out.
  EXPECT_DOUBLE_EQ(m.evaluate(src, true)[dest::AMP], 0.4);
  EXPECT_DOUBLE_EQ(m.evaluate(src, false)[dest::AMP], 0.0) << "out of scope the voice falls silent";

  // Gate and Env stay visible out of scope.
  const Matrix g = only(routing(source::GATE, dest::AMP, 1.0));
  EXPECT_DOUBLE_EQ(g.evaluate(src, false)[dest::AMP], 1.0);

  // A zero-depth Amp slot leaves the envelope in charge.
  const Matrix zero = only(routing(source::VELOCITY, dest::AMP, 0.0));
  EXPECT_DOUBLE_EQ(zero.evaluate(src, true)[dest::AMP], 0.7);
}

TEST(Matrix, KeyToCutoffUnipolarIsNotClamped) {
  const Matrix m = only(routing(source::KEY, dest::CUTOFF, 1.0, Polarity::Unipolar));
  SourceValues src{};
  src[source::KEY] = (36 - 60) / 12.0;
  // Key counts octaves from note 60, so note 36 is -2. Unipolar gives (-2 + 1) / 2 = -0.5, and the
  // cutoff scale of 4 makes it -2; a clamp to 0..1 would give 0.
  EXPECT_DOUBLE_EQ(m.evaluate(src, true)[dest::CUTOFF], -2.0);
  src[source::KEY] = (84 - 60) / 12.0;
  EXPECT_DOUBLE_EQ(m.evaluate(src, true)[dest::CUTOFF], 6.0);
}

TEST(Matrix, SharedDestinationsReadGlobalSourcesOnly) {
  SourceValues src{};
  src[source::VELOCITY] = 1.0;
  src[source::MOD_WHEEL] = 0.5;
  const Slot velocity = routing(source::VELOCITY, dest::VIBRATO_SPEED, 1.0);
  EXPECT_FALSE(velocity.in_scope());
  EXPECT_FALSE(dest::takes(dest::VIBRATO_SPEED, source::VELOCITY));
  // Velocity differs from voice to voice, so a destination shared by all voices has no single
  // value to read and the slot adds nothing.
  EXPECT_DOUBLE_EQ(only(velocity).evaluate_shared(src)[dest::VIBRATO_SPEED], 0.0);

  const Slot wheel = routing(source::MOD_WHEEL, dest::REPEAT_RATE, 1.0);
  EXPECT_TRUE(wheel.in_scope());
  EXPECT_DOUBLE_EQ(only(wheel).evaluate_shared(src)[dest::REPEAT_RATE], 0.5);
  EXPECT_DOUBLE_EQ(only(wheel).evaluate(src, true)[dest::REPEAT_RATE], 0.0)
      << "per-voice evaluation skips shared destinations";

  Slot scaled = wheel;
  scaled.scale_by = source::VELOCITY;
  // The scaling source is held to the same rule as the main one: a per-voice scale_by takes the
  // whole slot out of scope.
  EXPECT_FALSE(scaled.in_scope());
  EXPECT_TRUE(dest::takes(dest::PAN, source::VELOCITY));
}

TEST(Matrix, CurvesAndScaleBy) {
  struct Case {
    Polarity polarity;
    Shape shape;
    double in;
    double out;
  };
  // Exp squares and Log takes the square root, both keeping the sign. The last case shows that
  // polarity comes first: -0.5 becomes 0.25, whose root is 0.5, while the reverse order would give
  // about 0.146.
  const Case cases[] = {
      {Polarity::Plain, Shape::Lin, 0.5, 0.5},     {Polarity::Bipolar, Shape::Lin, 0.25, -0.5},
      {Polarity::Abs, Shape::Lin, -0.5, 0.5},      {Polarity::Unipolar, Shape::Lin, 0.0, 0.5},
      {Polarity::Plain, Shape::Exp, -0.5, -0.25},  {Polarity::Plain, Shape::Log, -0.25, -0.5},
      {Polarity::Bipolar, Shape::Exp, 1.0, 1.0},   {Polarity::Unipolar, Shape::Log, -0.5, 0.5},
  };
  for (const Case& c : cases) {
    Slot s = routing(source::VELOCITY, dest::BALANCE, 1.0, c.polarity);
    s.shape = c.shape;
    SourceValues src{};
    src[source::VELOCITY] = c.in;
    EXPECT_NEAR(s.contribution(src), c.out, 1e-12) << int(c.polarity) << " " << int(c.shape);
  }
  // Scale By a bipolar source with the plain curve maps it to 0..1 first.
  Slot s = routing(source::CONSTANT, dest::BALANCE, 1.0);
  s.scale_by = source::LFO;
  SourceValues src{};
  src[source::CONSTANT] = 1.0;
  src[source::LFO] = 0.0;
  EXPECT_DOUBLE_EQ(s.contribution(src), 0.5);
  src[source::LFO] = -1.0;
  EXPECT_DOUBLE_EQ(s.contribution(src), 0.0);
  s.scale_shape = Shape::Exp;
  src[source::LFO] = 0.0;
  // The mapping to 0..1 also comes before the shape here: 0 becomes 0.5, and squared that is 0.25.
  EXPECT_DOUBLE_EQ(s.contribution(src), 0.25);
}

TEST(Matrix, SlotSetClampsChoices) {
  Slot s;
  s.set(ModField::On, 0.5f);
  EXPECT_TRUE(s.on);
  s.set(ModField::Source, 99.0f);
  EXPECT_EQ(s.source, 15);
  // Choices are rounded to the nearest entry and then limited to the last one.
  s.set(ModField::Dest, 16.4f);
  EXPECT_EQ(s.destination, 16);
  s.set(ModField::Curve, 10.0f);  // Unipolar Exp
  EXPECT_EQ(s.polarity, Polarity::Unipolar);
  EXPECT_EQ(s.shape, Shape::Exp);
  // One number selects both polarity and shape. A value past the last curve falls back to the
  // plain linear one, unlike Source, which stays at its highest entry.
  s.set(ModField::Curve, 12.0f);
  EXPECT_EQ(s.polarity, Polarity::Plain);
  EXPECT_EQ(s.shape, Shape::Lin);
  s.set(ModField::ScaleBy, 0.0f);
  EXPECT_EQ(s.scale_by, source::NONE);
  // Scale By is shifted by one against the source list, because 0 stands for no scaling.
  s.set(ModField::ScaleBy, 1.0f);
  EXPECT_EQ(s.scale_by, source::ENV);
  s.set(ModField::ScaleBy, 40.0f);
  EXPECT_EQ(s.scale_by, 15);
  s.set(ModField::Source, std::nanf(""));
  EXPECT_EQ(s.source, 0);
  s.set(ModField::Depth, -0.25f);
  EXPECT_DOUBLE_EQ(s.depth, -0.25);
}

TEST(Matrix, DefaultSlotPansBySpread) {
  const Matrix m;
  SourceValues src{};
  src[source::SPREAD] = -0.5;
  EXPECT_DOUBLE_EQ(m.evaluate(src, true)[dest::PAN], -0.5);
  EXPECT_FALSE(m.shapes_envelope());
  Matrix shaped = only(routing(source::VELOCITY, dest::ENV_LENGTH, 0.1));
  EXPECT_TRUE(shaped.shapes_envelope());
  // The slot is still on, but a depth of 0 counts as no routing, just as it does for Amp.
  shaped.slots[0].depth = 0.0;
  EXPECT_FALSE(shaped.shapes_envelope());
}

TEST(Smoothers, PitchTwoFastStagesOthersOneSlowStageAmpDirect) {
  Smoothers s;
  s.fast = 0.5;
  s.slow = 0.25;
  DestValues target{};
  target[dest::PITCH] = 1.0;
  target[dest::PAN] = 1.0;
  target[dest::AMP] = 0.8;
  const DestValues& out = s.tick(target);
  EXPECT_DOUBLE_EQ(out[dest::PITCH], 0.25);  // pre 0.5, out 0.25
  EXPECT_DOUBLE_EQ(out[dest::PAN], 0.25);
  EXPECT_DOUBLE_EQ(out[dest::AMP], 0.8);
  s.tick(target);
  // On the second tick the first stage goes from 0.5 to 0.75, and the output moves half of the way
  // from 0.25 to it, reaching 0.5.
  EXPECT_DOUBLE_EQ(s.out[dest::PITCH], 0.25 + (0.75 - 0.25) * 0.5);

  s.snap(target);
  EXPECT_EQ(s.out, target);
  s.tick(target);
  // snap has to set the hidden first pitch stage as well. Left at 0.75, it would pull the pitch
  // from 1 down to 0.9375 on this tick.
  EXPECT_EQ(s.out, target) << "after a snap the smoothers rest on their targets";
}

}  // namespace
}  // namespace zorbel_engine
