// The editor's part of the plug-in state: selected pages and the current preset as text pairs.
#include <algorithm>
#include <charconv>

#include "weftline/editor.hpp"

namespace weftline {
namespace {

using weftline_presets::Place;

constexpr std::string_view PAGE_PREFIX = "page.";
constexpr std::string_view FACTORY_PREFIX = "factory:";
constexpr std::string_view USER_PREFIX = "user:";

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

std::string place_text(const Place& place) {
  if (place.kind == Place::Kind::Factory) {
    return std::string(FACTORY_PREFIX) + place.name.value_or("");
  }
  return std::string(USER_PREFIX) + place.name.value_or("");
}

}  // namespace

UiPairs EditorState::ui_state() const {
  UiPairs pairs;
  for (std::size_t g = 0; g < pages_.size(); ++g) {
    pairs.emplace_back(std::string(PAGE_PREFIX) + std::string(layout_->groups[g].name),
                       std::to_string(pages_[g]));
  }
  if (session_.name) pairs.emplace_back("preset.name", *session_.name);
  if (session_.comment) pairs.emplace_back("preset.comment", *session_.comment);
  if (session_.place) pairs.emplace_back("preset.place", place_text(*session_.place));
  if (session_.modified) pairs.emplace_back("preset.modified", "1");
  return pairs;
}

void EditorState::restore_ui_state(std::span<const std::pair<std::string, std::string>> pairs) {
  session_.name.reset();
  session_.comment.reset();
  session_.place.reset();
  session_.modified = false;
  for (const auto& [key, value] : pairs) {
    const std::string_view k = key;
    const std::string_view v = value;
    if (k == "preset.name") {
      session_.name = value;
    } else if (k == "preset.comment") {
      session_.comment = value;
    } else if (k == "preset.place") {
      session_.place.reset();
      if (v.starts_with(FACTORY_PREFIX)) {
        const std::string_view category = v.substr(FACTORY_PREFIX.size());
        const auto& setup = session_.presets;
        if (setup && !setup->factory.empty() &&
            std::any_of(setup->factory.begin(), setup->factory.end(),
                        [&](const auto& preset) { return preset.category == category; })) {
          session_.place = Place::factory(std::string(category));
        }
      } else if (v == USER_PREFIX) {
        session_.place = Place::user();
      } else if (v.starts_with(USER_PREFIX)) {
        session_.place = Place::user(std::string(v.substr(USER_PREFIX.size())));
      }
    } else if (k == "preset.modified") {
      session_.modified = v == "1";
    } else if (k.starts_with(PAGE_PREFIX)) {
      const auto group = layout_->page_group(k.substr(PAGE_PREFIX.size()));
      const auto page = parse_page(v);
      if (group && page && *page < layout_->groups[*group].page_count()) show_page(*group, *page);
    }
  }
}

}  // namespace weftline
