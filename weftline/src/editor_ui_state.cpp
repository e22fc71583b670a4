// The editor's part of the plug-in state: selected pages, the current preset and the tuning as
// text pairs.
#include <algorithm>
#include <charconv>

#include "weftline/editor.hpp"

namespace weftline {
namespace {

constexpr std::string_view PAGE_PREFIX = "page.";

// An unsigned 16-bit decimal with an optional leading "+"; nothing for anything else.
std::optional<uint16_t> parse_page(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  uint16_t page = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return page;
}

}  // namespace

UiPairs EditorState::ui_state() const {
  UiPairs pairs;
  for (std::size_t g = 0; g < pages_.size(); ++g) {
    pairs.emplace_back(std::string(PAGE_PREFIX) + std::string(layout_->groups[g].name),
                       std::to_string(pages_[g]));
  }
  session_.append_pairs(pairs);
  if (tuning_.current()) append_tuning_pairs(tuning_.current()->files, pairs);
  return pairs;
}

void EditorState::restore_ui_state(std::span<const std::pair<std::string, std::string>> pairs) {
  session_.clear_record();
  for (const auto& [key, value] : pairs) {
    const std::string_view k = key;
    if (session_.restore_pair(k, value)) continue;
    if (k.starts_with(PAGE_PREFIX)) {
      const auto group = layout_->page_group(k.substr(PAGE_PREFIX.size()));
      const auto page = parse_page(value);
      if (group && page && *page < layout_->groups[*group].page_count()) show_page(*group, *page);
    }
  }
}

}  // namespace weftline
