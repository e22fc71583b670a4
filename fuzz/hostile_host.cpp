// A hostile host: drives a plug-in with random but well-formed calls (odd block sizes, notes on
// every channel, velocity 0, missing note ids, out-of-range values, odd tempi, state round trips,
// reactivation at other rates) and checks every output sample: finite and bounded. A finding is
// written as a call record (weftline_host/call_record.hpp) that a test can replay.
//
//   hostile_host [--plugin PATH] [--seconds S] [--seed N] [--out FILE]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "weftline_host/call_record.hpp"
#include "weftline_host/plugin.hpp"

namespace {

using weftline_host::AnyEvent;
using weftline_host::RecordedCall;
using Kind = RecordedCall::Kind;

// Sixteen loud resonant voices with the limiter off and the gain at its top reach about 16; a
// runaway passes this within a block.
constexpr float BOUND = 256.0f;
constexpr double RATES[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
// Zero, negative, huge, infinite and NaN tempi sit beside ordinary ones, so code that divides by
// the tempo or derives a length from it meets its edge cases.
constexpr double TEMPI[] = {0.0, 1.0, 60.0, 120.0, 174.0, 999.0, 1e9,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), -120.0};

struct Param {
  clap_id id;
  double min, max;
};

class Hostile {
 public:
  Hostile(uint64_t seed, std::vector<Param> params) : rng_(seed), params_(std::move(params)) {}

  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  // Returns 0 to n - 1, because the distribution includes both of its bounds: below(5) gives 0 to
  // 4. n must be at least 1.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(double p) { return uniform(0.0, 1.0) < p; }

  // min_frames is 1 to 64 and max_frames lies 0 to 4095 above it, so the two never cross; the
  // largest pair is 64 and 64 + 4095 = 4159. The maximum is kept in max_frames_ because process()
  // draws its block lengths from it, so an activation has to be drawn before the blocks that run
  // under it.
  RecordedCall activate() {
    RecordedCall call;
    call.kind = Kind::Activate;
    call.rate = RATES[below(std::size(RATES))];
    call.min_frames = 1 + static_cast<uint32_t>(below(64));
    call.max_frames = call.min_frames + static_cast<uint32_t>(below(4096));
    max_frames_ = call.max_frames;
    return call;
  }

