// Parameter specifications: clamping, tapers, text formatting and parsing.
#include "weftline_model/param.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace weftline_model {
namespace {

// Exercises ParamSpec as the converter between stored values, positions from 0 to 1, and text. The
// shared specs below cover a toggle, a choice and continuous ranges with and without display
// functions; the tests push values through clamp, normalize, denormalize, format and parse and
// check the results. Tests that need another range, taper or precision build or copy a spec
// locally, so the shared ones stay constant.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Display functions come in pairs, stored to shown and back: 0.5 shows as 50, and 50 reads as 0.5.
float times_100(float v) { return 100.0f * v; }
float over_100(float d) { return d / 100.0f; }
// Zero gives minus infinity here, and from_db turns minus infinity back into exactly 0. The
// infinity tests on GAIN rest on both.
float to_db(float v) { return 20.0f * std::log10(v); }
float from_db(float d) { return std::pow(10.0f, d / 20.0f); }

constexpr std::array<std::string_view, 3> DIST{"Lin", "Geo", "Rnd"};

const ParamSpec TOGGLE = ParamSpec::toggle("Sustain", 0.0f);
const ParamSpec CHOICE = ParamSpec::choice("Dist", DIST, 0.0f);
// The range is in stored units, 0 to 1; only the text runs from 0 to 100.
const ParamSpec PERCENT =
    ParamSpec::continuous("Mix", 0.0f, 1.0f, 0.5f).with_unit("%", 0).with_display(times_100,
                                                                                  over_100);
const ParamSpec GAIN =
    ParamSpec::continuous("Gain", 0.0f, 2.0f, 1.0f).with_unit("dB", 1).with_display(to_db, from_db);
// Without display functions the stored number is also the shown one, which changes how format
// treats values out of range.
const ParamSpec TRIM = ParamSpec::continuous("Trim", -24.0f, 12.0f, 0.0f).with_unit("dB", 1);
const ParamSpec PLAIN = ParamSpec::continuous("Colour", -1.0f, 1.0f, 0.0f).with_unit("", 2);

// ---- clamp ----

TEST(ParamClamp, LimitsToRangeAndRoundsDiscreteKinds) {
  EXPECT_EQ(TRIM.clamp(-30.0f), -24.0f);
  EXPECT_EQ(TRIM.clamp(20.0f), 12.0f);
  EXPECT_EQ(TRIM.clamp(1.25f), 1.25f);
  // An infinity is ordered, so it lands on the nearer bound; NaN has no order and is handled
  // apart.
  EXPECT_EQ(TRIM.clamp(-INF), -24.0f);
  EXPECT_EQ(CHOICE.clamp(1.5f), 2.0f);  // half away from zero
  EXPECT_EQ(CHOICE.clamp(0.49f), 0.0f);
  EXPECT_EQ(CHOICE.clamp(7.0f), 2.0f);
  EXPECT_EQ(TOGGLE.clamp(-3.0f), 0.0f);
}

TEST(ParamClamp, NanPassesThrough) {
  // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(TRIM.clamp(NaN)));
  EXPECT_TRUE(std::isnan(CHOICE.clamp(NaN)));
}

TEST(ParamClampDeathTest, BrokenRangeStopsNamingBothBounds) {
  // Building a spec with a bad range must succeed, since this line runs outside EXPECT_DEATH; the
  // range is checked on use.
  ParamSpec reversed = ParamSpec::continuous("Backwards", 3.0f, -2.5f, 0.0f);
  // The pattern wants the name, then min, then max. The dot is escaped once for C++ and once for
  // the regular expression.
  EXPECT_DEATH(reversed.clamp(0.0f), "Backwards.*3.*-2\\.5");
  ParamSpec unbounded = ParamSpec::continuous("Open", 0.0f, INF, 0.0f);
  // An infinite bound counts as broken even though 0 and infinity are in order.
  EXPECT_DEATH(unbounded.normalize(1.0f), "Open.*0.*inf");
  ParamSpec nan_bound = ParamSpec::continuous("Hole", NaN, 1.0f, 0.0f);
  EXPECT_DEATH(nan_bound.denormalize(0.5f), "Hole.*nan.*1");
}

// ---- normalize / denormalize ----

TEST(ParamTaper, LinearIsInverseAndLimited) {
  for (float v : {-24.0f, -12.5f, 0.0f, 3.0f, 12.0f}) {
    // The range spans 36, so -12.5 maps to 11.5 / 36, about 0.319. Dividing and multiplying back
    // may round, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(TRIM.denormalize(TRIM.normalize(v)), v);
  }
  EXPECT_EQ(TRIM.normalize(-100.0f), 0.0f);
  EXPECT_EQ(TRIM.normalize(100.0f), 1.0f);
  EXPECT_EQ(TRIM.denormalize(-0.5f), -24.0f);
  EXPECT_EQ(TRIM.denormalize(1.5f), 12.0f);
}

TEST(ParamTaper, BipolarCentreIsZero) {
  const ParamSpec fine = ParamSpec::continuous("Fine", -1.0f, 1.0f, 0.0f).with_taper(Taper::bipolar());
  // Compared exactly: the centre may not leave a small residue instead of 0.
  EXPECT_EQ(fine.denormalize(0.5f), 0.0f);
  EXPECT_EQ(fine.normalize(0.0f), 0.5f);
}

TEST(ParamTaper, EmptyRangeNormalizesToZero) {
  // Equal bounds are valid, unlike reversed ones. The span is 0, so a plain division would be 0 /
  // 0 and give NaN.
  const ParamSpec fixed = ParamSpec::continuous("Fixed", 3.0f, 3.0f, 3.0f);
  EXPECT_EQ(fixed.normalize(3.0f), 0.0f);
  EXPECT_EQ(fixed.denormalize(0.7f), 3.0f);
}

TEST(ParamTaper, DiscreteKindsDenormalizeToWholeNumbers) {
  EXPECT_EQ(CHOICE.denormalize(0.3f), 1.0f);  // 0.6 rounds to 1
  EXPECT_EQ(CHOICE.normalize(1.4f), 0.5f);    // clamped and rounded first
}

TEST(ParamTaper, SkewFromZeroPutsMidAtHalf) {
  // The skew argument is the value placed at position 0.5. A linear taper would put 1 of 10 at
  // 0.1.
  const ParamSpec s = ParamSpec::continuous("Time", 0.0f, 10.0f, 1.0f).with_taper(Taper::skew(1.0f));
  EXPECT_NEAR(s.normalize(1.0f), 0.5f, 1e-6f);
  EXPECT_EQ(s.normalize(0.0f), 0.0f);
  EXPECT_NEAR(s.normalize(10.0f), 1.0f, 1e-6f);
  const float top = s.denormalize(1.0f);
  // Rounding may leave the top slightly short of 10, but it must not pass the maximum.
  EXPECT_LE(top, 10.0f);
  EXPECT_NEAR(top, 10.0f, 1e-5f);
  // The tolerance grows with the value, so small values are held to the same relative accuracy as
  // large ones.
  for (float v : {0.1f, 0.5f, 2.0f, 7.0f}) EXPECT_NEAR(s.denormalize(s.normalize(v)), v, 1e-5f * v);
}

TEST(ParamTaper, SkewWithPositiveFloorIsGeometricHalves) {
  const ParamSpec s =
      ParamSpec::continuous("Cut", 20.0f, 20000.0f, 632.0f).with_taper(Taper::skew(632.0f));
  EXPECT_NEAR(s.normalize(632.0f), 0.5f, 1e-6f);
  // Each half is geometric: a quarter of the way lies at the geometric mean of 20 and 632, about
  // 112.4, and three quarters at that of 632 and 20000, about 3555.
  EXPECT_NEAR(s.normalize(std::sqrt(20.0f * 632.0f)), 0.25f, 1e-5f);
  EXPECT_NEAR(s.denormalize(0.75f), std::sqrt(632.0f * 20000.0f), 0.01f);
  EXPECT_EQ(s.denormalize(0.0f), 20.0f);
  EXPECT_NEAR(s.denormalize(1.0f), 20000.0f, 0.01f);
}

TEST(ParamTaper, BipolarSkewIsSymmetricAroundZero) {
  const ParamSpec s =
      ParamSpec::continuous("Bend", -1.0f, 1.0f, 0.0f).with_taper(Taper::bipolar_skew(0.1f));
  EXPECT_EQ(s.normalize(0.0f), 0.5f);
  // The mid of 0.1 sits halfway along the positive side, at 0.75, and its mirror at 0.25.
  EXPECT_NEAR(s.normalize(0.1f), 0.75f, 1e-6f);
  EXPECT_NEAR(s.normalize(-0.1f), 0.25f, 1e-6f);
  EXPECT_NEAR(s.denormalize(0.75f), 0.1f, 1e-6f);
  EXPECT_NEAR(s.denormalize(0.25f), -0.1f, 1e-6f);
  EXPECT_NEAR(s.denormalize(1.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(s.denormalize(0.0f), -1.0f, 1e-5f);
  // A mid too large for the shape falls back to the linear mapping.
  const ParamSpec wide =
      ParamSpec::continuous("Wide", -1.0f, 1.0f, 0.0f).with_taper(Taper::bipolar_skew(0.6f));
  // Linear mapping gives (0.5 + 1) / 2 = 0.75.
  EXPECT_FLOAT_EQ(wide.normalize(0.5f), 0.75f);
}

// ---- format ----

TEST(ParamFormat, LabelsOfToggleAndChoice) {
  EXPECT_EQ(TOGGLE.format(0.0f), "Off");
  EXPECT_EQ(TOGGLE.format(1.0f), "On");
  EXPECT_EQ(TOGGLE.format(0.7f), "On");
  EXPECT_EQ(CHOICE.format(1.0f), "Geo");
  EXPECT_EQ(CHOICE.format(-5.0f), "Lin");
  EXPECT_EQ(CHOICE.format(99.0f), "Rnd");
  // NaN passes through clamp, so format needs its own answer; it shows the first label.
  EXPECT_EQ(CHOICE.format(NaN), "Lin");
}

TEST(ParamFormat, IndexPastTheLabelsShowsTheNumber) {
  // Works on a copy. Raising max to 4 leaves three labels for steps 0 to 4, so step 4 has none.
  ParamSpec short_list = CHOICE;
  short_list.max = 4.0f;
  EXPECT_EQ(short_list.format(4.0f), "4");
}

TEST(ParamFormat, NumbersTiesToEvenWithUnit) {
  EXPECT_EQ(PERCENT.format(0.125f), "12 %");  // 12.5 exactly: tie to even
  // 0.255f is slightly below 0.255, but times 100 it rounds in float to exactly 25.5, and that tie
  // goes to the even 26.
  EXPECT_EQ(PERCENT.format(0.255f), "26 %");
  EXPECT_EQ(PERCENT.format(2.0f), "100 %");   // clamped before display
  EXPECT_EQ(TRIM.format(0.25f), "0.2 dB");
  EXPECT_EQ(TRIM.format(0.75f), "0.8 dB");
  EXPECT_EQ(TRIM.format(0.35f), "0.3 dB");  // 0.3499999940...
  EXPECT_EQ(PLAIN.format(0.0f), "0.00");
  EXPECT_EQ(PLAIN.format(-1.0f), "-1.00");
}

TEST(ParamFormat, InfinitiesAndNan) {
  // The display function gives minus infinity for a stored 0, which is inside the range.
  EXPECT_EQ(GAIN.format(0.0f), "-inf dB");
  EXPECT_EQ(TRIM.format(INF), "inf dB");
  EXPECT_EQ(TRIM.format(-INF), "-inf dB");
  EXPECT_EQ(TRIM.format(NaN), "nan dB");
}

TEST(ParamFormat, WithoutDisplayShowsOutOfRangeValueUnchanged) {
  // format leaves this value alone, but parse clamps, so this text does not read back as 30.
  EXPECT_EQ(TRIM.format(30.0f), "30.0 dB");
  EXPECT_EQ(TRIM.parse("30.0 dB"), 12.0f);
}

// Exact decimal expansion of the float, rounded half to even: what glibc's printf computes.
TEST(ParamFormat, MatchesExactRoundingOnRandomFloats) {
  // A fixed seed makes each run test the same floats.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns reach tiny and huge exponents alike, which evenly spread numbers would
    // hardly do.
    const uint32_t bits = rng();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v) || std::fabs(v) > 1e12f) continue;
    const auto decimals = static_cast<uint8_t>(rng() % 6);
    const ParamSpec s = ParamSpec::continuous("x", -1e12f, 1e12f, 0.0f).with_unit("", decimals);
    char expected[128];
    // Widening to double is exact, so printf rounds the float's own value.
    std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(v));
    ASSERT_EQ(s.format(v), expected) << "decimals " << int(decimals);
  }
}

