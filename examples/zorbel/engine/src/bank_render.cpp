// PathBank audio: the 16 routines (VCO 1 waveform x select mix), one host sample of one bank or
// blocks of samples of one, two or four banks side by side, for each instruction set.
//
// Every form runs the same per-lane operations in the same order, so every form gives the same
// bits: a lane's result never depends on its neighbours or on the vector width. The wider forms
// are compiled for AVX or AVX-512F without contraction into fused multiply-adds, which would round
// differently.

// Vectors of 8 and 16 floats only travel between always-inlined functions here; the warning about
// their calling convention without AVX does not apply.
// (GCC and clang both read this pragma.)
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <array>
#include <utility>

#include "zorbel_engine/bank.hpp"

namespace zorbel_engine {

namespace {

// The lanes of n banks side by side (n = 1 keeps the bank's own lane type, also the scalar one).
template <class T, int N>
using Side = std::conditional_t<N == 1, T, typename BankLanes<N>::Type>;

// One field of every bank of a group, side by side. Built in registers: a wide load of values
// just stored in narrow pieces would wait for the stores to drain.
template <class W, int N, class T, class F>
[[gnu::always_inline]] inline W gather(F field) noexcept {
  if constexpr (N == 1) {
    return field(0);
  } else if constexpr (N == 2) {
    return __builtin_shufflevector(field(0), field(1), 0, 1, 2, 3, 4, 5, 6, 7);
  } else {
    const auto low = __builtin_shufflevector(field(0), field(1), 0, 1, 2, 3, 4, 5, 6, 7);
    const auto high = __builtin_shufflevector(field(2), field(3), 0, 1, 2, 3, 4, 5, 6, 7);
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
}

// The part of a side-by-side value that belongs to each bank.
template <class T, int N, class W>
[[gnu::always_inline]] inline std::array<T, N> split(W value) noexcept {
  if constexpr (N == 1) {
    return {value};
  } else if constexpr (N == 2) {
    return {__builtin_shufflevector(value, value, 0, 1, 2, 3),
            __builtin_shufflevector(value, value, 4, 5, 6, 7)};
  } else {
    return {__builtin_shufflevector(value, value, 0, 1, 2, 3),
            __builtin_shufflevector(value, value, 4, 5, 6, 7),
            __builtin_shufflevector(value, value, 8, 9, 10, 11),
            __builtin_shufflevector(value, value, 12, 13, 14, 15)};
  }
}

// S values of a narrow vector type P side by side in one wide value (S = 1, 2 or 4).
template <int S, class P, size_t... I>
[[gnu::always_inline]] inline auto join_two(P a, P b, std::index_sequence<I...>) noexcept {
  return __builtin_shufflevector(a, b, I...);
}

template <int S, class P>
[[gnu::always_inline]] inline auto join(const P* pieces) noexcept {
  constexpr size_t WIDTH = sizeof(P) / 4;
  if constexpr (S == 1) {
    return pieces[0];
  } else if constexpr (S == 2) {
    return join_two<2>(pieces[0], pieces[1], std::make_index_sequence<2 * WIDTH>{});
  } else {
    const auto low = join_two<2>(pieces[0], pieces[1], std::make_index_sequence<2 * WIDTH>{});
    const auto high = join_two<2>(pieces[2], pieces[3], std::make_index_sequence<2 * WIDTH>{});
    return join_two<2>(low, high, std::make_index_sequence<4 * WIDTH>{});
  }
}

// Piece s of a wide value made by join.
template <class P, size_t OFFSET, class V, size_t... I>
[[gnu::always_inline]] inline P piece_at(V v, std::index_sequence<I...>) noexcept {
  return __builtin_shufflevector(v, v, (OFFSET + I)...);
}

template <class P, int S, class V>
[[gnu::always_inline]] inline std::array<P, S> pieces(V v) noexcept {
  constexpr size_t WIDTH = sizeof(P) / 4;
  if constexpr (S == 1) {
    return {v};
  } else if constexpr (S == 2) {
    return {piece_at<P, 0>(v, std::make_index_sequence<WIDTH>{}),
            piece_at<P, WIDTH>(v, std::make_index_sequence<WIDTH>{})};
  } else {
    return {piece_at<P, 0>(v, std::make_index_sequence<WIDTH>{}),
            piece_at<P, WIDTH>(v, std::make_index_sequence<WIDTH>{}),
            piece_at<P, 2 * WIDTH>(v, std::make_index_sequence<WIDTH>{}),
            piece_at<P, 3 * WIDTH>(v, std::make_index_sequence<WIDTH>{})};
  }
}

// The FIR sums of every band-limited signal of a group of banks (up to three per bank, four
// banks) in one pass, for AVX-512F.
template <int K>
__attribute__((target("avx512f,avx512vl"))) void band_pairs_avx512(const Lanes* const* rows,
                                                                   QuadTaps h, const Lanes* new_a,
                                                                   const Lanes* new_b, Lanes* a,
                                                                   Lanes* b) noexcept {
  fir_sum_pairs_quad<K>(rows, h, new_a, new_b, a, b);
}

using BandPairs = void (*)(const Lanes* const*, QuadTaps, const Lanes*, const Lanes*, Lanes*,
                           Lanes*) noexcept;

constexpr int MAX_BAND_JOBS = 12;  // three signals of four banks
constexpr BandPairs BAND_PAIRS[MAX_BAND_JOBS + 1] = {nullptr,
                                                     &band_pairs_avx512<1>,
                                                     &band_pairs_avx512<2>,
                                                     &band_pairs_avx512<3>,
                                                     &band_pairs_avx512<4>,
                                                     &band_pairs_avx512<5>,
                                                     &band_pairs_avx512<6>,
                                                     &band_pairs_avx512<7>,
                                                     &band_pairs_avx512<8>,
                                                     &band_pairs_avx512<9>,
                                                     &band_pairs_avx512<10>,
                                                     &band_pairs_avx512<11>,
                                                     &band_pairs_avx512<12>};

// ---- a group's running state, side by side in locals while a block runs ----

// One oscillator of every bank of a group.
template <class W, int N, class T, class Bank>
[[gnu::always_inline]] inline OscState<W> load_osc(Bank* const* banks,
                                                   OscState<T> Bank::*osc) noexcept {
  using WBits = typename LaneTypes<W>::Bits;
  using Bits = typename LaneTypes<T>::Bits;
  OscState<W> s;
  s.phase = gather<WBits, N, Bits>([&](int i) { return (banks[i]->*osc).phase; });
  s.increment = gather<WBits, N, Bits>([&](int i) { return (banks[i]->*osc).increment; });
  s.increment_step =
      gather<WBits, N, Bits>([&](int i) { return (banks[i]->*osc).increment_step; });
  s.increment_f = gather<W, N, T>([&](int i) { return (banks[i]->*osc).increment_f; });
  s.increment_f_step = gather<W, N, T>([&](int i) { return (banks[i]->*osc).increment_f_step; });
  return s;
}

// The state that moves back: the phase and both increments (their steps hold until a tick).
template <int N, class W, class T, class Bank>
[[gnu::always_inline]] inline void store_osc(Bank* const* banks, OscState<T> Bank::*osc,
                                             const OscState<W>& s) noexcept {
  using Bits = typename LaneTypes<T>::Bits;
  const auto phase = split<Bits, N>(s.phase), increment = split<Bits, N>(s.increment);
  const auto increment_f = split<T, N>(s.increment_f);
  for (int i = 0; i < N; ++i) {
    (banks[i]->*osc).phase = phase[i];
    (banks[i]->*osc).increment = increment[i];
    (banks[i]->*osc).increment_f = increment_f[i];
  }
}

// One filter stage of every bank of a group.
template <class W, int N, class T, class Bank>
[[gnu::always_inline]] inline RingBank<W> load_stage(Bank* const* banks,
                                                     RingBank<T> Bank::*stage) noexcept {
  RingBank<W> s;
  s.k = gather<W, N, T>([&](int i) { return (banks[i]->*stage).k; });
  s.s1 = gather<W, N, T>([&](int i) { return (banks[i]->*stage).s1; });
  s.s2 = gather<W, N, T>([&](int i) { return (banks[i]->*stage).s2; });
  s.m1 = gather<W, N, T>([&](int i) { return (banks[i]->*stage).m1; });
  s.m2 = gather<W, N, T>([&](int i) { return (banks[i]->*stage).m2; });
  s.m3 = gather<W, N, T>([&](int i) { return (banks[i]->*stage).m3; });
  return s;
}

// The stage's memory goes back; its coefficient holds until a tick.
template <int N, class W, class T, class Bank>
[[gnu::always_inline]] inline void store_stage(Bank* const* banks, RingBank<T> Bank::*stage,
                                               const RingBank<W>& s) noexcept {
  const auto s1 = split<T, N>(s.s1), s2 = split<T, N>(s.s2), m1 = split<T, N>(s.m1),
             m2 = split<T, N>(s.m2), m3 = split<T, N>(s.m3);
  for (int i = 0; i < N; ++i) {
    RingBank<T>& to = banks[i]->*stage;
    to.s1 = s1[i];
    to.s2 = s2[i];
    to.m1 = m1[i];
    to.m2 = m2[i];
    to.m3 = m3[i];
  }
}

// One per-step ramp of every bank of a group: {current, step}.
template <class W, int N, class Bank, class Ramp>
[[gnu::always_inline]] inline std::array<W, 2> load_ramp(Bank* const* banks,
                                                         Ramp Bank::*ramp) noexcept {
  using T = decltype(Ramp::current);
  return {gather<W, N, T>([&](int i) { return (banks[i]->*ramp).current; }),
          gather<W, N, T>([&](int i) { return (banks[i]->*ramp).step; })};
}

// The ramp's position goes back; its step holds until a tick.
template <int N, class W, class Bank, class Ramp>
[[gnu::always_inline]] inline void store_ramp(Bank* const* banks, Ramp Bank::*ramp,
                                              const std::array<W, 2>& r) noexcept {
  using T = decltype(Ramp::current);
  const auto current = split<T, N>(r[0]);
  for (int i = 0; i < N; ++i) (banks[i]->*ramp).current = current[i];
}

// ---- the passes of a run ----

// Both oscillators of a group for `steps` 2x steps (an even number), advanced, their values into
// osc[0 .. steps). STEPS > 1: a group narrower than the form's registers fills them with that
// many consecutive steps (the oscillators' values depend on nothing but each lane's own phases).
// `osc` comes as the array rather than a pointer: with its bound known, the lone-bank forms
// compile a tenth to a sixth shorter.
template <OscKind K, int N, int STEPS, class W, class WBits, size_t MAX_STEPS>
[[gnu::always_inline]] inline void oscillator_pass(
    OscState<W>& vco1, OscState<W>& vco2, WBits& chorus, WBits chorus_step, W depth, int steps,
    std::array<OscOut<W>, MAX_STEPS>& osc) noexcept {
  if constexpr (STEPS > 1) {
    using V = typename BankLanes<N * STEPS>::Type;
    using VBits = typename LaneTypes<V>::Bits;
    std::array<WBits, MAX_STEPS + 4> phase1, phase2, chorus_at;
    std::array<W, MAX_STEPS + 4> increment1, increment2;
    for (int j = 0; j < steps; ++j) {
      chorus += chorus_step;
      step_phase(vco1);
      step_phase(vco2);
      phase1[j] = vco1.phase;
      phase2[j] = vco2.phase;
      chorus_at[j] = chorus;
      increment1[j] = vco1.increment_f;
      increment2[j] = vco2.increment_f;
    }
    // A last group of four that reaches past the steps computes copies, then is cut.
    for (int j = steps; j < steps + STEPS; ++j) {
      phase1[j] = phase1[steps - 1];
      phase2[j] = phase2[steps - 1];
      chorus_at[j] = chorus_at[steps - 1];
      increment1[j] = increment1[steps - 1];
      increment2[j] = increment2[steps - 1];
    }
    std::array<W, STEPS> depths;
    depths.fill(depth);
    const V wide_depth = join<STEPS>(depths.data());
    for (int j = 0; j < steps; j += STEPS) {
      const OscOut<V> values = oscillator_values<K>(
          VBits(join<STEPS>(phase1.data() + j)), V(join<STEPS>(increment1.data() + j)),
          VBits(join<STEPS>(phase2.data() + j)), V(join<STEPS>(increment2.data() + j)),
          VBits(join<STEPS>(chorus_at.data() + j)), wide_depth);
      const auto v1 = pieces<W, STEPS>(values.vco1), v2 = pieces<W, STEPS>(values.vco2),
                 shape = pieces<W, STEPS>(values.shape);
      for (int s = 0; s < STEPS && j + s < steps; ++s) osc[j + s] = {v1[s], v2[s], shape[s]};
    }
  } else {
    for (int j = 0; j < steps; ++j) {
      chorus += chorus_step;
      osc[j] = oscillator_step<K>(vco1, vco2, chorus, depth);
    }
  }
}

// All band-limiting sums of a group in one pass (the AVX-512F form). Every filter's history
// takes its pair (in_a, in_b); the filters with a job put their sums into the lanes of its mask.
template <int N, class T, class Mask, class Taps>
[[gnu::always_inline]] inline void band_limit_group(
    const std::array<HostBandBank<T>*, 3 * N>& bands, const std::array<int, 3 * N>& band_slot,
    const std::array<Mask, 3 * N>& band_mask, int band_jobs, Taps band_taps,
    std::array<T, 3 * N>& in_a, std::array<T, 3 * N>& in_b) noexcept {
  for (int slot = 0; slot < 3 * N; ++slot) {
    bands[slot]->history.push(in_a[slot]);
    bands[slot]->history.push(in_b[slot]);
  }
  std::array<const T*, 3 * N> rows;
  std::array<T, 3 * N> job_a, job_b, filtered_a, filtered_b;
  for (int j = 0; j < band_jobs; ++j) {
    rows[j] = bands[band_slot[j]]->history.newest();
    job_a[j] = in_a[band_slot[j]];
    job_b[j] = in_b[band_slot[j]];
  }
  // A lone bank's (at most three) sums are inlined: a call here would make the filter
  // stages' state, live around it, go through memory.
  const auto pairs = [&]<int JOBS>() __attribute__((always_inline)) {
    fir_sum_pairs_quad<JOBS>(rows.data(), band_taps, job_a.data(), job_b.data(),
                             filtered_a.data(), filtered_b.data());
  };
  if constexpr (N == 1) {
    if (band_jobs == 1) {
      pairs.template operator()<1>();
    } else if (band_jobs == 2) {
      pairs.template operator()<2>();
    } else if (band_jobs == 3) {
      pairs.template operator()<3>();
    }
  } else {
    BAND_PAIRS[band_jobs](rows.data(), band_taps, job_a.data(), job_b.data(), filtered_a.data(),
                          filtered_b.data());
  }
  for (int j = 0; j < band_jobs; ++j) {
    const int slot = band_slot[j];
    in_a[slot] = band_mask[j] ? filtered_a[j] : in_a[slot];
    in_b[slot] = band_mask[j] ? filtered_b[j] : in_b[slot];
  }
}

// The passes after the oscillators over the `run` frames of a run, per frame: band-limiting, the
// two filter-stage steps, decimation. Only the stages carry a dependency from step to step (their
// divisions set the pace). A lone bank interleaves them with the band-limiting of a later frame
// and the decimation of an earlier one, which wait for nothing the stages compute, so the
// processor runs those sums while the stages wait. Groups of banks keep the passes apart: their
// stages give the processor enough to do, and interleaving would make their larger state compete
// for registers with the sums. Every value is computed as in separate passes, in the same order
// on its own histories, so the bits are the same.
template <int N, class BandLimit, class Stages, class Decimate>
[[gnu::always_inline]] inline void frame_passes(int run, const BandLimit& band_limit,
                                                const Stages& stages,
                                                const Decimate& decimate) noexcept {
  if constexpr (N == 1) {
    // The stages of frame f need its band-limited values (one frame ahead); the decimation of
    // a frame waits until its stages' results are surely done (two frames behind).
    constexpr int LEAD = 1, LAG = 2;
    for (int f = 0; f < std::min(LEAD, run); ++f) band_limit(f);
    for (int f = 0; f < run; ++f) {
      if (f + LEAD < run) band_limit(f + LEAD);
      stages(f);
      if (f >= LAG) decimate(f - LAG);
    }
    for (int f = std::max(0, run - LAG); f < run; ++f) decimate(f);
  } else {
    for (int f = 0; f < run; ++f) band_limit(f);
    for (int f = 0; f < run; ++f) stages(f);
    for (int f = 0; f < run; ++f) decimate(f);
  }
}

}  // namespace

template <class T>
void BasicPathBank<T>::set_simd(Simd level) noexcept {
  simd_ = IS_SCALAR<T> ? Simd::Plain : std::min(level, simd_supported());
}

// The body of every audio routine: `frames` host samples of N banks with the same routine. The
// state moves into locals side by side, runs, and goes back; the FIR histories, noise generators
// and ramps stay with each bank.
template <class T>
template <OscKind K, MixKind M, int N, int ROWS>
[[gnu::always_inline]] inline void BasicPathBank<T>::render_block(BasicPathBank* const* banks,
                                                                  T* const* out,
                                                                  int frames) noexcept {
  using W = Side<T, N>;
  using WBits = typename LaneTypes<W>::Bits;

  OscState<W> vco1 = load_osc<W, N>(banks, &BasicPathBank::vco1_);
  OscState<W> vco2 = load_osc<W, N>(banks, &BasicPathBank::vco2_);
  WBits chorus = gather<WBits, N, Bits>([&](int i) { return banks[i]->chorus_phase_; });
  const WBits chorus_step =
      gather<WBits, N, Bits>([&](int i) { return splat<Bits>(banks[i]->chorus_increment_); });
  const W depth = gather<W, N, T>([&](int i) { return splat<T>(banks[i]->chorus_depth_); });
  RingBank<W> high = load_stage<W, N>(banks, &BasicPathBank::high_stage_);
  RingBank<W> low = load_stage<W, N>(banks, &BasicPathBank::low_stage_);
  std::array<W, 2> balance = load_ramp<W, N>(banks, &BasicPathBank::balance_);
  std::array<W, 2> high_gain = load_ramp<W, N>(banks, &BasicPathBank::high_gain_);
  std::array<W, 2> low_gain = load_ramp<W, N>(banks, &BasicPathBank::low_gain_);
  std::array<W, 2> amp = load_ramp<W, N>(banks, &BasicPathBank::amp_);

  // The coefficient tables for the FIR form (shared by all banks).
  const T* h = banks[0]->fir_;
  const auto band_taps = [&] {
    if constexpr (ROWS == 4) {
      return QuadTaps{banks[0]->fir_quad_, h};
    } else if constexpr (ROWS == 2) {
      return banks[0]->fir_wide_;
    } else {
      return h;
    }
  }();
  const auto decimator_taps = [&] {
    if constexpr (ROWS == 4) {
      return band_taps;
    } else {
      return h;
    }
  }();

  // The band-limiting filters of the group, three per bank (VCO 1, VCO 2, shape), and those whose
  // output some lane uses: the lanes' paths change only at control ticks.
  std::array<HostBandBank<T>*, 3 * N> bands;
  std::array<int, 3 * N> band_slot;
  std::array<Mask, 3 * N> band_mask;
  int band_jobs = 0;
  for (int i = 0; i < N; ++i) {
    BasicPathBank& bank = *banks[i];
    bands[3 * i] = &bank.band_vco1_;
    bands[3 * i + 1] = &bank.band_vco2_;
    bands[3 * i + 2] = &bank.band_shape_;
    const std::array<Mask, 3> masks{splat<Mask>(-1), bank.vco2_path_, bank.shape_path_};
    for (int signal = 0; signal < 3; ++signal) {
      if (!any_lane(masks[signal])) continue;
      band_slot[band_jobs] = 3 * i + signal;
      band_mask[band_jobs] = masks[signal];
      ++band_jobs;
    }
  }
  (void)bands;
  (void)band_slot;
  (void)band_mask;

  // Oscillator steps per register: a group narrower than the form's registers fills them.
  constexpr int STEPS = IS_SCALAR<T> ? 1 : (ROWS == 4 ? 4 : ROWS) / N;

  // A run goes through the oscillators for all its steps first, then through the band-limiting,
  // the filter stages and the decimation (frame_passes), rather than frame by frame: only the
  // filter stages carry a dependency from one step to the next, and the other work then runs at
  // full throughput instead of waiting behind the stages' divisions. The step arrays live in the
  // loop: declared outside it, they make the lone-bank forms a tenth to a sixth longer.
  for (int first = 0; first < frames; first += MAX_RUN) {
    const int run = std::min(frames - first, MAX_RUN);
    std::array<OscOut<W>, 2 * MAX_RUN> osc;  // the oscillators' values at each step of the run
    oscillator_pass<K, N, STEPS>(vco1, vco2, chorus, chorus_step, depth, 2 * run, osc);

    // Frame f's pair of oscillator steps through the band-limiting filters, each bank on its own
    // histories.
    const auto band_limit = [&](int f) __attribute__((always_inline)) {
      OscOut<W>& osc_a = osc[2 * f];
      OscOut<W>& osc_b = osc[2 * f + 1];
      auto v1a = split<T, N>(osc_a.vco1), v1b = split<T, N>(osc_b.vco1);
      auto v2a = split<T, N>(osc_a.vco2), v2b = split<T, N>(osc_b.vco2);
      auto sha = split<T, N>(osc_a.shape), shb = split<T, N>(osc_b.shape);
      if constexpr (ROWS == 4) {
        std::array<T, 3 * N> in_a, in_b;
        for (int i = 0; i < N; ++i) {
          in_a[3 * i] = v1a[i];
          in_a[3 * i + 1] = v2a[i];
          in_a[3 * i + 2] = sha[i];
          in_b[3 * i] = v1b[i];
          in_b[3 * i + 1] = v2b[i];
          in_b[3 * i + 2] = shb[i];
        }
        band_limit_group<N>(bands, band_slot, band_mask, band_jobs, band_taps, in_a, in_b);
        for (int i = 0; i < N; ++i) {
          v1a[i] = in_a[3 * i];
          v2a[i] = in_a[3 * i + 1];
          sha[i] = in_a[3 * i + 2];
          v1b[i] = in_b[3 * i];
          v2b[i] = in_b[3 * i + 1];
          shb[i] = in_b[3 * i + 2];
        }
      } else {
        for (int i = 0; i < N; ++i) {
          BasicPathBank& bank = *banks[i];
          bank.band_vco1_.template process_pair<ROWS>(v1a[i], v1b[i], splat<Mask>(-1), band_taps);
          bank.band_vco2_.template process_pair<ROWS>(v2a[i], v2b[i], bank.vco2_path_, band_taps);
          bank.band_shape_.template process_pair<ROWS>(sha[i], shb[i], bank.shape_path_, band_taps);
        }
      }
      osc_a.vco1 = gather<W, N, T>([&](int i) { return v1a[i]; });
      osc_b.vco1 = gather<W, N, T>([&](int i) { return v1b[i]; });
      osc_a.vco2 = gather<W, N, T>([&](int i) { return v2a[i]; });
      osc_b.vco2 = gather<W, N, T>([&](int i) { return v2b[i]; });
      osc_a.shape = gather<W, N, T>([&](int i) { return sha[i]; });
      osc_b.shape = gather<W, N, T>([&](int i) { return shb[i]; });
    };

    std::array<W, 2 * MAX_RUN> s;  // the filter stages' output at each step
    // Frame f's two steps through the balance mixer, the high- and low-pass stages and the
    // amplifier.
    const auto stages = [&](int f) __attribute__((always_inline)) {
      for (int j = 2 * f; j < 2 * f + 2; ++j) {
        std::array<NoiseOut<T>, N> noises;
        for (int i = 0; i < N; ++i) noises[i] = banks[i]->noise_.step();
        for (std::array<W, 2>* ramp : {&balance, &high_gain, &low_gain, &amp}) {
          (*ramp)[0] += (*ramp)[1];
        }
        const W a = balance[0];
        const W v1 = osc[j].vco1;
        W effect;
        if constexpr (M == MixKind::Duet) {
          effect = osc[j].vco2;
        } else if constexpr (M == MixKind::Ring) {
          effect = osc[j].shape * v1;
        } else if constexpr (M == MixKind::Pitched) {
          effect = osc[j].shape * gather<W, N, T>([&](int i) { return noises[i].slow; });
        } else {
          effect = gather<W, N, T>([&](int i) { return noises[i].white; });
        }
        const W x = a * effect + (1.0f - a) * v1;
        const W y = high_pass_step(high, x, high_gain[0]);
        const W z = low_pass_step(low, y, low_gain[0]);
        s[j] = amp[0] * z;
      }
    };

    // Frame f's two steps down to the host rate, into each bank's output.
    const auto decimate = [&](int f) __attribute__((always_inline)) {
      const auto sa = split<T, N>(s[2 * f]), sb = split<T, N>(s[2 * f + 1]);
      if constexpr (ROWS == 4) {
        std::array<const T*, N> rows;
        std::array<T, N> decimated;
        for (int i = 0; i < N; ++i) {
          banks[i]->decimator_.history.push(sa[i]);
          banks[i]->decimator_.history.push(sb[i]);
          rows[i] = banks[i]->decimator_.history.newest();
        }
        fir_sums_quad<N>(rows.data(), decimator_taps, sa.data(), sb.data(), decimated.data());
        for (int i = 0; i < N; ++i) out[i][first + f] = decimated[i];
      } else {
        for (int i = 0; i < N; ++i) {
          out[i][first + f] =
              banks[i]->decimator_.template process<ROWS>(sa[i], sb[i], decimator_taps);
        }
      }
    };

    frame_passes<N>(run, band_limit, stages, decimate);
  }

  store_osc<N>(banks, &BasicPathBank::vco1_, vco1);
  store_osc<N>(banks, &BasicPathBank::vco2_, vco2);
  const auto chorus_parts = split<Bits, N>(chorus);
  for (int i = 0; i < N; ++i) banks[i]->chorus_phase_ = chorus_parts[i];
  store_stage<N>(banks, &BasicPathBank::high_stage_, high);
  store_stage<N>(banks, &BasicPathBank::low_stage_, low);
  store_ramp<N>(banks, &BasicPathBank::balance_, balance);
  store_ramp<N>(banks, &BasicPathBank::high_gain_, high_gain);
  store_ramp<N>(banks, &BasicPathBank::low_gain_, low_gain);
  store_ramp<N>(banks, &BasicPathBank::amp_, amp);
}

// One sample of one bank: a block of one.
template <class T>
T BasicPathBank<T>::render() noexcept {
  T sample;
  BasicPathBank* self = this;
  T* out = &sample;
  render_banks(&self, &out, 1, 1);
  return sample;
}

template <class T>
template <OscKind K, MixKind M, int N>
[[gnu::noinline]] void BasicPathBank<T>::block_plain(BasicPathBank* const* banks, T* const* out,
                                                     int frames) noexcept {
  render_block<K, M, N, 1>(banks, out, frames);
}

template <class T>
template <OscKind K, MixKind M, int N>
[[gnu::noinline]] __attribute__((target("avx"))) void BasicPathBank<T>::block_avx(
    BasicPathBank* const* banks, T* const* out, int frames) noexcept {
  render_block<K, M, N, 2>(banks, out, frames);
}

// AVX-512F brings fused multiply-adds with it; the engine is compiled with contraction off
// (-ffp-contract=off), so products still round first. VL gives the one-bank filter stages, which
// work on four lanes, all 32 registers instead of 16.
template <class T>
template <OscKind K, MixKind M, int N>
__attribute__((target("avx512f,avx512vl"))) void BasicPathBank<T>::block_avx512(
    BasicPathBank* const* banks, T* const* out, int frames) noexcept {
  render_block<K, M, N, 4>(banks, out, frames);
}

// The block routines of one instruction set for groups of N banks, by routine kind.
#define ZORBEL_BLOCK_TABLE(FORM, N)                                                                \
  {                                                                                                \
    &FORM<OscKind::Triangle, MixKind::Duet, N>, &FORM<OscKind::Triangle, MixKind::Ring, N>,        \
        &FORM<OscKind::Triangle, MixKind::Pitched, N>,                                             \
        &FORM<OscKind::Triangle, MixKind::White, N>, &FORM<OscKind::Square, MixKind::Duet, N>,     \
        &FORM<OscKind::Square, MixKind::Ring, N>, &FORM<OscKind::Square, MixKind::Pitched, N>,     \
        &FORM<OscKind::Square, MixKind::White, N>, &FORM<OscKind::Sawtooth, MixKind::Duet, N>,     \
        &FORM<OscKind::Sawtooth, MixKind::Ring, N>, &FORM<OscKind::Sawtooth, MixKind::Pitched, N>, \
        &FORM<OscKind::Sawtooth, MixKind::White, N>, &FORM<OscKind::Pulse, MixKind::Duet, N>,      \
        &FORM<OscKind::Pulse, MixKind::Ring, N>, &FORM<OscKind::Pulse, MixKind::Pitched, N>,       \
        &FORM<OscKind::Pulse, MixKind::White, N>                                                   \
  }

// Group sizes per instruction set: one bank for plain SSE2 (whose 16 registers cannot hold two
// banks' state: wider groups run slower there); one or two with AVX; up to four with AVX-512F,
// where 16 lanes fill one register.
template <class T>
typename BasicPathBank<T>::BlockRoutine BasicPathBank<T>::block_routine_for(int kind, int n,
                                                                            Simd level) noexcept {
  if constexpr (IS_SCALAR<T>) {
    static constexpr BlockRoutine SINGLE[16] = ZORBEL_BLOCK_TABLE(block_plain, 1);
    (void)n;
    (void)level;
    return SINGLE[kind];
  } else {
    static constexpr BlockRoutine PLAIN[16] = ZORBEL_BLOCK_TABLE(block_plain, 1);
    static constexpr BlockRoutine AVX[2][16] = {ZORBEL_BLOCK_TABLE(block_avx, 1),
                                                ZORBEL_BLOCK_TABLE(block_avx, 2)};
    static constexpr BlockRoutine AVX512[3][16] = {ZORBEL_BLOCK_TABLE(block_avx512, 1),
                                                   ZORBEL_BLOCK_TABLE(block_avx512, 2),
                                                   ZORBEL_BLOCK_TABLE(block_avx512, 4)};
    const int size = n >= 4 ? 2 : n >= 2 ? 1 : 0;
    switch (level) {
      case Simd::Avx512:
        return AVX512[size][kind];
      case Simd::Avx:
        return AVX[std::min(size, 1)][kind];
      default:
        return PLAIN[kind];
    }
  }
}

#undef ZORBEL_BLOCK_TABLE

template <class T>
int BasicPathBank<T>::group_limit(Simd level) noexcept {
  return IS_SCALAR<T> || level == Simd::Plain ? 1 : level == Simd::Avx512 ? 4 : 2;
}

template <class T>
void BasicPathBank<T>::render_banks(BasicPathBank* const* banks, T* const* out, int count,
                                    int frames) noexcept {
  for (int base = 0; base < count; base += MAX_BANKS) {
    const int window = std::min(count - base, MAX_BANKS);
    std::array<bool, MAX_BANKS> done{};
    for (int first = 0; first < window; ++first) {
      if (done[first]) continue;
      // The banks from here on with the same routine, as many as the widest form takes.
      const int kind = banks[base + first]->kind_;
      Simd level = banks[base + first]->simd_;
      std::array<BasicPathBank*, 4> group{};
      std::array<T*, 4> group_out{};
      int n = 0;
      for (int i = first; i < window && n < group_limit(level); ++i) {
        BasicPathBank* bank = banks[base + i];
        if (done[i] || bank->kind_ != kind) continue;
        done[i] = true;
        level = std::min(level, bank->simd_);
        group[n] = bank;
        group_out[n] = out[base + i];
        ++n;
      }
      // What the group's instruction set cannot take at once (three banks, or a bank limited to
      // a narrower form) runs in smaller groups.
      for (int start = 0; start < n;) {
        const int left = std::min(n - start, group_limit(level));
        const int size = left >= 4 ? 4 : left >= 2 ? 2 : 1;
        block_routine_for(kind, size, level)(group.data() + start, group_out.data() + start,
                                             frames);
        start += size;
      }
    }
  }
}

#define ZORBEL_MEMBERS(T)                                                                     \
  template T BasicPathBank<T>::render() noexcept;                                             \
  template void BasicPathBank<T>::set_simd(Simd) noexcept;                                    \
  template int BasicPathBank<T>::group_limit(Simd) noexcept;                                  \
  template BasicPathBank<T>::BlockRoutine BasicPathBank<T>::block_routine_for(int, int,       \
                                                                              Simd) noexcept; \
  template void BasicPathBank<T>::render_banks(BasicPathBank* const*, T* const*, int, int) noexcept;
ZORBEL_MEMBERS(Lanes)
ZORBEL_MEMBERS(float)
#undef ZORBEL_MEMBERS

}  // namespace zorbel_engine
