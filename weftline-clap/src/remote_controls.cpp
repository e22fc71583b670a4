// "clap.remote-controls": the product's pages of eight parameters for a host's hardware controls.
#include <algorithm>
#include <cstring>

#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

// Gives the host the product's pages unchanged and checks those pages against the parameter table.
// get copies parameter ids without translating them, which works only while the marker for an
// empty slot equals CLAP's invalid id, as asserted here. remote_pages_fault applies the rules that
// get relies on but does not test itself.
static_assert(RemotePage::NO_PARAM == CLAP_INVALID_ID);

// Copies a name into a fixed CLAP field, cut to fit and always terminated.
template <std::size_t N>
void put_name(char (&field)[N], std::string_view text) {
  // The cleared field supplies the terminator, as the view need not end in a zero: with N = 8, a
  // ten-byte name keeps its first seven bytes.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

uint32_t count(const clap_plugin_t* plugin) {
  return guarded(plugin, 0u, [](Instance& self) -> uint32_t {
    return static_cast<uint32_t>(self.product().remote_pages.size());
  });
}

bool get(const clap_plugin_t* plugin, uint32_t index, clap_remote_controls_page_t* page) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!page) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "remote-controls get without a page structure");
      return false;
    }
    const auto pages = self.product().remote_pages;
    if (index >= pages.size()) return false;
    const RemotePage& p = pages[index];
    put_name(page->section_name, p.section);
    put_name(page->page_name, p.name);
    page->page_id = p.id;
    // std::copy checks no bounds, so a page must not hold more ids than param_ids has room for.
    std::copy(p.params.begin(), p.params.end(), page->param_ids);
    page->is_for_preset = false;
    return true;
  });
}

}  // namespace

const clap_plugin_remote_controls_t REMOTE_CONTROLS_EXTENSION{count, get};

// Checks a product's pages against its parameter table; the first fault, or nothing.
std::optional<std::string> remote_pages_fault(std::span<const RemotePage> pages, ParamTable table,
                                              const ParamIds& ids) {
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const RemotePage& page = pages[i];
    const std::string where = "remote page \"" + std::string(page.name) + "\"";
    // Each page is compared with the earlier ones only, so a repeated id is reported on the later
    // page.
    for (std::size_t j = 0; j < i; ++j) {
      if (pages[j].id == page.id) return where + " repeats page id " + std::to_string(page.id);
    }
    for (const uint32_t id : page.params) {
      if (id == RemotePage::NO_PARAM) continue;
      const auto row = ids.index(id);
      if (!row)
        return where + " names parameter id " + std::to_string(id) + ", which does not exist";
      // The row comes from ids but indexes table, so the two arguments have to describe the same
      // parameters.
      if (!table[*row].automatable) {
        return where + " names \"" + std::string(table[*row].name) +
               "\", which the host cannot automate";
      }
    }
  }
  return std::nullopt;
}

}  // namespace weftline_clap
