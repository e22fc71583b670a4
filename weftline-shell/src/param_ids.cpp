// Parameter ids <-> table rows.
#include "weftline_shell/param_ids.hpp"

#include <algorithm>
#include <string>

namespace weftline_shell {

// Keeps (id, row) pairs in a vector sorted by id. build fills and sorts it, and returns an error
// instead when a row has no id or two rows share one; index then relies on that order for its
// binary search.
weftline_model::Result<ParamIds> ParamIds::build(ParamTable table) {
  ParamIds ids;
  ids.pairs_.reserve(table.size());
  for (uint32_t row = 0; row < table.size(); ++row) {
    const auto id = table[row].id();
    if (!id) {
      return weftline_model::error("param " + std::to_string(row) + " (\"" + std::string(table[row].name) +
             "\") has no id. Give every ParamSpec a stable `.id(n)`; hosts save automation and "
             "projects against it");
    }
    ids.pairs_.emplace_back(*id, row);
  }
  std::stable_sort(ids.pairs_.begin(), ids.pairs_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Equal ids now sit side by side, so comparing neighbours is enough; the stable sort names the
  // earlier row first.
  for (std::size_t i = 1; i < ids.pairs_.size(); ++i) {
    if (ids.pairs_[i].first == ids.pairs_[i - 1].first) {
      return weftline_model::error("params \"" + std::string(table[ids.pairs_[i - 1].second].name) + "\" and \"" +
             std::string(table[ids.pairs_[i].second].name) + "\" share id " +
             std::to_string(ids.pairs_[i].first) + ". Param ids must be unique");
    }
  }
  return ids;
}

std::optional<uint32_t> ParamIds::index(uint32_t id) const noexcept {
  const auto it = std::lower_bound(pairs_.begin(), pairs_.end(), id,
                                   [](const auto& pair, uint32_t key) { return pair.first < key; });
  // The search stops at the first id not below the key: among 1, 2, 3, 10 a lookup of 4 lands on
  // 10.
  if (it == pairs_.end() || it->first != id) return std::nullopt;
  return it->second;
}

}  // namespace weftline_shell
