// The control-tick memo: it reuses a result only for the very same argument bits, and the bank's
// memos see every setting that moves a pitch (a forgotten one would keep the old pitch).
#include "zorbel_engine/last_result.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bank_signal.hpp"

namespace zorbel_engine {
namespace {

using bank_signal::LaneSetup;

TEST(LastResult, ReusesOnlyTheSameArgumentBits) {
  LastResult<double, double> memo;
  int calls = 0;
  auto sign = [&](double x) {
    return memo.get(x, [&] {
      ++calls;
      return std::signbit(x) ? -1.0 : 1.0;
    });
  };
  EXPECT_EQ(sign(0.0), 1.0);
  EXPECT_EQ(sign(0.0), 1.0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sign(-0.0), -1.0);  // equal as numbers, different bits
  EXPECT_EQ(calls, 2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  sign(nan);
  sign(nan);  // unequal as numbers, the same bits
  EXPECT_EQ(calls, 3);
}

struct Change {
  const char* what;
  void (*change)(LaneSetup&);
  double hz;  // lane 0 after the change
};

class SettingChange : public testing::TestWithParam<Change> {};

// Key 69, one setting changed after a tenth of a second: the new pitch sounds.
TEST_P(SettingChange, MovesThePitch) {
  constexpr double RATE = 48000.0;
  LaneSetup before;
  before.panel.select = Select::Duet;
  before.panel.effect = true;
  before.panel.balance = 1.0;  // VCO 2 alone
  before.panel.vco2_interval = 0.5;
  LaneSetup after = before;
  GetParam().change(after);
  PathBank bank(RATE);
  bank_signal::render(bank, std::vector<LaneSetup>(4, before), 4800);
  const auto x = bank_signal::render(bank, std::vector<LaneSetup>(4, after), 48000)[0];
  EXPECT_NEAR(bank_signal::zero_crossing_hz(x, RATE, 4800), GetParam().hz, GetParam().hz * 2e-4)
      << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    PathBank, SettingChange,
    testing::Values(Change{"tuning", [](LaneSetup& s) { s.panel.tuning = Tuning::Equal; },
                           1108.7305},
                    Change{"interval", [](LaneSetup& s) { s.panel.vco2_interval = 1.0; }, 1760.0},
                    Change{"fine", [](LaneSetup& s) { s.panel.fine = 1.0; }, 1132.2325},
                    Change{"pitch", [](LaneSetup& s) { s.pitch_oct += 1.0; }, 2200.0},
                    Change{"VCO 2 modulation", [](LaneSetup& s) { s.vco2_mod_oct = -1.0; }, 550.0},
                    Change{"footage",
                           [](LaneSetup& s) {
                             s.panel.balance = 0.0;  // VCO 1 alone
                             s.panel.scale = 4;
                           },
                           1760.0}));

}  // namespace
}  // namespace zorbel_engine
