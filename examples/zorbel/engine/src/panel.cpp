// Parameter rows 0..27 into the engine's panel copy.
#include "zorbel_engine/panel.hpp"

namespace zorbel_engine {

// Writes a parameter row into its PanelParams field and gives indexed access to the fields a note
// may modulate. PolyEngine::set_row() tries apply_panel() first and passes on the rows it
// declines. NoteControl::modulated_panel() uses voice_mod_field() to add amounts to one voice's
// panel. The asserts tie each choice count to the last enumerator, because the casts below turn
// choice entries straight into enum values.
static_assert(static_cast<int>(Wave::ChorusII) + 1 == WAVE_COUNT);
static_assert(static_cast<int>(Select::WhiteNoise) + 1 == SELECT_COUNT);
static_assert(static_cast<int>(Tuning::Equal) + 1 == TUNING_COUNT);

bool apply_panel(PanelParams& p, uint32_t index, float value) noexcept {
  // Continuous values are only widened, not clamped; PolyEngine::set_param() has dropped
  // non-finite ones by then.
  const double v = value;
  switch (index) {
    case row::SCALE: p.path.scale = choice_entry(index, value); return true;
    case row::WAVE: p.path.wave = static_cast<Wave>(choice_entry(index, value)); return true;
    case row::SELECT: p.path.select = static_cast<Select>(choice_entry(index, value)); return true;
    case row::BALANCE: p.path.balance = v; return true;
    case row::VCO2: p.path.vco2_interval = v; return true;
    case row::EFFECT: p.path.effect = toggle_on(value); return true;
    case row::FINE: p.path.fine = v; return true;
    case row::TUNING: p.path.tuning = static_cast<Tuning>(choice_entry(index, value)); return true;
    case row::HIGH_PASS: p.path.high_pass = v; return true;
    case row::LOW_PASS: p.path.low_pass = v; return true;
    case row::STOP: p.path.stop = toggle_on(value); return true;
    case row::RESO: p.path.reso = v; return true;
    case row::ENV: p.path.env = v; return true;
    case row::ATTACK: p.attack = v; return true;
    case row::DECAY: p.decay = v; return true;
    case row::SUSTAIN: p.sustain = toggle_on(value); return true;
    case row::LONG: p.long_times = toggle_on(value); return true;
    case row::VIBRATO_SPEED: p.vibrato_speed = v; return true;
    case row::VIBRATO_DEPTH: p.vibrato_depth = v; return true;
    case row::VIBRATO: p.vibrato = toggle_on(value); return true;
    case row::DELAY_VIBRATO: p.delay_vibrato = toggle_on(value); return true;
    case row::CUTOFF_VIBRATO: p.cutoff_vibrato = toggle_on(value); return true;
    case row::REPEAT_SPEED: p.repeat_speed = v; return true;
    case row::REPEAT: p.repeat_on = toggle_on(value); return true;
    case row::GLIDE_TIME: p.glide_time = v; return true;
    case row::PORTAMENTO: p.portamento_on = toggle_on(value); return true;
    case row::BENDER: p.bender = toggle_on(value); return true;
    // False sends the row on to the effects chain, so a new panel row without a case here would
    // never reach the panel.
    default: return false;
  }
}

// The reference points into p, so writing through it changes that panel; callers pass a copy to
// leave the shared one alone. The index is not checked and must lie within VOICE_MOD_ROWS.
double& voice_mod_field(PanelParams& p, int index) noexcept {
  switch (VOICE_MOD_ROWS[index].row) {
    case row::BALANCE: return p.path.balance;
    case row::VCO2: return p.path.vco2_interval;
    case row::FINE: return p.path.fine;
    case row::HIGH_PASS: return p.path.high_pass;
    case row::LOW_PASS: return p.path.low_pass;
    case row::RESO: return p.path.reso;
    case row::ENV: return p.path.env;
    case row::ATTACK: return p.attack;
    case row::DECAY: return p.decay;
    default:
      // The last entry is served by default, and the assert stops the build if another row takes
      // its place. A row inserted earlier needs its own case, or it would resolve to the vibrato
      // depth.
      static_assert(VOICE_MOD_ROWS.back().row == row::VIBRATO_DEPTH, "each entry has its case");
      return p.vibrato_depth;
  }
}

}  // namespace zorbel_engine
