// The synth's parameter table: 117 rows addressed by row (CLAP id = row + 1), their label lists
// and named rows. How many entries a choice row offers and the ranges the engine relies on are the
// engine's (zorbel_engine/row_ranges.hpp); the table is built from them and checked against them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weftline_model/param.hpp"
#include "zorbel_engine/row_ranges.hpp"
#include "zorbel_engine/rows.hpp"

namespace zorbel {

inline constexpr std::size_t PARAM_COUNT = zorbel_engine::row::COUNT;

extern const std::array<weftline_model::ParamSpec, PARAM_COUNT> PARAMS;

// ---- label lists shared by several rows ----

// Modulation sources, in source-number order.
inline constexpr auto MOD_SOURCE_LABELS = std::to_array<std::string_view>({
    "Env",         "LFO",         "Velocity", "Key",   "Mod Wheel",  "Aftertouch",
    "Note Random", "Spread",      "Stack Pos", "Gate", "Voice Index", "Delay",
    "Pitch Bend",  "Chorus LFO",  "S&H",       "Constant"});

// "Scale By": no second source, then the sources.
inline constexpr auto MOD_SCALE_BY_LABELS = std::to_array<std::string_view>({
    "None",        "Env",        "LFO",        "Velocity",   "Key",   "Mod Wheel",
    "Aftertouch",  "Note Random", "Spread",    "Stack Pos",  "Gate",  "Voice Index",
    "Delay",       "Pitch Bend",  "Chorus LFO", "S&H",       "Constant"});

// Modulation destinations, in destination-number order.
inline constexpr auto MOD_DEST_LABELS = std::to_array<std::string_view>({
    "Pitch",  "VCO 2 Pitch", "Balance",     "Low Pass",      "High Pass",  "Cutoff",
    "Reso",   "Amp",         "Pan",         "Attack",        "Decay",      "Env Length",
    "Vibrato Depth", "Filter Env", "VCO 1 Pitch", "Vibrato Speed", "Repeat Rate"});

// Curves applied to a source (and to the "Scale By" source).
inline constexpr auto MOD_CURVE_LABELS = std::to_array<std::string_view>({
    "Lin", "Exp", "Log", "Bipolar", "Bipolar Exp", "Bipolar Log",
    "Abs", "Abs Exp", "Abs Log", "Unipolar", "Unipolar Exp", "Unipolar Log"});

// Note values of the synced delay; dotted ('.') and triplet ('T') forms follow each straight one.
inline constexpr auto DELAY_DIVISION_LABELS = std::to_array<std::string_view>({
    "1/1",  "1/1.",  "1/1T",  "1/2",  "1/2.",  "1/2T",  "1/4",  "1/4.",  "1/4T",
    "1/8",  "1/8.",  "1/8T",  "1/16", "1/16.", "1/16T", "1/32", "1/32.", "1/32T"});

// Voices per note.
inline constexpr auto WIDTH_LABELS = std::to_array<std::string_view>({
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"});

// ---- named rows (row = CLAP id - 1) ----
namespace row = zorbel_engine::row;

// ---- the modulation matrix's rows ----
using zorbel_engine::is_mod_row;
using zorbel_engine::mod_field;
using zorbel_engine::mod_slot;
using zorbel_engine::MOD_SLOT_COUNT;
using zorbel_engine::MOD_SLOT_FIELDS;
using zorbel_engine::mod_slot_row;
using zorbel_engine::ModField;

}  // namespace zorbel
