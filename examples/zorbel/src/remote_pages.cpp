// The synthesizer's remote-control pages: each section's most played controls, by CLAP id.
#include "zorbel/remote_pages.hpp"

#include "zorbel/params.hpp"

namespace zorbel {
namespace {

using weftline_shell::RemotePage;

// Fills the places a page does not use, as each page has eight.
constexpr uint32_t NONE = RemotePage::NO_PARAM;

// The CLAP id of a row.
constexpr uint32_t id(uint32_t r) { return r + 1; }

// Slots count from 0, so depth(0) is the row named "Mod 1 Depth".
constexpr uint32_t depth(uint32_t slot) { return id(mod_slot_row(slot, ModField::Depth)); }

// Ids are computed from row names and not typed in, so they follow the parameter table; the rule
// id = row + 1 is enforced there by well_formed. The pages are numbered 1 to 9, and each number
// must stay unique. Too many pages fail to compile, but too few would leave empty ones at the end,
// so REMOTE_PAGE_COUNT has to change along with this list.
constexpr std::array<RemotePage, REMOTE_PAGE_COUNT> make_pages() {
  // The outer braces belong to std::array and the inner ones to the plain array within it.
  return {{
      {"Synth",
       "Oscillators",
       1,
       {id(row::SCALE), id(row::WAVE), id(row::SELECT), id(row::BALANCE), id(row::VCO2),
        id(row::EFFECT), id(row::FINE), id(row::TUNING)}},
      {"Synth",
       "Filter & Envelope",
       2,
       {id(row::HIGH_PASS), id(row::LOW_PASS), id(row::RESO), id(row::ENV), id(row::ATTACK),
        id(row::DECAY), id(row::SUSTAIN), id(row::LONG)}},
      {"Synth",
       "Vibrato & Repeat",
       3,
       {id(row::VIBRATO_SPEED), id(row::VIBRATO_DEPTH), id(row::VIBRATO), id(row::DELAY_VIBRATO),
        id(row::REPEAT_SPEED), id(row::REPEAT), id(row::GLIDE_TIME), id(row::PORTAMENTO)}},
      {"Synth",
       "Voices",
       4,
       {id(row::WIDTH), id(row::MODE), id(row::LEGATO), id(row::DETUNE), id(row::SPREAD),
        id(row::PHASE), id(row::DIST), id(row::BENDER)}},
      {"Effects",
       "Chorus",
       5,
       {id(row::CHORUS_ON), id(row::CHORUS_MODE), id(row::CHORUS_RATE), id(row::CHORUS_DEPTH),
        id(row::CHORUS_MIX), id(row::CHORUS_HISS), id(row::CHORUS_DRIFT), id(row::CHORUS_RIPPLE)}},
      {"Effects",
       "Delay",
       6,
       {id(row::DELAY_ON), id(row::DELAY_TIME), id(row::DELAY_SYNC), id(row::DELAY_DIVISION),
        id(row::DELAY_FEEDBACK), id(row::DELAY_MIX), id(row::DELAY_PING_PONG),
        id(row::DELAY_COLOUR)}},
      {"Effects",
       "Reverb",
       7,
       {id(row::REVERB_ON), id(row::REVERB_SIZE), id(row::REVERB_DECAY), id(row::REVERB_DAMP),
        id(row::REVERB_MIX), id(row::REVERB_LOW_CUT), NONE, NONE}},
      {"Effects",
       "Output",
       8,
       {id(row::GAIN), id(row::TRIM), id(row::LIMIT), NONE, NONE, NONE, NONE, NONE}},
      // The matrix's routing is set in its panel; only the depths are worth a knob each.
      {"Matrix",
       "Mod Depths",
       9,
       {depth(0), depth(1), depth(2), depth(3), depth(4), depth(5), depth(6), depth(7)}},
  }};
}

}  // namespace

// Built at compile time, so it is ready before PLUGIN in plugin.cpp refers to it.
constexpr std::array<RemotePage, REMOTE_PAGE_COUNT> REMOTE_PAGES = make_pages();

}  // namespace zorbel
