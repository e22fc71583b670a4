// The synth's parameter table. Ids are stable: hosts store automation and projects against them,
// so rows are only ever appended.
#include "zorbel/params.hpp"

#include "zorbel/display.hpp"
#include "zorbel_engine/filter_pair.hpp"
#include "zorbel_engine/fx_mapping.hpp"
#include "zorbel_engine/matrix.hpp"
#include "zorbel_engine/panel.hpp"

namespace zorbel {
namespace {

using weftline_model::ParamKind;
using weftline_model::ParamSpec;
using weftline_model::Taper;
using Table = std::array<ParamSpec, PARAM_COUNT>;

// A choice row stores the index of its label, so the order here gives a saved value its meaning:
// Scale's default of 2.0 is "8'". Swapping two labels changes what existing projects play.
constexpr auto SCALE_LABELS = std::to_array<std::string_view>({"32'", "16'", "8'", "4'", "2'"});
constexpr auto WAVE_LABELS =
    std::to_array<std::string_view>({"Triangle", "Square", "Sawtooth", "Chorus I", "Chorus II"});
// The number of labels counts too: choices_match_engine stops the build when a list is longer or
// shorter than what the engine reads for that row.
constexpr auto SELECT_LABELS = std::to_array<std::string_view>(
    {"Duet", "Ring Lo", "Ring Hi", "Ring Fix", "Pitched Noise", "White Noise"});
constexpr auto TUNING_LABELS = std::to_array<std::string_view>({"Free", "Just", "Equal"});
// The texts of a toggle, off first. A toggle takes either no labels or exactly two, which
// well_formed checks; the patch recipes write 1 here for a mono patch.
constexpr auto MODE_LABELS = std::to_array<std::string_view>({"Poly", "Solo"});
constexpr auto DIST_LABELS = std::to_array<std::string_view>({"Lin", "Geo", "Rnd"});
constexpr auto CHORUS_MODE_LABELS = std::to_array<std::string_view>({"I", "II"});

// The cutoff rows travel as far as the engine's filters.
constexpr float CUTOFF_TRAVEL = static_cast<float>(zorbel_engine::CUTOFF_TRAVEL);

// Leaves the id unset, so a caller has to chain .id() on the result, or well_formed refuses the
// row.
constexpr ParamSpec cont(std::string_view name, float min, float max, float def) {
  return ParamSpec::continuous(name, min, max, def);
}

// 0..1 shown as 0..100 %.
constexpr ParamSpec percent(std::string_view name, float def) {
  return cont(name, 0.0f, 1.0f, def).with_unit("%", 0).with_display(display::percent,
                                                                     display::from_percent);
}

// The names of one slot's seven rows, spelled out in full as views of string literals. Those live
// as long as the program, so the table can be built at compile time without owning any text.
struct SlotNames {
  std::string_view on, source, dest, curve, scale_by, scale_curve, depth;
};

// Indexed by slot, which counts from 0 while the names count from 1: slot 0 is "Mod 1". Raising
// MOD_SLOT_COUNT without adding names here leaves the new entries empty, and well_formed then
// fails the build.
constexpr std::array<SlotNames, MOD_SLOT_COUNT> SLOT_NAMES{{
    {"Mod 1 On", "Mod 1 Source", "Mod 1 Dest", "Mod 1 Curve", "Mod 1 Scale By",
     "Mod 1 Scale Curve", "Mod 1 Depth"},
    {"Mod 2 On", "Mod 2 Source", "Mod 2 Dest", "Mod 2 Curve", "Mod 2 Scale By",
     "Mod 2 Scale Curve", "Mod 2 Depth"},
    {"Mod 3 On", "Mod 3 Source", "Mod 3 Dest", "Mod 3 Curve", "Mod 3 Scale By",
     "Mod 3 Scale Curve", "Mod 3 Depth"},
    {"Mod 4 On", "Mod 4 Source", "Mod 4 Dest", "Mod 4 Curve", "Mod 4 Scale By",
     "Mod 4 Scale Curve", "Mod 4 Depth"},
    {"Mod 5 On", "Mod 5 Source", "Mod 5 Dest", "Mod 5 Curve", "Mod 5 Scale By",
     "Mod 5 Scale Curve", "Mod 5 Depth"},
    {"Mod 6 On", "Mod 6 Source", "Mod 6 Dest", "Mod 6 Curve", "Mod 6 Scale By",
     "Mod 6 Scale Curve", "Mod 6 Depth"},
    {"Mod 7 On", "Mod 7 Source", "Mod 7 Dest", "Mod 7 Curve", "Mod 7 Scale By",
     "Mod 7 Scale Curve", "Mod 7 Depth"},
    {"Mod 8 On", "Mod 8 Source", "Mod 8 Dest", "Mod 8 Curve", "Mod 8 Scale By",
     "Mod 8 Scale Curve", "Mod 8 Depth"},
}};

// What may differ from slot to slot. The two curves and the scale source have no field because
// put_mod_slot starts them at entry 0. Source and dest are label indices held as floats, like
// other choice values.
struct SlotDefaults {
  float on, source, dest, depth;
};

// The routing of one matrix slot; only its depth is offered to the host.
constexpr void put_mod_slot(Table& p, uint32_t slot, SlotDefaults def) {
  // The slot is not checked, but the table is built in a constant expression, where an index past
  // the end is a compile error.
  const SlotNames& n = SLOT_NAMES[slot];
  const auto at = [slot](ModField field) { return mod_slot_row(slot, field); };
  // Derives the id from the row instead of taking it as an argument, so the matrix rows keep the
  // rule id = row + 1 by construction. The rows outside the matrix write their ids out by hand.
  const auto put = [&p, &at](ModField field, const ParamSpec& spec) {
    p[at(field)] = spec.id(at(field) + 1);
  };
  put(ModField::On, ParamSpec::toggle(n.on, def.on).hidden());
  put(ModField::Source, ParamSpec::choice(n.source, MOD_SOURCE_LABELS, def.source).hidden());
  put(ModField::Dest, ParamSpec::choice(n.dest, MOD_DEST_LABELS, def.dest).hidden());
  put(ModField::Curve, ParamSpec::choice(n.curve, MOD_CURVE_LABELS, 0.0f).hidden());
  put(ModField::ScaleBy, ParamSpec::choice(n.scale_by, MOD_SCALE_BY_LABELS, 0.0f).hidden());
  put(ModField::ScaleCurve, ParamSpec::choice(n.scale_curve, MOD_CURVE_LABELS, 0.0f).hidden());
  // Depth is signed, so that a route can push its destination either way: -1 to 1, shown as -100
  // to 100 %. Its bipolar taper goes with that range.
  put(ModField::Depth, cont(n.depth, -1.0f, 1.0f, def.depth)
                           .with_taper(Taper::bipolar())
                           .with_unit("%", 0)
                           .with_display(display::percent, display::from_percent));
}

// Fills the table by row name, so the order of the statements does not decide where a row lands;
// the row constant and the id do, and these two have to agree. Only the loop over the modulated
// rows depends on its place, at the end.
constexpr Table make_params() {
  namespace d = display;
  Table p{};

  // ---- oscillators and effect section ----
  p[row::SCALE] = ParamSpec::choice("Scale", SCALE_LABELS, 2.0f).id(1);
  p[row::WAVE] = ParamSpec::choice("Wave", WAVE_LABELS, 2.0f).id(2);
  p[row::SELECT] = ParamSpec::choice("Select", SELECT_LABELS, 0.0f).id(3);
  p[row::BALANCE] = percent("Balance", 0.0f).id(4);
  // Stored as a position from 0 to 1, with semitones only in the display. The patch recipes write
  // (ratio - 1) / 3 here: 0 is unison, an octave (ratio 2) is 1/3, and ratio 4 is the full 1.
  p[row::VCO2] = cont("VCO 2", 0.0f, 1.0f, 0.0f)
                     .with_unit("st", 2)
                     .with_display(d::coarse_semitones, d::coarse_position)
                     .id(5);
  p[row::EFFECT] = ParamSpec::toggle("Effect", 1.0f).id(6);
  // Also a position, -1 to 1 around the centre; the cents exist only in the display functions.
  // Detune further down differs, as it stores cents directly.
  p[row::FINE] = cont("Fine", -1.0f, 1.0f, 0.0f)
                     .with_taper(Taper::bipolar())
                     .with_unit("ct", 1)
                     .with_display(d::fine_cents, d::fine_position)
                     .id(7);
  p[row::TUNING] = ParamSpec::choice("Tuning", TUNING_LABELS, 0.0f).id(8);

  // ---- filters and envelope ----
  p[row::HIGH_PASS] = cont("High Pass", 0.0f, CUTOFF_TRAVEL, 0.0f)
                          .with_unit("Hz", 0)
                          .with_display(d::cutoff_hz, d::cutoff_marks)
                          .id(9);
  // Starts at the far end of the travel while High Pass starts at 0, so by default the band
  // between the two cutoffs is as wide as it gets. Both rows share one scale and one pair of
  // display functions, which lets the patch recipes compare their values directly.
  p[row::LOW_PASS] = cont("Low Pass", 0.0f, CUTOFF_TRAVEL, CUTOFF_TRAVEL)
                         .with_unit("Hz", 0)
                         .with_display(d::cutoff_hz, d::cutoff_marks)
                         .id(10);
  p[row::STOP] = ParamSpec::toggle("Stop", 1.0f).id(11);
  p[row::RESO] = percent("Reso", 0.0f).id(12);
  p[row::ENV] = percent("Env", 0.0f).id(13);
  p[row::ATTACK] = cont("Attack", 0.0f, 1.0f, 0.0f)
                       .with_unit("s", 3)
                       .with_display(d::attack_seconds, d::attack_position)
                       .id(14);
  // A position and not a time, as with Attack. Anything that limits or compares decays, such as
  // MIN_PLUCKED_DECAY in the patch recipes, has to work in this 0 to 1 travel and not in seconds.
  p[row::DECAY] = cont("Decay", 0.0f, 1.0f, 1.0f)
                      .with_unit("s", 3)
                      .with_display(d::decay_seconds, d::decay_position)
                      .id(15);
  p[row::SUSTAIN] = ParamSpec::toggle("Sustain", 0.0f).id(16);
  p[row::LONG] = ParamSpec::toggle("Long", 0.0f).id(17);

  // ---- vibrato, repeat, glide ----
  p[row::VIBRATO_SPEED] = cont("Vibrato Speed", 0.0f, 1.0f, 0.5f)
                              .with_unit("Hz", 2)
                              .with_display(d::vibrato_hz, d::vibrato_position)
                              .id(18);
  p[row::VIBRATO_DEPTH] = cont("Vibrato Depth", 0.0f, 1.0f, 0.5f)
                              .with_unit("Hz", 2)
                              .with_display(d::vibrato_depth_hz, d::vibrato_depth_position)
                              .id(19);
  p[row::VIBRATO] = ParamSpec::toggle("Vibrato", 0.0f).id(20);
  p[row::DELAY_VIBRATO] = ParamSpec::toggle("Delay Vibrato", 0.0f).id(21);
  p[row::CUTOFF_VIBRATO] = ParamSpec::toggle("Cutoff Vibrato", 0.0f).id(22);
  p[row::REPEAT_SPEED] = cont("Repeat Speed", 0.0f, 1.0f, 0.5f)
                             .with_unit("Hz", 2)
                             .with_display(d::repeat_hz, d::repeat_position)
                             .id(23);
  p[row::REPEAT] = ParamSpec::toggle("Repeat", 0.0f).id(24);
  p[row::SYNC] = ParamSpec::toggle("Sync", 0.0f).id(25);
  p[row::GLIDE_TIME] = cont("Glide Time", 0.0f, 1.0f, 0.5f)
                           .with_unit("s", 3)
                           .with_display(d::glide_seconds, d::glide_position)
                           .id(26);
  p[row::PORTAMENTO] = ParamSpec::toggle("Portamento", 0.0f).id(27);
  p[row::BENDER] = ParamSpec::toggle("Bender", 0.0f).id(28);

  // ---- output and voicing ----
  p[row::GAIN] = cont("Gain", 0.0f, 2.0f, 1.0f)
                     .with_unit("dB", 1)
                     .with_display(d::gain_db, d::gain_linear)
                     .id(29);
  // The index is one less than the number of voices: the recipes store voices - 1, so the default
  // 0 is a single voice and 15 is sixteen.
  p[row::WIDTH] = ParamSpec::choice("Width", WIDTH_LABELS, 0.0f).id(30);
  // A toggle with texts and not a choice, so the engine's choice_count has to be 0 for this row.
  p[row::MODE] = ParamSpec::toggle("Mode", 0.0f, MODE_LABELS).id(31);
  p[row::LEGATO] = ParamSpec::toggle("Legato", 0.0f).id(32);
  p[row::DETUNE] = cont("Detune", 0.0f, 50.0f, 12.0f).with_unit("ct", 1).id(33);
  p[row::SPREAD] = percent("Spread", 0.0f).id(34);
  p[row::PHASE] = percent("Phase", 1.0f).id(35);
  p[row::DIST] = ParamSpec::choice("Dist", DIST_LABELS, 0.0f).id(36);

  // ---- modulation matrix: slot 1 pans the voices of a stack by their spread ----
  put_mod_slot(p, 0,
               {.on = 1.0f,
                .source = zorbel_engine::source::SPREAD,
                .dest = zorbel_engine::dest::PAN,
                .depth = 1.0f});
  // The other slots start switched off with zero depth. Together with slot 1 they take ids 37 to
  // 92, eight slots of seven rows, which is why Trim goes on with 93.
  for (uint32_t slot = 1; slot < MOD_SLOT_COUNT; ++slot) put_mod_slot(p, slot, {0, 0, 0, 0});

  // ---- effects ----
  p[row::TRIM] = cont("Trim", zorbel_engine::TRIM_MIN_DB, zorbel_engine::TRIM_MAX_DB, 0.0f)
                     .with_unit("dB", 1)
                     .id(93);
  p[row::CHORUS_ON] = ParamSpec::toggle("Chorus On", 0.0f).id(94);
  p[row::CHORUS_MODE] = ParamSpec::toggle("Chorus Mode", 0.0f, CHORUS_MODE_LABELS).id(95);
  p[row::CHORUS_RATE] = cont("Chorus Rate", 0.5f, 1.5f, 1.0f).with_unit("×", 2).id(96);
  p[row::CHORUS_DEPTH] = percent("Chorus Depth", 1.0f).id(97);
  p[row::CHORUS_MIX] = percent("Chorus Mix", 0.5f).id(98);
  p[row::CHORUS_HISS] = percent("Chorus Hiss", 0.0f).id(99);
  p[row::CHORUS_DRIFT] = percent("Chorus Drift", 0.0f).id(100);
  p[row::CHORUS_RIPPLE] = percent("Chorus Ripple", 0.0f).id(101);
  p[row::DELAY_ON] = ParamSpec::toggle("Delay On", 0.0f).id(102);
  p[row::DELAY_TIME] = cont("Delay Time", 0.01f, 2.0f, 0.375f).with_unit("s", 3).id(103);
  p[row::DELAY_SYNC] = ParamSpec::toggle("Delay Sync", 0.0f).id(104);
  // Entry 10 is the dotted eighth. At 120 beats per minute that lasts 0.375 s, the same as the
  // default Delay Time, so at that tempo switching Delay Sync leaves the default echo where it
  // was.
  p[row::DELAY_DIVISION] =
      ParamSpec::choice("Delay Division", DELAY_DIVISION_LABELS, 10.0f).id(105);
  // Written out because percent() always runs up to 1.0. Stopping at 0.95 keeps each repeat weaker
  // than the one before; at full feedback the echoes would not die away.
  p[row::DELAY_FEEDBACK] = cont("Delay Feedback", 0.0f, 0.95f, 0.45f)
                               .with_unit("%", 0)
                               .with_display(d::percent, d::from_percent)
                               .id(106);
  p[row::DELAY_MIX] = percent("Delay Mix", 0.25f).id(107);
  p[row::DELAY_PING_PONG] = ParamSpec::toggle("Delay Ping-Pong", 1.0f).id(108);
  p[row::REVERB_ON] = ParamSpec::toggle("Reverb On", 0.0f).id(109);
  p[row::REVERB_SIZE] = percent("Reverb Size", 0.5f).id(110);
  // The default and both conversions come from the engine, so the seconds shown cannot drift from
  // the curve defined there. Reverb Low Cut does the same.
  p[row::REVERB_DECAY] =
      cont("Reverb Decay", 0.0f, 1.0f, zorbel_engine::REVERB_DECAY_DEFAULT_POSITION)
          .with_unit("s", 3)
          .with_display(zorbel_engine::reverb_decay_seconds, zorbel_engine::reverb_decay_position)
          .id(111);
  p[row::REVERB_DAMP] = percent("Reverb Damp", 0.4f).id(112);
  p[row::REVERB_MIX] = percent("Reverb Mix", 0.3f).id(113);
  p[row::LIMIT] = ParamSpec::toggle("Limit", 0.0f).id(114);
  p[row::REVERB_LOW_CUT] =
      cont("Reverb Low Cut", 0.0f, 1.0f, zorbel_engine::REVERB_LOW_CUT_DEFAULT_POSITION)
          .with_unit("Hz", 0)
          .with_display(zorbel_engine::reverb_low_cut_hz, zorbel_engine::reverb_low_cut_position)
          .id(115);
  // This row and Reverb Low Cut stand apart from their sections on purpose. Moving them up would
  // shift the id of each row behind them, and saved automation would then drive the wrong
  // controls.
  p[row::DELAY_COLOUR] = cont("Delay Colour", -1.0f, 1.0f, 0.0f).with_unit("", 2).id(116);
  p[row::FIX] = ParamSpec::toggle("Fix", 0.0f).hidden().id(117);

  // ---- what a host may modulate per voice: the rows the voices read from the panel ----
  for (const zorbel_engine::VoiceModRow& m : zorbel_engine::VOICE_MOD_ROWS) {
    // modulated() returns a changed spec, hence the assignment back. This has to follow the
    // statements above, since assigning a row afterwards would drop the mark.
    p[m.row] = p[m.row].modulated();
  }
  return p;
}

// Table defects are caught here, at compile time, rather than when a host loads the plug-in.
constexpr bool well_formed(const Table& table) {
  for (uint32_t r = 0; r < table.size(); ++r) {
    const ParamSpec& s = table[r];
    // Tying the id to the row makes ids unique and free of gaps, and the remote pages rely on it
    // when they compute an id as row + 1.
    if (s.name.empty() || s.id() != r + 1) return false;
    // Written as a negated "in order" test so that a NaN in any of the three values fails as well.
    if (!(s.min <= s.default_value && s.default_value <= s.max)) return false;
    // A choice has to span exactly its label indices: Dist has three labels, so its max is 2 and 2
    // + 1 equals 3.
    if (s.kind.tag == ParamKind::Tag::Choice &&
        (s.min != 0.0f || s.max + 1.0f != static_cast<float>(s.kind.labels.size()))) {
      return false;
    }
    if (s.kind.tag == ParamKind::Tag::Toggle && !s.kind.labels.empty() &&
        s.kind.labels.size() != 2) {
      return false;
    }
  }
  return true;
}

// The engine reads as many entries from each choice row as the row offers, and no other row as
// a choice.
constexpr bool choices_match_engine(const Table& table) {
  for (uint32_t r = 0; r < table.size(); ++r) {
    const ParamSpec& s = table[r];
    // Rows that are not choices count as offering 0, so one comparison also catches the engine
    // treating a toggle or a continuous row as a choice.
    const std::size_t offered = s.kind.tag == ParamKind::Tag::Choice ? s.kind.labels.size() : 0;
    if (offered != static_cast<std::size_t>(zorbel_engine::choice_count(r))) return false;
  }
  return true;
}

// The engine clamps a modulated row to the same range the table offers.
constexpr bool modulation_matches_engine(const Table& table) {
  for (const zorbel_engine::VoiceModRow& m : zorbel_engine::VOICE_MOD_ROWS) {
    const ParamSpec& s = table[m.row];
    // The exact float comparison is intended: both sides are constants that should be the same
    // number, and even a slight difference would let the engine clamp at another point than the
    // host's control.
    if (s.kind.is_discrete() || s.min != m.min || s.max != m.max) return false;
  }
  return true;
}

}  // namespace

// Initialised at compile time, so plugin.cpp can refer to it from INFO whatever the order in which
// the files' globals are set up.
constexpr Table PARAMS = make_params();
static_assert(well_formed(PARAMS), "every row named, id = row + 1, default in range");
static_assert(choices_match_engine(PARAMS), "each choice row offers the engine's entries");
static_assert(modulation_matches_engine(PARAMS), "modulated rows are continuous, as the engine's");

}  // namespace zorbel
