// What the plug-in takes from the host's features.
#include "weftline_lv2/host.hpp"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <cstdio>
#include <cstring>

namespace weftline_lv2 {

// Finds features by URI in the host's null-terminated array and builds the URID mapping and the
// log on that search. `feature` returns the data of the first match, so a feature whose data is
// null looks the same as a missing one. `map_urids` and `Log` look up the map separately, so a log
// can still report on standard error that the map is missing.
const void* feature(const LV2_Feature* const* features, const char* uri) noexcept {
  if (features == nullptr) return nullptr;
  for (; *features != nullptr; ++features) {
    if ((*features)->URI != nullptr && std::strcmp((*features)->URI, uri) == 0)
      return (*features)->data;
  }
  return nullptr;
}

std::optional<Urids> map_urids(const LV2_Feature* const* features, const char* state_key_uri) {
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  if (map == nullptr || map->map == nullptr) return std::nullopt;
  auto id = [&](const char* uri) { return map->map(map->handle, uri); };
  // Filled by position: the order here must match the member order of `Urids`, or events would be
  // compared with the wrong type.
  return Urids{id(LV2_ATOM__Sequence), id(LV2_ATOM__Object),         id(LV2_ATOM__Blank),
               id(LV2_ATOM__Chunk),    id(LV2_ATOM__Float),          id(LV2_ATOM__Double),
               id(LV2_ATOM__Int),      id(LV2_ATOM__Long),           id(LV2_MIDI__MidiEvent),
               id(LV2_TIME__Position), id(LV2_TIME__beatsPerMinute), id(state_key_uri)};
}

Log::Log(const LV2_Feature* const* features, const char* plugin_uri) noexcept
    : plugin_uri_(plugin_uri) {
  const auto* log = static_cast<const LV2_Log_Log*>(feature(features, LV2_LOG__log));
  const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
  // The log names each entry's kind by URID: without a map it cannot be used.
  if (log == nullptr || log->printf == nullptr || map == nullptr || map->map == nullptr) return;
  // Set only once both features are usable; until then `log_` is null and `write` uses standard
  // error.
  log_ = log;
  error_ = map->map(map->handle, LV2_LOG__Error);
  warning_ = map->map(map->handle, LV2_LOG__Warning);
}

void Log::error(std::string_view message) const noexcept { write(true, message); }
void Log::warning(std::string_view message) const noexcept { write(false, message); }

void Log::write(bool error, std::string_view message) const noexcept {
  // A string_view need not end in a null byte, so its length goes along as the precision of %.*s.
  const int n = static_cast<int>(message.size());
  if (log_ != nullptr) {
    log_->printf(log_->handle, error ? error_ : warning_, "%s: %.*s\n", plugin_uri_, n,
                 message.data());
  } else {
    std::fprintf(stderr, "%s: %.*s\n", plugin_uri_, n, message.data());
  }
}

}  // namespace weftline_lv2