  RecordedCall process() {
    RecordedCall call;
    call.kind = Kind::Process;
    call.steady_time = steady_;
    call.frames = chance(0.1) ? 1 + below(4) : 1 + static_cast<uint32_t>(below(int(max_frames_)));
    // Advanced after the call took its copy, so steady_time names the first frame of the block.
    // Nothing sets it back, and it keeps counting through resets and reactivations.
    steady_ += call.frames;
    if (chance(0.5)) {
      clap_event_transport_t t{};
      t.header = {sizeof t, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
      // One transport in five leaves the flag out while the tempo field is still filled, which
      // shows whether the plug-in reads a tempo that was not declared valid.
      t.flags = chance(0.8) ? uint32_t{CLAP_TRANSPORT_HAS_TEMPO} : 0u;
      t.tempo = TEMPI[below(std::size(TEMPI))];
      t.tsig_num = 4;
      t.tsig_denom = 4;
      call.transport = t;
    }
    // Half of the blocks carry no events. The others draw 0 to 5, or 0 to 39 one time in ten, to
    // crowd many events into one block.
    const int count = chance(0.5) ? 0 : below(chance(0.1) ? 40 : 6);
    std::vector<uint32_t> times;
    for (int i = 0; i < count; ++i) times.push_back(static_cast<uint32_t>(below(int(call.frames))));
    // CLAP wants the events of a block in time order, so the times are drawn and sorted before any
    // event is built. Equal times stay in, which gives several events on one frame.
    std::sort(times.begin(), times.end());
    for (uint32_t time : times) call.events.push_back(event(time));
    return call;
  }

  RecordedCall flush() {
    RecordedCall call;
    call.kind = Kind::Flush;
    // Draws 0 to 3 events. A flush has no block to place them in, so all of them get time 0.
    for (int i = below(4); i > 0; --i) call.events.push_back(param_event(0));
    return call;
  }

 private:
  AnyEvent event(uint32_t time) {
    // The cases set the weights out of ten: four note ons, two note offs, one choke, one MIDI
    // message and two parameter changes. Ons outnumber offs so that voices pile up.
    switch (below(10)) {
      case 0:
      case 1:
      case 2:
      case 3: return note_event(time, CLAP_EVENT_NOTE_ON);
      case 4:
      case 5: return note_event(time, CLAP_EVENT_NOTE_OFF);
      case 6: return note_event(time, CLAP_EVENT_NOTE_CHOKE);
      case 7: return midi_event(time);
      default: return param_event(time);
    }
  }

  AnyEvent note_event(uint32_t time, uint16_t type) {
    clap_event_note_t e{};
    e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    // In CLAP -1 means that no note id is given. The other ids come from about a million values
    // and are not remembered, so an off or choke with an id rarely matches an earlier note on.
    e.note_id = chance(0.5) ? -1 : below(1 << 20);
    e.port_index = static_cast<int16_t>(chance(0.9) ? 0 : below(3) - 1);
    // Gives -1 to 15: the wildcard and the sixteen MIDI channels.
    e.channel = static_cast<int16_t>(below(17) - 1);
    // Mostly keys 24 to 107. The rare branch spans -1 to 128, one step beyond each end of the MIDI
    // range 0 to 127.
    e.key = static_cast<int16_t>(chance(0.95) ? 24 + below(84) : below(130) - 1);
    // One velocity in five is exactly zero. Of the remaining ones, one in twenty may fall outside
    // 0 to 1, anywhere from -1 to 2.
    e.velocity = chance(0.2) ? 0.0 : chance(0.05) ? uniform(-1.0, 2.0) : uniform(0.0, 1.0);
    AnyEvent any;
    std::memcpy(any.bytes, &e, sizeof e);
    return any;
  }

  AnyEvent midi_event(uint32_t time) {
    clap_event_midi_t e{};
    e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0};
    e.port_index = 0;
    // Gives status bytes 0x80 to 0xEF, the channel messages on every channel; system messages from
    // 0xF0 up are left out. The data bytes stay below 128, as MIDI requires.
    e.data[0] = static_cast<uint8_t>(0x80 + below(0x70));
    e.data[1] = static_cast<uint8_t>(below(128));
    e.data[2] = static_cast<uint8_t>(below(128));
    AnyEvent any;
    std::memcpy(any.bytes, &e, sizeof e);
    return any;
  }

