// The binding of every faceplate control, in control order.
#include "zorbel/bindings.hpp"

#include <numeric>

#include "weftline_model/command_binding.hpp"
#include "weftline_model/synced_knob.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"

namespace zorbel {
namespace {

using namespace weftline_model;
using Bindings = std::vector<std::unique_ptr<Binding>>;

// The effects chain's decaying level: what the level command matches.
constexpr unsigned FX_LEVEL_METER_SLOT = 1;
// Handed to LevelCommand with the meter slot and the gain row. As a linear factor, -3 dB is
// 10^(-3/20), about 0.708.
constexpr float HEADROOM_TARGET_DB = -3.0f;

// B has to be named at the call, since only the constructor arguments are deduced. They are
// forwarded, so a temporary such as the vector from matrix_rows() can be moved into the binding
// instead of copied. Each call appends one entry, which makes the order of calls the order of
// controls.
template <class B, class... Args>
void add(Bindings& out, Args&&... args) {
  out.push_back(std::make_unique<B>(std::forward<Args>(args)...));
}

// Both ends are included, hence the + 1: a range from 10 to 12 would give three rows, 10, 11 and
// 12. This relies on the matrix rows being consecutive and on MOD_FIRST not lying after MOD_LAST.
std::vector<uint32_t> matrix_rows() {
  std::vector<uint32_t> rows(row::MOD_LAST - row::MOD_FIRST + 1);
  std::iota(rows.begin(), rows.end(), row::MOD_FIRST);
  return rows;
}

// Builds either half of the cutoff pair by swapping which row is its own and which is the partner.
// The side must be passed on as well, because with Stop on the high-pass pushes a partner that is
// below it, while the low-pass pushes one that is above it. Each fader owns a separate coupling,
// so the distance recorded at the start of one drag is not shared with the other.
std::unique_ptr<Binding> cutoff_fader(bool high_pass_side) {
  const uint32_t own = high_pass_side ? row::HIGH_PASS : row::LOW_PASS;
  const uint32_t partner = high_pass_side ? row::LOW_PASS : row::HIGH_PASS;
  return std::make_unique<ParamFader>(
      own, std::make_unique<CutoffCoupling>(own, partner, high_pass_side));
}

}  // namespace

// 1/1, 1/1., 1/1T, 1/2, ... 1/32T: straight, dotted (x1.5) and triplet (x2/3) of each note.
const std::vector<float> DELAY_DIVISION_BEATS = {
    4.0f, 6.0f,  8.0f / 3.0f, 2.0f,  3.0f,   4.0f / 3.0f, 1.0f,   1.5f,    2.0f / 3.0f,
    0.5f, 0.75f, 1.0f / 3.0f, 0.25f, 0.375f, 1.0f / 6.0f, 0.125f, 0.1875f, 1.0f / 12.0f};

// A binding belongs to a control only through its position in the returned vector. Adding,
// removing or moving a line shifts every later binding onto another control, so the order here and
// the numbers in the remarks must change together with the control table.
Bindings controls() {
  Bindings b;
  b.reserve(CONTROL_COUNT);
  add<ParamSelector>(b, row::SCALE);                              // 0 selector.scale
  add<ParamSelector>(b, row::WAVE);                               // 1 selector.wave
  add<ParamSelector>(b, row::SELECT);                             // 2 selector.select
  add<ParamFader>(b, row::BALANCE);                               // 3 fader.balance
  add<Described<ParamFader>>(b, vco2_text, row::VCO2);            // 4 fader.vco2
  b.push_back(cutoff_fader(true));                                // 5 fader.high_pass
  b.push_back(cutoff_fader(false));                               // 6 fader.low_pass
  add<ParamFader>(b, row::ATTACK);                                // 7 fader.attack
  add<ParamFader>(b, row::DECAY);                                 // 8 fader.decay
  add<ParamFader>(b, row::VIBRATO_SPEED);                         // 9 fader.vibrato_speed
  add<ParamFader>(b, row::VIBRATO_DEPTH);                         // 10 fader.vibrato_depth
  add<Described<ParamFader>>(b, repeat_text, row::REPEAT_SPEED);  // 11 fader.repeat_speed
  add<ParamFader>(b, row::GLIDE_TIME);                            // 12 fader.glide_time
  // The ten rows take positions 13 to 22 in the order listed, so this list is as order-sensitive
  // as the separate calls around it.
  for (uint32_t r :
       {row::EFFECT, row::STOP, row::SUSTAIN, row::LONG, row::VIBRATO, row::DELAY_VIBRATO,
        row::CUTOFF_VIBRATO, row::REPEAT, row::PORTAMENTO, row::BENDER}) {
    add<ParamToggle>(b, r);  // 13-22 toggles
  }
  add<ParamKnob>(b, row::FINE);                              // 23 knob.fine
  add<ParamKnob>(b, row::RESO);                              // 24 knob.reso
  add<ParamKnob>(b, row::ENV);                               // 25 knob.env
  add<ParamToggle>(b, row::SYNC);                            // 26 button.sync
  add<Described<ParamSelector>>(b, width_text, row::WIDTH);  // 27 selector.width
  add<ParamSelector>(b, row::DIST);                          // 28 selector.dist
  add<ParamToggle>(b, row::MODE);                            // 29 toggle.mode
  add<ParamToggle>(b, row::LEGATO);                          // 30 toggle.legato
  add<ParamKnob>(b, row::DETUNE);                            // 31 knob.detune
  add<ParamKnob>(b, row::SPREAD);                            // 32 knob.spread
  add<ParamKnob>(b, row::PHASE);                             // 33 knob.phase
  // The predicate ignores the rows it is offered and asks the model instead: the button counts as
  // on once at least one matrix slot is active. The rows go to the binding as a separate argument.
  add<Described<PanelButton>>(                               // 34 button.matrix
      b, matrix_text,
      [](const Model& model, std::span<const uint32_t>) { return active_matrix_slots(model) > 0; },
      matrix_rows());
  add<PresetCommand>(b, PresetCommandKind::Random);                   // 35 action.rand
  add<PresetCommand>(b, PresetCommandKind::Init);                     // 36 action.reset
  add<ParamKnob>(b, row::GAIN);                                       // 37 knob.gain
  add<ParamToggle>(b, row::LIMIT);                                    // 38 toggle.limit
  add<LevelCommand>(b, std::nullopt, FX_LEVEL_METER_SLOT, row::GAIN,  // 39 action.headroom
                    HEADROOM_TARGET_DB);
  // A meter edits no parameter, but it still needs an entry: without this placeholder, every
  // binding after it would move down by one.
  add<Unbound>(b);                        // 40 meter.level
  add<ParamSelector>(b, row::TUNING);     // 41 toggle.tuning
  add<ParamToggle>(b, row::FIX);          // 42 toggle.fix
  add<ParamKnob>(b, row::TRIM);           // 43 knob.trim
  add<Unbound>(b);                        // 44 meter.fx_in
  // Each effect's tab is given the same on/off row as the toggle on its page: CHORUS_ON serves
  // both 45 and 48.
  add<TabButton>(b, row::CHORUS_ON);      // 45 tab.fx_0
  add<TabButton>(b, row::DELAY_ON);       // 46 tab.fx_1
  add<TabButton>(b, row::REVERB_ON);      // 47 tab.fx_2
  add<ParamToggle>(b, row::CHORUS_ON);    // 48 toggle.chorus_on
  add<ParamToggle>(b, row::CHORUS_MODE);  // 49 toggle.chorus_mode
  for (uint32_t r : {row::CHORUS_RATE, row::CHORUS_DEPTH, row::CHORUS_DRIFT, row::CHORUS_HISS,
                     row::CHORUS_RIPPLE, row::CHORUS_MIX}) {
    add<ParamKnob>(b, r);  // 50-55 chorus knobs
  }
  add<ParamToggle>(b, row::DELAY_ON);                       // 56 toggle.delay_on
  add<ParamToggle>(b, row::DELAY_SYNC);                     // 57 toggle.delay_sync
  // The knob gets two value rows, free time and division, plus the switch row that selects between
  // them. The beat table runs in threes: entry 6 is 1.0 beat (1/4), entry 7 its dotted form at 1.5
  // and entry 8 its triplet at 2/3.
  add<SyncedKnob>(b, row::DELAY_TIME, row::DELAY_DIVISION,  // 58 knob.delay_time
                  row::DELAY_SYNC, DELAY_DIVISION_BEATS);
  add<ParamToggle>(b, row::DELAY_PING_PONG);  // 59 toggle.delay_ping_pong
  add<ParamKnob>(b, row::DELAY_FEEDBACK);     // 60 knob.delay_feedback
  add<ParamKnob>(b, row::DELAY_COLOUR);       // 61 knob.delay_colour
  add<ParamKnob>(b, row::DELAY_MIX);          // 62 knob.delay_mix
  add<ParamToggle>(b, row::REVERB_ON);        // 63 toggle.reverb_on
  for (uint32_t r : {row::REVERB_SIZE, row::REVERB_DECAY, row::REVERB_DAMP, row::REVERB_LOW_CUT,
                     row::REVERB_MIX}) {
    add<ParamKnob>(b, r);  // 64-68 reverb knobs
  }
  // The scope takes no edits either and holds its position in the same way as the two meters.
  add<Unbound>(b);                                   // 69 scope.output
  add<PresetButton>(b);                              // 70 preset.program
  add<PresetCommand>(b, PresetCommandKind::Save);    // 71 action.save
  add<PresetCommand>(b, PresetCommandKind::SaveAs);  // 72 action.saveas
  return b;
}

}  // namespace zorbel
