// The synth's parameter table: ids, names, host visibility, default texts and text round trips.
#include "zorbel/params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace zorbel {
namespace {

using weftline_model::ParamKind;
using weftline_model::ParamSpec;
using weftline_model::Taper;

// Ids, ranges, defaults and label counts are proven when the table is compiled; these are not.
TEST(ParamsTable, RowsAreWellFormed) {
  std::set<std::string_view> names;
  for (const ParamSpec& s : PARAMS) {
    names.insert(s.name);
    // clamp() must hand the default back unchanged, so each row starts at a value it can really
    // hold.
    EXPECT_EQ(s.clamp(s.default_value), s.default_value) << s.name;
    // The display functions come as a pair. With only one of them, a value would be shown in one
    // unit and read back in another.
    EXPECT_EQ(s.to_display == nullptr, s.from_display == nullptr) << s.name;
    if (s.kind.tag == ParamKind::Tag::Toggle) {
      EXPECT_EQ(s.labels().size(), 2u) << s.name;  // the table may leave a toggle's labels out
    }
  }
  // The set drops repeats, so two rows with the same name leave it smaller than PARAM_COUNT.
  EXPECT_EQ(names.size(), PARAM_COUNT) << "names must be unique";
}

// Hosts and presets address parameters by these names and ids, so a shifted row is a break.
TEST(ParamsTable, NamesOutsideTheMatrix) {
  // Each row constant is paired with its name, so a constant that points at a neighbouring row
  // fails even when the table itself has not changed.
  const std::vector<std::pair<uint32_t, std::string_view>> expected{
      {row::SCALE, "Scale"},
      {row::WAVE, "Wave"},
      {row::SELECT, "Select"},
      {row::BALANCE, "Balance"},
      {row::VCO2, "VCO 2"},
      {row::EFFECT, "Effect"},
      {row::FINE, "Fine"},
      {row::TUNING, "Tuning"},
      {row::HIGH_PASS, "High Pass"},
      {row::LOW_PASS, "Low Pass"},
      {row::STOP, "Stop"},
      {row::RESO, "Reso"},
      {row::ENV, "Env"},
      {row::ATTACK, "Attack"},
      {row::DECAY, "Decay"},
      {row::SUSTAIN, "Sustain"},
      {row::LONG, "Long"},
      {row::VIBRATO_SPEED, "Vibrato Speed"},
      {row::VIBRATO_DEPTH, "Vibrato Depth"},
      {row::VIBRATO, "Vibrato"},
      {row::DELAY_VIBRATO, "Delay Vibrato"},
      {row::CUTOFF_VIBRATO, "Cutoff Vibrato"},
      {row::REPEAT_SPEED, "Repeat Speed"},
      {row::REPEAT, "Repeat"},
      {row::SYNC, "Sync"},
      {row::GLIDE_TIME, "Glide Time"},
      {row::PORTAMENTO, "Portamento"},
      {row::BENDER, "Bender"},
      {row::GAIN, "Gain"},
      {row::WIDTH, "Width"},
      {row::MODE, "Mode"},
      {row::LEGATO, "Legato"},
      {row::DETUNE, "Detune"},
      {row::SPREAD, "Spread"},
      {row::PHASE, "Phase"},
      {row::DIST, "Dist"},
      {row::TRIM, "Trim"},
      {row::CHORUS_ON, "Chorus On"},
      {row::CHORUS_MODE, "Chorus Mode"},
      {row::CHORUS_RATE, "Chorus Rate"},
      {row::CHORUS_DEPTH, "Chorus Depth"},
      {row::CHORUS_MIX, "Chorus Mix"},
      {row::CHORUS_HISS, "Chorus Hiss"},
      {row::CHORUS_DRIFT, "Chorus Drift"},
      {row::CHORUS_RIPPLE, "Chorus Ripple"},
      {row::DELAY_ON, "Delay On"},
      {row::DELAY_TIME, "Delay Time"},
      {row::DELAY_SYNC, "Delay Sync"},
      {row::DELAY_DIVISION, "Delay Division"},
      {row::DELAY_FEEDBACK, "Delay Feedback"},
      {row::DELAY_MIX, "Delay Mix"},
      {row::DELAY_PING_PONG, "Delay Ping-Pong"},
      {row::REVERB_ON, "Reverb On"},
      {row::REVERB_SIZE, "Reverb Size"},
      {row::REVERB_DECAY, "Reverb Decay"},
      {row::REVERB_DAMP, "Reverb Damp"},
      {row::REVERB_MIX, "Reverb Mix"},
      {row::LIMIT, "Limit"},
      {row::REVERB_LOW_CUT, "Reverb Low Cut"},
      {row::DELAY_COLOUR, "Delay Colour"},
      {row::FIX, "Fix"},
  };
  // The 61 rows listed above and the matrix must add up to the whole table, so a new row outside
  // the matrix fails here until it is listed.
  EXPECT_EQ(expected.size() + MOD_SLOT_COUNT * MOD_SLOT_FIELDS, PARAM_COUNT);
  for (const auto& [r, name] : expected) EXPECT_EQ(PARAMS[r].name, name) << "row " << r;
}

TEST(ParamsTable, MatrixSlots) {
  // The order must follow ModField, because the loop casts f to the enum and picks the name with
  // the same f.
  constexpr std::array<std::string_view, MOD_SLOT_FIELDS> FIELD_NAMES{
      "On", "Source", "Dest", "Curve", "Scale By", "Scale Curve", "Depth"};
  for (uint32_t slot = 0; slot < MOD_SLOT_COUNT; ++slot) {
    for (uint32_t f = 0; f < MOD_SLOT_FIELDS; ++f) {
      const uint32_t r = mod_slot_row(slot, static_cast<ModField>(f));
      // Slots lie one after another from row 36, seven fields each. Slot 2, field 3 is row 36 + 14
      // + 3 = 53 and is called "Mod 3 Curve", since the names count slots from 1.
      EXPECT_EQ(r, 36 + 7 * slot + f);
      EXPECT_TRUE(is_mod_row(r));
      EXPECT_EQ(PARAMS[r].name,
                "Mod " + std::to_string(slot + 1) + " " + std::string(FIELD_NAMES[f]));
    }
    const ParamSpec& depth = PARAMS[mod_slot_row(slot, ModField::Depth)];
    // Depth runs to both sides of zero, which goes with the bipolar taper; its ends read -100 %
    // and 100 %.
    EXPECT_EQ(depth.taper.tag, Taper::Tag::Bipolar);
    EXPECT_EQ(depth.min, -1.0f);
    EXPECT_EQ(depth.max, 1.0f);
    // The label counts set the valid numbers: 0 to 15 for a source, 0 to 16 for a destination.
    // ParsesTypedValues reaches the last destination with "Repeat Rate", which is 16.
    EXPECT_EQ(PARAMS[mod_slot_row(slot, ModField::Source)].labels().size(), 16u);
    EXPECT_EQ(PARAMS[mod_slot_row(slot, ModField::Dest)].labels().size(), 17u);
    // Label 0 has to stay "None", because Scale By defaults to 0 in the later slots and would
    // otherwise name a real source.
    EXPECT_EQ(PARAMS[mod_slot_row(slot, ModField::ScaleBy)].labels()[0], "None");
  }
  // The tests for hidden rows and tapers ask is_mod_row before working out a field number, so rows
  // outside the matrix must answer false.
  EXPECT_FALSE(is_mod_row(row::DIST));
  EXPECT_FALSE(is_mod_row(row::TRIM));
}

TEST(ParamsTable, OnlySlotOneRoutesByDefault) {
  const auto def = [](uint32_t slot, ModField f) {
    return PARAMS[mod_slot_row(slot, f)].default_value;
  };
  EXPECT_EQ(def(0, ModField::On), 1.0f);
  // Going through format() ties the default to its label: reordering the sources without moving
  // the default fails here, though the number is still in range.
  EXPECT_EQ(PARAMS[mod_slot_row(0, ModField::Source)].format(def(0, ModField::Source)), "Spread");
  EXPECT_EQ(PARAMS[mod_slot_row(0, ModField::Dest)].format(def(0, ModField::Dest)), "Pan");
  EXPECT_EQ(def(0, ModField::Depth), 1.0f);
  // The other slots are zero in each field, so they are off with depth 0, and their source and
  // destination are the first labels, which read "Env" and "Pitch".
  for (uint32_t slot = 1; slot < MOD_SLOT_COUNT; ++slot) {
    for (uint32_t f = 0; f < MOD_SLOT_FIELDS; ++f) {
      EXPECT_EQ(def(slot, static_cast<ModField>(f)), 0.0f) << "slot " << slot << " field " << f;
    }
  }
}

// Hidden means not automatable: FIX and the first six fields of each slot. Only Depth, field 6, is
// left to the host, so eight slots give 1 + 8 * 6 = 49.
TEST(ParamsTable, FortyNineHiddenRows) {
  std::size_t hidden = 0;
  for (uint32_t r = 0; r < PARAM_COUNT; ++r) {
    // is_mod_row has to come first: the rows are unsigned, so r - MOD_FIRST would wrap round for a
    // row before the matrix and give a meaningless field.
    const bool expect_hidden = r == row::FIX || (is_mod_row(r) && (r - row::MOD_FIRST) % 7 != 6);
    EXPECT_EQ(PARAMS[r].automatable, !expect_hidden) << PARAMS[r].name;
    hidden += PARAMS[r].automatable ? 0 : 1;
  }
  // The row-by-row check would accept a matrix with more or fewer slots; the fixed total does not.
  EXPECT_EQ(hidden, 49u);
}

// A range that goes below zero does not by itself bring the bipolar taper: TRIM reaches down to
// -24 and DELAY_COLOUR accepts -0.5, yet both must be linear.
TEST(ParamsTable, BipolarTaperOnlyOnFineAndDepths) {
  for (uint32_t r = 0; r < PARAM_COUNT; ++r) {
    const bool bipolar = r == row::FINE || (is_mod_row(r) && (r - row::MOD_FIRST) % 7 == 6);
    EXPECT_EQ(PARAMS[r].taper.tag, bipolar ? Taper::Tag::Bipolar : Taper::Tag::Linear)
        << PARAMS[r].name;
  }
}

// Holds no value, only the row and its text: the tests take the default, minimum or maximum from
// the table, so one type serves all three lists.
struct DefaultText {
  uint32_t row;
  std::string_view text;
};

TEST(ParamsText, DefaultsShowAsExpected) {
  const DefaultText cases[] = {
      {row::SCALE, "8'"},
      {row::WAVE, "Sawtooth"},
      {row::SELECT, "Duet"},
      {row::BALANCE, "0 %"},
      {row::VCO2, "0.00 st"},
      {row::EFFECT, "On"},
      {row::FINE, "0.0 ct"},
      {row::TUNING, "Free"},
      {row::HIGH_PASS, "20 Hz"},
      {row::LOW_PASS, "20480 Hz"},
      {row::ATTACK, "0.002 s"},
      {row::DECAY, "inf s"},
      {row::SUSTAIN, "Off"},
      {row::VIBRATO_SPEED, "5.48 Hz"},
      {row::VIBRATO_DEPTH, "2.70 Hz"},
      {row::REPEAT_SPEED, "7.07 Hz"},
      {row::GLIDE_TIME, "0.200 s"},
      {row::GAIN, "0.0 dB"},
      {row::WIDTH, "1"},
      {row::MODE, "Poly"},
      {row::DETUNE, "12.0 ct"},
      {row::PHASE, "100 %"},
      {row::DIST, "Lin"},
      {mod_slot_row(0, ModField::Curve), "Lin"},
      {mod_slot_row(0, ModField::ScaleBy), "None"},
      {mod_slot_row(0, ModField::Depth), "100 %"},
      {mod_slot_row(3, ModField::Source), "Env"},
      {mod_slot_row(3, ModField::Dest), "Pitch"},
      {mod_slot_row(3, ModField::Depth), "0 %"},
      {row::TRIM, "0.0 dB"},
      {row::CHORUS_MODE, "I"},
      {row::CHORUS_RATE, "1.00 ×"},
      {row::CHORUS_MIX, "50 %"},
      {row::DELAY_TIME, "0.375 s"},
      {row::DELAY_DIVISION, "1/8."},
      {row::DELAY_FEEDBACK, "45 %"},
      {row::DELAY_PING_PONG, "On"},
      {row::REVERB_DECAY, "2.500 s"},
      {row::REVERB_DAMP, "40 %"},
      {row::REVERB_LOW_CUT, "150 Hz"},
      {row::DELAY_COLOUR, "0.00"},
      {row::FIX, "Off"},
  };
  for (const auto& c : cases) {
    // Formatting the stored default checks the number and its conversion together: GAIN stores 1
    // as a plain factor and must read 0.0 dB.
    const ParamSpec& s = PARAMS[c.row];
    EXPECT_EQ(s.format(s.default_value), c.text) << s.name;
  }
}

TEST(ParamsText, ExtremesShowTheirShownRange) {
  // Texts are in shown units, which can differ from the stored range. GAIN's minimum is a factor
  // of 0, which has no finite level and so reads "-inf dB".
  const DefaultText at_min[] = {
      {row::VCO2, "0.00 st"},         {row::FINE, "-50.0 ct"},     {row::ATTACK, "0.002 s"},
      {row::DECAY, "0.150 s"},        {row::VIBRATO_SPEED, "2.00 Hz"},
      {row::VIBRATO_DEPTH, "0.00 Hz"}, {row::REPEAT_SPEED, "2.00 Hz"},
      {row::GLIDE_TIME, "0.000 s"},   {row::GAIN, "-inf dB"},      {row::REVERB_DECAY, "0.200 s"},
      {row::REVERB_LOW_CUT, "20 Hz"}, {mod_slot_row(5, ModField::Depth), "-100 %"},
  };
  for (const auto& c : at_min) EXPECT_EQ(PARAMS[c.row].format(PARAMS[c.row].min), c.text);
  // For a row with labels the maximum is the last label: WIDTH stores 15 there and shows "16".
  const DefaultText at_max[] = {
      {row::VCO2, "24.00 st"},         {row::FINE, "50.0 ct"},      {row::ATTACK, "1.000 s"},
      {row::VIBRATO_SPEED, "15.00 Hz"}, {row::VIBRATO_DEPTH, "27.00 Hz"},
      {row::REPEAT_SPEED, "25.00 Hz"}, {row::GLIDE_TIME, "2.000 s"}, {row::GAIN, "6.0 dB"},
      {row::REVERB_DECAY, "10.000 s"}, {row::REVERB_LOW_CUT, "1000 Hz"},
      {row::DELAY_FEEDBACK, "95 %"},   {row::WIDTH, "16"},          {row::DELAY_DIVISION, "1/32T"},
  };
  for (const auto& c : at_max) EXPECT_EQ(PARAMS[c.row].format(PARAMS[c.row].max), c.text);
}

// The value is in stored units, not in those of the text: "50 %" for BALANCE is 0.5.
struct ParseCase {
  uint32_t row;
  std::string_view text;
  float value;
};

// A text that matches a label gives the label's index; otherwise it is read as a number in shown
// units, converted and clamped. So "16" for WIDTH gives 15, while "9" for SCALE matches no label
// and ends at 4.
TEST(ParamsText, ParsesTypedValues) {
  // The cutoffs are stored in octaves above 20 Hz: 40 Hz is 20 * 2 and gives 1, 20480 Hz is 20 *
  // 2^10 and gives 10. A text of 5 Hz would lie two octaves below the range, so it gives 0.
  const ParseCase cases[] = {
      {row::DELAY_FEEDBACK, "100", 0.95f},  // clamped to the maximum
      {row::DELAY_DIVISION, "1/8", 9.0f},
      {row::DELAY_DIVISION, "1/8T", 11.0f},
      {row::GAIN, "-inf", 0.0f},
      {row::GAIN, "0", 1.0f},
      {row::SCALE, "16'", 1.0f},
      {row::SCALE, "9", 4.0f},  // clamped
      {row::WIDTH, "16", 15.0f},  // the label, not the number
      {row::MODE, "solo", 1.0f},
      {row::BALANCE, "50 %", 0.5f},
      {row::LOW_PASS, "20480", 10.0f},
      // Numbers past either end clamp, also where the display function is not defined.
      {row::LOW_PASS, "0", 0.0f},
      {row::LOW_PASS, "5", 0.0f},
      {row::LOW_PASS, "-5 Hz", 0.0f},
      {row::LOW_PASS, "99999", 10.0f},
      {row::ATTACK, "0", 0.0f},
      {row::DECAY, "-1", 0.0f},
      {row::DECAY, "0", 0.0f},
      {row::HIGH_PASS, "40 Hz", 1.0f},
      {row::DECAY, "inf", 1.0f},
      {row::ATTACK, "0.002", 0.0f},
      {row::TRIM, "-30", -24.0f},
      {row::DELAY_COLOUR, "-0.5", -0.5f},
      {mod_slot_row(2, ModField::Source), "s&h", 14.0f},
      {mod_slot_row(2, ModField::Dest), "Repeat Rate", 16.0f},
  };
  for (const auto& c : cases) {
    const ParamSpec& s = PARAMS[c.row];
    const auto v = s.parse(c.text);
    // Stops here on a refused text, since the next check reads the optional's value.
    ASSERT_TRUE(v.has_value()) << s.name << ": " << c.text;
    EXPECT_NEAR(*v, c.value, 1e-6f) << s.name << ": " << c.text;
  }
  // Infinity is accepted only where the row can show it. GAIN has "-inf" at its bottom but nothing
  // infinite at its top, and TRIM ends at a finite -24, so it clamps "-30" but refuses "-inf".
  EXPECT_EQ(PARAMS[row::GAIN].parse("inf"), std::nullopt);
  EXPECT_EQ(PARAMS[row::TRIM].parse("-inf"), std::nullopt);
  // Part of a label is not enough: the label is "Sawtooth".
  EXPECT_EQ(PARAMS[row::WAVE].parse("Saw"), std::nullopt);
}

// What the host is shown must read back to a value that is shown the same way, for every row.
TEST(ParamsText, EveryRowReadsBackWhatItShows) {
  for (const ParamSpec& s : PARAMS) {
    std::vector<float> values{s.min, s.default_value, s.max};
    // Adds 15 inner points at positions 1/16 to 15/16; positions 0 and 1 are already there as min
    // and max.
    for (int i = 1; i < 16; ++i) values.push_back(s.denormalize(static_cast<float>(i) / 16.0f));
    for (const float v : values) {
      const std::string text = s.format(v);
      const auto back = s.parse(text);
      ASSERT_TRUE(back.has_value()) << s.name << ": '" << text << "'";
      // Texts are compared because formatting rounds: the value read back may differ a little from
      // v, but it must show the same.
      EXPECT_EQ(s.format(*back), text) << s.name;
      // The tolerance counts in shown decimals, so a continuous row with a display function is
      // left out: its stored value is in another unit. With two decimals, rounding moves a value
      // by up to 0.005, and 0.501 * 0.01 = 0.00501 leaves a little room for float error.
      if (s.kind.is_discrete() || !s.to_display) {
        EXPECT_NEAR(*back, v, 0.501 * std::pow(10.0, -s.decimals)) << s.name;
      }
    }
  }
}

}  // namespace
}  // namespace zorbel
