// "clap.voice-info": how many voices the product plays, so a host can size its note routing.
#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

bool get(const clap_plugin_t* plugin, clap_voice_info_t* info) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "clap.voice-info called before init");
      return false;
    }
    if (!info) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "voice-info get without an info structure");
      return false;
    }
    const VoiceInfo& voices = self.product().voices;
    info->voice_count = voices.count;
    info->voice_capacity = voices.capacity;
    info->flags = voices.overlapping_notes ? CLAP_VOICE_INFO_SUPPORTS_OVERLAPPING_NOTES : 0;
    return true;
  });
}

}  // namespace

const clap_plugin_voice_info_t VOICE_INFO_EXTENSION{get};

}  // namespace weftline_clap