  AnyEvent param_event(uint32_t time) {
    const Param& p = params_[below(static_cast<int>(params_.size()))];
    const double span = p.max - p.min;
    double value = uniform(p.min, p.max);
    // This and the next two lines each may replace the value drawn before, so the last one that
    // hits wins. For a range of 0 to 1 the span is 1: first a value inside it, then an exact end,
    // then anything from -10 to 11, and last infinity or -1e300.
    if (chance(0.15)) value = chance(0.5) ? p.min : p.max;
    if (chance(0.05)) value = uniform(p.min - 10 * span, p.max + 10 * span);
    if (chance(0.01)) value = chance(0.5) ? std::numeric_limits<double>::infinity() : -1e300;
    clap_event_param_value_t e{};
    e.header = {sizeof e, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = p.id;
    // With note id, port, channel and key all at -1 the change addresses the parameter as a whole
    // and no single voice.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    AnyEvent any;
    std::memcpy(any.bytes, &e, sizeof e);
    return any;
  }

  std::mt19937_64 rng_;
  std::vector<Param> params_;
  int64_t steady_ = 0;
  uint32_t max_frames_ = 512;
};

// Exit code 2 marks a run that could not be set up, apart from 1 for a finding and 0 for a run
// without one.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "hostile_host: %s\n", message.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string plugin_path = POLYZORBEL_CLAP;
  double seconds = 60.0;
  uint64_t seed = std::random_device{}();
  std::string out_path = "hostile-finding.rec";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--plugin") plugin_path = argv[i + 1];
    else if (flag == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (flag == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--out") out_path = argv[i + 1];
    else fail("unknown option " + flag);
  }
  auto opened = weftline_host::Library::open(plugin_path);
  if (!opened) fail(opened.error());
  auto& library = **opened;

  const auto started = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  uint64_t instances = 0, processes = 0, frames = 0;
  // The time is checked only between instances, so the last one still runs all its steps and the
  // run may end somewhat late.
  while (elapsed() < seconds) {
    // Declared before the plug-in so that it is destroyed after it.
    weftline_host::Host host;
    auto created = weftline_host::Plugin::create(library, host);
    if (!created) fail(created.error());
    auto& plugin = **created;
    if (!plugin.init()) fail("init failed");
    std::vector<Param> params;
    for (uint32_t i = 0; i < plugin.param_count(); ++i) {
      if (const auto info = plugin.param_info(i)) params.push_back({info->id, info->min_value, info->max_value});
    }
    // Each instance gets its own seed, counted up from the first, so one of them can be repeated
    // without running those before it.
    Hostile hostile(seed + instances, params);
    ++instances;

    std::vector<RecordedCall> calls;
    std::string finding;
    std::vector<uint8_t> saved;
    const auto run = [&](RecordedCall call) {
      // Recorded before it runs, so the record of a finding ends with the call that caused it.
      calls.push_back(call);
      weftline_host::replay(plugin, {call},
                            [&](const RecordedCall& c, const weftline_host::AudioOut& out) {
                              ++processes;
                              frames += c.frames;
                              for (const auto& channel : out.data) {
                                for (uint32_t i = 0; i < c.frames && finding.empty(); ++i) {
                                  // The finiteness test is needed beside the bound, because a NaN
                                  // compares false with everything and would pass the second test.
                                  if (!std::isfinite(channel[i]) || std::fabs(channel[i]) > BOUND) {
                                    finding = "sample " + std::to_string(channel[i]) + " at frame " +
                                              std::to_string(i);
                                  }
                                }
                              }
                            });
    };
    run(hostile.activate());
    for (int step = 0; step < 4000 && finding.empty(); ++step) {
      const int what = hostile.below(100);
      // The chain splits 0 to 99 into weights: 85 process, 4 flush, 2 values, 3 save, 2 load, 1
      // reset, 1 reactivation and 2 start or stop. Until a state has been saved, the two load
      // numbers fall through to reset.
      if (what < 85) {
        run(hostile.process());
      } else if (what < 89) {
        run(hostile.flush());
      } else if (what < 91) {
        RecordedCall values;
        values.kind = Kind::Values;
        run(values);
      } else if (what < 94) {
        // Saving bypasses run() because the bytes are needed here for later loads. The call is
        // therefore added to the record by hand, which keeps its place in the sequence.
        if (const auto bytes = plugin.save_state()) saved = *bytes;
        RecordedCall save;
        save.kind = Kind::Save;
        calls.push_back(save);
      } else if (what < 96 && !saved.empty()) {
        RecordedCall load;
        load.kind = Kind::Load;
        load.bytes = saved;
        load.fail_at = hostile.chance(0.2) ? hostile.below(static_cast<int>(saved.size())) : -1;
        run(load);
      } else if (what < 97) {
        RecordedCall reset;
        reset.kind = Kind::Reset;
        run(reset);
      } else if (what < 98) {
        RecordedCall stop;
        stop.kind = Kind::Deactivate;
        run(stop);
        // Reactivation draws a new rate and new block limits, and later blocks follow the new
        // maximum.
        run(hostile.activate());
      } else {
        RecordedCall start;
        start.kind = hostile.chance(0.5) ? Kind::Start : Kind::Stop;
        run(start);
      }
    }
    if (!finding.empty()) {
      std::ofstream out(out_path);
      for (const RecordedCall& call : calls) out << weftline_host::format_call(call) << "\n";
      // instances was already counted up, hence the - 1: with seed 7 a finding in the third
      // instance prints 7 + 3 - 1 = 9, and --seed 9 starts with that same generator.
      std::fprintf(stderr, "hostile_host: %s after %zu calls (seed %llu); calls in %s\n",
                   finding.c_str(), calls.size(),
                   static_cast<unsigned long long>(seed + instances - 1), out_path.c_str());
      return 1;
    }
  }
  std::printf("hostile_host: %llu instances, %llu process calls, %.0f s of audio, no finding (seed %llu)\n",
              static_cast<unsigned long long>(instances), static_cast<unsigned long long>(processes),
              static_cast<double>(frames) / 48000.0, static_cast<unsigned long long>(seed));
  return 0;
}
