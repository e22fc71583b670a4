// Parameter ids <-> table rows: the stable ids hosts, presets and the state chunk address rows by.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "weftline_model/param.hpp"
#include "weftline_model/result.hpp"

namespace weftline_shell {

using ParamTable = std::span<const weftline_model::ParamSpec>;

// The id a row without one is written under (CLAP's invalid id).
inline constexpr uint32_t NO_ID = 0xffffffffu;

// Sorted (id, row) pairs; immutable once built.
class ParamIds {
 public:
  // The table's ids, or the message naming the offending rows.
  static weftline_model::Result<ParamIds> build(ParamTable table);

  std::optional<uint32_t> index(uint32_t id) const noexcept;
  std::size_t size() const noexcept { return pairs_.size(); }

 private:
  std::vector<std::pair<uint32_t, uint32_t>> pairs_;
};

}  // namespace weftline_shell
