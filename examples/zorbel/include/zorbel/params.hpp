// The synth's parameter table: 117 rows addressed by row (CLAP id = row + 1), their label lists
// and named rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weftline_model/param.hpp"
#include "zorbel_engine/rows.hpp"

namespace zorbel {

inline constexpr std::size_t PARAM_COUNT = 117;

extern const std::array<weftline_model::ParamSpec, PARAM_COUNT> PARAMS;

// ---- label lists shared by several rows ----

// Modulation sources, in source-number order.
inline constexpr std::array<std::string_view, 16> MOD_SOURCE_LABELS{
    "Env",         "LFO",         "Velocity", "Key",   "Mod Wheel",  "Aftertouch",
    "Note Random", "Spread",      "Stack Pos", "Gate", "Voice Index", "Delay",
    "Pitch Bend",  "Chorus LFO",  "S&H",       "Constant"};

// "Scale By": no second source, then the sources.
inline constexpr std::array<std::string_view, 17> MOD_SCALE_BY_LABELS{
    "None",        "Env",        "LFO",        "Velocity",   "Key",   "Mod Wheel",
    "Aftertouch",  "Note Random", "Spread",    "Stack Pos",  "Gate",  "Voice Index",
    "Delay",       "Pitch Bend",  "Chorus LFO", "S&H",       "Constant"};

// Modulation destinations, in destination-number order.
inline constexpr std::array<std::string_view, 17> MOD_DEST_LABELS{
    "Pitch",  "VCO 2 Pitch", "Balance",     "Low Pass",      "High Pass",  "Cutoff",
    "Reso",   "Amp",         "Pan",         "Attack",        "Decay",      "Env Length",
    "Vibrato Depth", "Filter Env", "VCO 1 Pitch", "Vibrato Speed", "Repeat Rate"};

// Curves applied to a source (and to the "Scale By" source).
inline constexpr std::array<std::string_view, 12> MOD_CURVE_LABELS{
    "Lin", "Exp", "Log", "Bipolar", "Bipolar Exp", "Bipolar Log",
    "Abs", "Abs Exp", "Abs Log", "Unipolar", "Unipolar Exp", "Unipolar Log"};

// Note values of the synced delay; dotted ('.') and triplet ('T') forms follow each straight one.
inline constexpr std::array<std::string_view, 18> DELAY_DIVISION_LABELS{
    "1/1",  "1/1.",  "1/1T",  "1/2",  "1/2.",  "1/2T",  "1/4",  "1/4.",  "1/4T",
    "1/8",  "1/8.",  "1/8T",  "1/16", "1/16.", "1/16T", "1/32", "1/32.", "1/32T"};

// Voices per note.
inline constexpr std::array<std::string_view, 16> WIDTH_LABELS{
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};

// ---- named rows (row = CLAP id - 1) ----
namespace row = zorbel_engine::row;

// ---- the modulation matrix's rows ----
inline constexpr uint32_t MOD_SLOT_COUNT = 8;
inline constexpr uint32_t MOD_SLOT_FIELDS = 7;

// The seven rows of one slot, in row order.
enum class ModField : uint32_t { On, Source, Dest, Curve, ScaleBy, ScaleCurve, Depth };

// Row of one field of matrix slot `slot` (0-based: slot 0 is "Mod 1").
constexpr uint32_t mod_slot_row(uint32_t slot, ModField field) {
  return row::MOD_FIRST + MOD_SLOT_FIELDS * slot + static_cast<uint32_t>(field);
}

// Whether a row belongs to the matrix.
constexpr bool is_mod_row(uint32_t r) { return r >= row::MOD_FIRST && r <= row::MOD_LAST; }

static_assert(mod_slot_row(MOD_SLOT_COUNT - 1, ModField::Depth) == row::MOD_LAST);

}  // namespace zorbel
