// What the plug-in takes from the host's features: the URID map (required) with the URIDs it
// uses, and the host's log or standard error.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <optional>
#include <string_view>

namespace weftline_lv2 {

struct Urids {
  LV2_URID atom_sequence, atom_object, atom_blank, atom_chunk;
  LV2_URID atom_float, atom_double, atom_int, atom_long;
  LV2_URID midi_event, time_position, time_bpm;
  LV2_URID state_key;  // the product's one state property: the chunk
};

// Reports to the host's log with the plug-in's name in front, or to standard error without one.
class Log {
 public:
  Log(const LV2_Feature* const* features, const char* plugin_uri) noexcept;
  // Main thread only: the host's log may lock or allocate.
  void error(std::string_view message) const noexcept;
  void warning(std::string_view message) const noexcept;

 private:
  void write(bool error, std::string_view message) const noexcept;
  const LV2_Log_Log* log_ = nullptr;
  LV2_URID error_ = 0, warning_ = 0;
  const char* plugin_uri_;
};

// The host's feature of that URI, null without one.
const void* feature(const LV2_Feature* const* features, const char* uri) noexcept;

// The URIDs through the host's map; none when the host offers no urid:map.
std::optional<Urids> map_urids(const LV2_Feature* const* features, const char* state_key_uri);

}  // namespace weftline_lv2