TEST(ParamFormat, LargestFloatWithManyDecimals) {
  const ParamSpec s = ParamSpec::continuous("x", 0.0f, 1.0f, 0.0f).with_unit("u", 255);
  const std::string text = s.format(std::numeric_limits<float>::max());
  EXPECT_EQ(text.substr(0, 10), "3402823466");
  // The terms are 39 integer digits, the point, 255 decimals, and a space with the unit.
  EXPECT_EQ(text.size(), 39u + 1u + 255u + 2u);
}

// ---- parse ----

TEST(ParamParse, ToggleLabelsAndNumbers) {
  EXPECT_EQ(TOGGLE.parse("on"), 1.0f);
  EXPECT_EQ(TOGGLE.parse("ON"), 1.0f);
  EXPECT_EQ(TOGGLE.parse(" On "), 1.0f);
  EXPECT_EQ(TOGGLE.parse("\xC2\xA0off\xE3\x80\x80"), 0.0f);  // no-break and ideographic spaces
  // Numbers are clamped and rounded as in clamp: 2 becomes 1, and 0.4 becomes 0.
  EXPECT_EQ(TOGGLE.parse("2"), 1.0f);
  EXPECT_EQ(TOGGLE.parse("0.4"), 0.0f);
  EXPECT_EQ(TOGGLE.parse("yes"), std::nullopt);
}

