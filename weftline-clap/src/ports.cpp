// "clap.audio-ports", "clap.note-ports" and "clap.latency": one stereo output, one note input, no latency.
#include <cstring>

#include "weftline_clap/instance.hpp"

namespace weftline_clap {
namespace {

// Describes a fixed port layout to the host from constants, without asking whether the instance is
// initialised. The counts and the getters have to agree: a getter accepts only index 0, and only
// on the side where its count is 1. Port names go through set_name, which clears the field and
// copies at most N - 1 characters, so a longer name is cut and still terminated.
template <std::size_t N>
void set_name(char (&field)[N], const char* name) {
  std::memset(field, 0, N);
  std::strncpy(field, name, N - 1);
}

uint32_t audio_count(const clap_plugin_t* plugin, bool is_input) {
  return guarded(plugin, 0u, [&](Instance&) -> uint32_t { return is_input ? 0u : 1u; });
}

bool audio_get(const clap_plugin_t* plugin, uint32_t index, bool is_input,
               clap_audio_port_info_t* info) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!info) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "audio port query without an info structure");
      return false;
    }
    if (is_input || index != 0) return false;
    info->id = 0;
    set_name(info->name, "main");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // There is no audio input to share a buffer with, so the output names no partner for in-place
    // processing.
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
  });
}

uint32_t note_count(const clap_plugin_t* plugin, bool is_input) {
  return guarded(plugin, 0u, [&](Instance&) -> uint32_t { return is_input ? 1u : 0u; });
}

bool note_get(const clap_plugin_t* plugin, uint32_t index, bool is_input,
              clap_note_port_info_t* info) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!info) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "note port query without an info structure");
      return false;
    }
    if (!is_input || index != 0) return false;
    info->id = 0;
    info->supported_dialects =
        CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE;
    // The preferred dialect has to be one of the bits set in supported_dialects, so change the two
    // together.
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    set_name(info->name, "notes");
    return true;
  });
}

uint32_t latency_get(const clap_plugin_t*) { return 0; }

}  // namespace

const clap_plugin_audio_ports_t AUDIO_PORTS_EXTENSION{audio_count, audio_get};
const clap_plugin_note_ports_t NOTE_PORTS_EXTENSION{note_count, note_get};
const clap_plugin_latency_t LATENCY_EXTENSION{latency_get};

}  // namespace weftline_clap
