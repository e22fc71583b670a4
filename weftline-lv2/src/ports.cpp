// The plug-in's LV2 ports.
#include "weftline_lv2/ports.hpp"

#include <map>

namespace weftline_lv2 {
// Derives port symbols from row names, tells rows with equal symbols apart, and lists the
// automatable rows as control ports.
std::string to_symbol(std::string_view name) {
  std::string out;
  bool gap = false;
  for (const char c : name) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      // A gap is only noted here and written before the next letter or digit: "Mix (%)" gives
      // "mix", "2nd Osc" gives "p_2nd_osc".
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (out.empty() || (out[0] >= '0' && out[0] <= '9')) out.insert(0, "p_");
  return out;
}

std::vector<std::string> port_symbols(weftline_shell::ParamTable table) {
  std::vector<std::string> symbols;
  std::map<std::string, int> uses;
  for (const auto& spec : table) {
    symbols.push_back(to_symbol(spec.name));
    ++uses[symbols.back()];
  }
  for (std::size_t row = 0; row < table.size(); ++row) {
    if (uses[symbols[row]] > 1) {
      // Each row sharing a symbol gets a suffix, the first too: "mix" with ids 7 and 9 becomes
      // "mix_7" and "mix_9". A row without an id uses its index.
      symbols[row] += '_' + std::to_string(table[row].id().value_or(static_cast<uint32_t>(row)));
    }
  }
  return symbols;
}

std::vector<ControlPort> control_ports(weftline_shell::ParamTable table) {
  // Made from the whole table, so a row without a port can still cause a suffix on one that has a
  // port.
  const std::vector<std::string> symbols = port_symbols(table);
  std::vector<ControlPort> ports;
  for (uint32_t row = 0; row < table.size(); ++row) {
    if (table[row].automatable) ports.push_back({row, symbols[row]});
  }
  return ports;
}

}  // namespace weftline_lv2