TEST(ParamParse, ChoiceLabelsMatchWholeAsciiFolded) {
  EXPECT_EQ(CHOICE.parse("geo"), 1.0f);
  EXPECT_EQ(CHOICE.parse("Geo "), 1.0f);
  EXPECT_EQ(CHOICE.parse("Ge"), std::nullopt);
  EXPECT_EQ(CHOICE.parse("Geom"), std::nullopt);
  // No label matches, so the text is read as a number and rounded half away from zero.
  EXPECT_EQ(CHOICE.parse("1.5"), 2.0f);
}

TEST(ParamParse, PercentReadsShownNumbers) {
  // Whatever follows the number is ignored, so the unit may be absent or wrong.
  for (const char* text : {"50", "50 %", "  50%", "+50", "50.0", "050.", "\t50abc"}) {
    EXPECT_EQ(PERCENT.parse(text), 0.5f) << text;
  }
  EXPECT_EQ(PERCENT.parse("150"), 1.0f);
  EXPECT_EQ(PERCENT.parse("-3"), 0.0f);
  EXPECT_EQ(PERCENT.parse(".5"), 0.005f);
}

TEST(ParamParse, RejectsWhatIsNotANumber) {
  // Trailing letters are tolerated, but a second point is not, and nothing except white space and
  // a sign may precede the number.
  for (const char* text : {"abc", "", " ", "+", "-", ".", "-.", "1.2.3", "..5", "% 50", "nan"}) {
    EXPECT_EQ(PERCENT.parse(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(ParamParse, ExponentsAreNotRead) {
  // Reading stops at the letter, as it would at a unit.
  EXPECT_EQ(TRIM.parse("1e1"), 1.0f);
  EXPECT_EQ(TRIM.parse("2E-1"), 2.0f);
}

TEST(ParamParse, CorrectlyRoundedToFloat) {
  // The range is wide enough that clamping cannot hide a rounding error.
  const ParamSpec wide = ParamSpec::continuous("x", -1e30f, 1e30f, 0.0f);
  EXPECT_EQ(wide.parse("16777217"), 16777216.0f);  // tie to even
  // Floats here are 2 apart, so 16777219 lies halfway between 16777218 and 16777220; the latter
  // has the even significand.
  EXPECT_EQ(wide.parse("16777219"), 16777220.0f);
  EXPECT_EQ(wide.parse("0.1"), 0.1f);
  EXPECT_EQ(wide.parse("-0.3"), -0.3f);
  EXPECT_EQ(wide.parse("3.4028235677973366e38"), 3.4028235677973366f);  // exponent ignored
  EXPECT_EQ(wide.parse("0.0000000000000000000000000000000000000000000001"), 0.0f);  // underflow
}

TEST(ParamParse, OverflowIsNotANumber) {
  // Sixty nines exceed the largest float, about 3.4e38.
  const std::string huge(60, '9');
  EXPECT_EQ(TRIM.parse(huge), std::nullopt);
  EXPECT_EQ(GAIN.parse(huge), std::nullopt);  // digits before the letters: no infinity reading
  EXPECT_EQ(GAIN.parse("-" + huge), std::nullopt);
}

TEST(ParamParse, InfinityOnlyThroughDisplayFunctions) {
  EXPECT_EQ(GAIN.parse("-inf"), 0.0f);
  EXPECT_EQ(GAIN.parse("-INF dB"), 0.0f);
  EXPECT_EQ(GAIN.parse("  -Inf"), 0.0f);
  EXPECT_EQ(GAIN.parse("inf"), std::nullopt);  // not finite after the display inverse
  EXPECT_EQ(GAIN.parse("-in"), std::nullopt);
  // Once digits are found, the letters after them count as trailing text, not as an infinity.
  EXPECT_EQ(GAIN.parse("-5inf"), GAIN.parse("-5"));
  EXPECT_EQ(TRIM.parse("-inf"), std::nullopt);
  EXPECT_EQ(TRIM.parse("inf"), std::nullopt);
}

TEST(ParamParse, FormatReadsBack) {
  for (const ParamSpec* s : {&PERCENT, &GAIN, &TRIM, &PLAIN, &TOGGLE, &CHOICE}) {
    for (float p : {0.0f, 0.13f, 0.5f, 0.77f, 1.0f}) {
      const std::string text = s->format(s->denormalize(p));
      const auto back = s->parse(text);
      ASSERT_TRUE(back.has_value()) << s->name << ": " << text;
      // Compares texts, not values, because format drops digits. GAIN at 0.13 stores 0.26 and
      // shows -11.7 dB, which reads back as a slightly different value with the same text.
      EXPECT_EQ(s->format(*back), text) << s->name;
    }
  }
}

// ---- labels ----

TEST(ParamLabels, DefaultsAndKinds) {
  // ASSERT stops the test here, so the indexing below cannot run past a short list.
  ASSERT_EQ(TOGGLE.labels().size(), 2u);
  EXPECT_EQ(TOGGLE.labels()[0], "Off");
  EXPECT_EQ(TOGGLE.labels()[1], "On");
  EXPECT_EQ(CHOICE.labels().size(), 3u);
  EXPECT_TRUE(TRIM.labels().empty());
  constexpr std::array<std::string_view, 2> MODE{"Poly", "Solo"};
  const ParamSpec mode = ParamSpec::toggle("Mode", 0.0f, MODE);
  EXPECT_EQ(mode.format(1.0f), "Solo");
  EXPECT_EQ(mode.parse("poly"), 0.0f);
}

TEST(ParamId, SetByBuilder) {
  EXPECT_FALSE(TRIM.id().has_value());
  // TRIM is const, so the builder leaves it without an id and yields another spec that carries 93.
  EXPECT_EQ(TRIM.id(93).id(), 93u);
}

}  // namespace
}  // namespace weftline_model
