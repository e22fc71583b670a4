// Oversampling FIR banks: the coefficient table's response, impulse and DC behaviour, lane masks.
#include "zorbel_engine/fir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

namespace zorbel_engine {
namespace {

const float* const H = FIR_COEFFICIENTS.data();

// Gain of the table in dB at a frequency given as a fraction of the 2x rate.
double gain_db(double f) {
  std::complex<double> sum = 0.0;
  for (int k = 0; k < FIR_TAPS; ++k)
    sum += static_cast<double>(H[k]) * std::polar(1.0, -2.0 * std::numbers::pi * f * k);
  return 20.0 * std::log10(std::abs(sum));
}

TEST(FirTable, DcGainIsOne) {
  const double dc = std::accumulate(FIR_COEFFICIENTS.begin(), FIR_COEFFICIENTS.end(), 0.0);
  EXPECT_NEAR(dc, 1.0, 1e-6);
}

TEST(FirTable, PassBandTransitionAndStopBand) {
  double pass_min = 0.0, pass_max = -100.0, stop_max = -400.0;
  for (double f = 0.0; f <= 0.2; f += 0.0005) {
    pass_min = std::min(pass_min, gain_db(f));
    pass_max = std::max(pass_max, gain_db(f));
  }
  for (double f = 0.25; f <= 0.5; f += 0.0002) stop_max = std::max(stop_max, gain_db(f));
  EXPECT_GT(pass_min, -0.35);
  EXPECT_LT(pass_max, 0.35);
  EXPECT_NEAR(gain_db(0.22), -6.8, 0.5);
  EXPECT_NEAR(gain_db(0.24), -34.0, 1.5);
  // The table reaches -81.9 dB just above 0.25 (at 0.252) and stays below -86 dB from 0.26 on.
  EXPECT_LT(stop_max, -81.5);
  double far_max = -400.0;
  for (double f = 0.26; f <= 0.5; f += 0.0002) far_max = std::max(far_max, gain_db(f));
  EXPECT_LT(far_max, -86.0);
}

TEST(FirTable, EnergySitsInTheFirstTaps) {  // minimum phase: about 4 steps of delay near DC
  double head = 0.0, total = 0.0, moment = 0.0;
  for (int k = 0; k < FIR_TAPS; ++k) {
    total += H[k] * H[k];
    if (k < 16) head += H[k] * H[k];
    moment += k * H[k];
  }
  EXPECT_GT(head / total, 0.9);
  EXPECT_NEAR(moment, 4.0, 0.1);  // group delay at DC (the taps sum to 1)
}

// An impulse as sample A or B of a pair into a zeroed decimator, in one lane only.
struct ImpulseCase {
  bool as_sample_b;
  int lane;
  float expected;
};

class DecimatorImpulse : public testing::TestWithParam<ImpulseCase> {};

TEST_P(DecimatorImpulse, ReturnsTheMatchingTap) {
  const ImpulseCase c = GetParam();
  DecimatorBank<Lanes> bank;
  Lanes impulse{};
  impulse[c.lane] = 1.0f;
  const Lanes out =
      c.as_sample_b ? bank.process(Lanes{}, impulse, H) : bank.process(impulse, Lanes{}, H);
  for (int lane = 0; lane < LANES; ++lane) EXPECT_EQ(out[lane], lane == c.lane ? c.expected : 0.0f);
  // The next pairs walk down the table two taps at a time.
  const Lanes next = bank.process(Lanes{}, Lanes{}, H);
  EXPECT_EQ(next[c.lane], c.as_sample_b ? H[2] : H[3]);
}

INSTANTIATE_TEST_SUITE_P(Fir, DecimatorImpulse,
                         testing::Values(ImpulseCase{true, 0, FIR_COEFFICIENTS[0]},
                                         ImpulseCase{false, 0, FIR_COEFFICIENTS[1]},
                                         ImpulseCase{true, 3, FIR_COEFFICIENTS[0]},
                                         ImpulseCase{false, 2, FIR_COEFFICIENTS[1]}));

TEST(Decimator, ConstantInputSettlesToOneAfter85Samples) {
  DecimatorBank<Lanes> bank;
  const Lanes one = splat<Lanes>(1.0f);
  Lanes out{};
  for (int pair = 0; pair < 43; ++pair) {
    out = bank.process(one, one, H);
    if (pair == 0) {
      EXPECT_FLOAT_EQ(out[0], H[0] + H[1]);
    }
  }
  for (int lane = 0; lane < LANES; ++lane) EXPECT_NEAR(out[lane], 1.0f, 1e-6f);
  for (int i = 0; i < 200; ++i) out = bank.process(one, one, H);  // history wraps many times
  EXPECT_NEAR(out[1], 1.0f, 1e-6f);
}

TEST(HostBand, MaskZeroLeavesInputAndStillFillsHistory) {
  HostBandBank<Lanes> bank;
  const Lanes a{1.0f, 2.0f, 3.0f, 4.0f}, b{-1.0f, -2.0f, -3.0f, -4.0f};
  Lanes io_a = a, io_b = b;
  bank.process_pair(io_a, io_b, LaneInts{}, H);
  for (int lane = 0; lane < LANES; ++lane) {
    EXPECT_EQ(io_a[lane], a[lane]);
    EXPECT_EQ(io_b[lane], b[lane]);
  }
  // The pushed pair is in the history: a later filtered call sees it.
  Lanes z_a{}, z_b{};
  bank.process_pair(z_a, z_b, splat<LaneInts>(-1), H);
  EXPECT_FLOAT_EQ(z_b[1], H[2] * b[1] + H[3] * a[1]);
  EXPECT_FLOAT_EQ(z_a[1], H[1] * b[1] + H[2] * a[1]);
}

TEST(HostBand, OnlyMaskedLanesAreFiltered) {
  HostBandBank<Lanes> bank;
  const LaneInts mask{-1, 0, -1, 0};
  Lanes io_a = splat<Lanes>(0.0f), io_b = splat<Lanes>(1.0f);
  bank.process_pair(io_a, io_b, mask, H);
  EXPECT_EQ(io_b[0], H[0]);
  EXPECT_EQ(io_a[0], 0.0f);
  EXPECT_EQ(io_b[1], 1.0f);
  EXPECT_EQ(io_b[2], H[0]);
  EXPECT_EQ(io_b[3], 1.0f);
}

TEST(HostBand, FiltersEverySampleLikeTheDecimatorDoesEverySecond) {
  HostBandBank<Lanes> band;
  DecimatorBank<Lanes> decimator;
  const LaneInts all = splat<LaneInts>(-1);
  for (int i = 0; i < 300; ++i) {
    const Lanes a = splat<Lanes>(std::sin(0.37f * static_cast<float>(2 * i)));
    const Lanes b = splat<Lanes>(std::sin(0.37f * static_cast<float>(2 * i + 1)));
    Lanes io_a = a, io_b = b;
    band.process_pair(io_a, io_b, all, H);
    EXPECT_EQ(io_b[2], decimator.process(a, b, H)[2]);
  }
}

TEST(FirLanes, ScalarFormMatchesEachLane) {
  DecimatorBank<Lanes> lanes;
  std::array<DecimatorBank<float>, LANES> scalars;
  for (int i = 0; i < 400; ++i) {
    Lanes a, b;
    for (int lane = 0; lane < LANES; ++lane) {
      a[lane] = std::cos(0.1f * static_cast<float>(i * (lane + 1)));
      b[lane] = std::sin(0.05f * static_cast<float>(i * (lane + 2)));
    }
    const Lanes out = lanes.process(a, b, H);
    for (int lane = 0; lane < LANES; ++lane) {
      EXPECT_EQ(out[lane], scalars[static_cast<size_t>(lane)].process(a[lane], b[lane], H));
    }
  }
}

TEST(FirLanes, ResetClearsOneLaneOnly) {
  DecimatorBank<Lanes> bank;
  for (int i = 0; i < 10; ++i) bank.process(splat<Lanes>(1.0f), splat<Lanes>(1.0f), H);
  bank.reset(1);
  const Lanes out = bank.process(Lanes{}, Lanes{}, H);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_NE(out[0], 0.0f);
}

}  // namespace
}  // namespace zorbel_engine
