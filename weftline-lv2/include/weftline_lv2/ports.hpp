// The plug-in's LV2 ports: one atom input for MIDI and time, a stereo audio output, and one control
// input per automatable row. The Turtle and the instance both read this layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_shell/param_ids.hpp"

namespace weftline_lv2 {

inline constexpr uint32_t EVENTS_PORT = 0;
inline constexpr uint32_t OUT_LEFT_PORT = 1;
inline constexpr uint32_t OUT_RIGHT_PORT = 2;
inline constexpr uint32_t FIRST_CONTROL_PORT = 3;

struct ControlPort {
  uint32_t row;
  std::string symbol;  // hosts save port values under it
};

// The automatable rows in table order, port FIRST_CONTROL_PORT + i for entry i. Hidden rows have no
// port: they travel in the state chunk only.
std::vector<ControlPort> control_ports(weftline_shell::ParamTable table);

// A name as an LV2 symbol: ASCII letters and digits in lower case, every other run of characters
// one '_', never starting with a digit ("p_" in front).
std::string to_symbol(std::string_view name);

// A row's name as an LV2 symbol: ASCII letters and digits in lower case, every other run of
// characters one '_', never starting with a digit. Names that give the same symbol get their
// row's id appended, so every symbol is unique and stays with its row across versions.
std::vector<std::string> port_symbols(weftline_shell::ParamTable table);

}  // namespace weftline_lv2
