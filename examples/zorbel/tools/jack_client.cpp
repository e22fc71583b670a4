// The JACK client of `polyzorbel play`: ports, the process callback, wiring and JACK's reports.
//
// Threads: JACK calls `on_process` on its real-time thread; it reads the block's MIDI into the
// audio path's preallocated events, follows the transport and lets the path process: nothing there
// allocates, locks or makes a system call (jack_port_get_buffer, jack_midi_event_get and
// jack_transport_query are JACK's real-time-safe calls). The buffer-size, sample-rate and shutdown
// callbacks come on JACK's notification thread: they only set flags. The plug-in may be
// (re)activated on the main thread alone, so the main thread reads the flags and reactivates it
// through the path's hand-over, while the process callback plays silence for blocks the plug-in
// was not activated for.
#include "jack_client.hpp"

#include <jack/midiport.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace polyzorbel {
namespace {

using weftline_model::Error;

struct JackFree {
  void operator()(const char** ports) const noexcept { jack_free(static_cast<void*>(ports)); }
};
using PortList = std::unique_ptr<const char*[], JackFree>;

PortList physical_ports(jack_client_t* client, const char* type, unsigned long direction) {
  return PortList(jack_get_ports(client, nullptr, type, JackPortIsPhysical | direction));
}

std::string no_server_message() {
  const char* server = std::getenv("JACK_DEFAULT_SERVER");
  const std::string which = server && *server
                                ? "the JACK server \"" + std::string(server) + "\" is not running"
                                : "no JACK server is running";
  return which +
         ". Start one first, for example with `jackd -d alsa` or QjackCtl; on a "
         "desktop with PipeWire, JACK programs need PipeWire's JACK support (Debian package "
         "pipewire-jack): run `pw-jack polyzorbel play`";
}

// JACK prints its own complaints about a missing server while a client opens; our message says it.
void quiet(const char*) {}
void to_stderr(const char* message) { std::fprintf(stderr, "JACK: %s\n", message); }

}  // namespace

weftline_host::Transport follow_transport(const weftline_host::Transport& last,
                                          jack_transport_state_t state,
                                          const jack_position_t& position) noexcept {
  weftline_host::Transport t = last;
  const bool rolling = state == JackTransportRolling;
  if (rolling && (position.valid & JackPositionBBT) && std::isfinite(position.beats_per_minute) &&
      position.beats_per_minute > 0.0) {
    t.tempo = position.beats_per_minute;
  }
  t.flags = CLAP_TRANSPORT_HAS_TEMPO | (rolling ? uint32_t{CLAP_TRANSPORT_IS_PLAYING} : 0u);
  return t;
}

JackClient::JackClient(Token, jack_client_t* client, AudioPath& path)
    : client_(client), path_(path) {}

JackClient::~JackClient() { deactivate(); }

weftline_model::Result<std::unique_ptr<JackClient>> JackClient::open(const std::string& name,
                                                                     AudioPath& path) {
  jack_set_error_function(quiet);
  jack_status_t status{};
  jack_client_t* raw = jack_client_open(name.c_str(), JackNoStartServer, &status);
  jack_set_error_function(to_stderr);
  if (!raw) {
    if (status & JackServerFailed) return Error{no_server_message()};
    return Error{"JACK refused the client \"" + name + "\" (status " + std::to_string(status) + ")"};
  }
  auto client = std::make_unique<JackClient>(Token{}, raw, path);
  client->midi_in_ = jack_port_register(raw, MIDI_IN, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  client->left_ = jack_port_register(raw, OUT_LEFT, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  client->right_ = jack_port_register(raw, OUT_RIGHT, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  if (!client->midi_in_ || !client->left_ || !client->right_) {
    return Error{"JACK could not register the client's ports"};
  }
  JackClient* self = client.get();
  if (jack_set_process_callback(raw, on_process, self) != 0 ||
      jack_set_buffer_size_callback(raw, on_buffer_size, self) != 0 ||
      jack_set_sample_rate_callback(raw, on_sample_rate, self) != 0) {
    return Error{"JACK refused the client's callbacks"};
  }
  jack_on_info_shutdown(raw, on_shutdown, self);
  return client;
}

std::string JackClient::name() const { return jack_get_client_name(client_.get()); }

std::string JackClient::port_name(const char* port) const { return name() + ":" + port; }

uint32_t JackClient::sample_rate() const { return jack_get_sample_rate(client_.get()); }

uint32_t JackClient::buffer_size() const { return jack_get_buffer_size(client_.get()); }

weftline_model::Status JackClient::activate() {
  if (jack_activate(client_.get()) != 0) return Error{"JACK could not activate the client"};
  active_ = true;
  return {};
}

void JackClient::deactivate() {
  // A server that went away has stopped the client's threads already.
  if (active_ && !server_gone()) jack_deactivate(client_.get());
  active_ = false;
}

bool JackClient::connect(const char* from, const char* to) noexcept {
  const int code = jack_connect(client_.get(), from, to);
  return code == 0 || code == EEXIST;
}

std::vector<std::string> JackClient::connect_playback() {
  const PortList playback = physical_ports(client_.get(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
  if (!playback || !playback[0]) return {"there are no physical playback ports for the outputs"};
  // A mono device takes both sides.
  const std::array<const char*, 2> targets{playback[0], playback[1] ? playback[1] : playback[0]};
  const std::array<jack_port_t*, 2> outputs{left_, right_};
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < 2; ++i) {
    const char* from = jack_port_name(outputs[i]);
    if (!connect(from, targets[i])) failures.push_back(std::string(from) + " -> " + targets[i]);
  }
  return failures;
}

std::vector<std::string> JackClient::connect_midi_capture() {
  const PortList capture = physical_ports(client_.get(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
  std::vector<std::string> failures;
  for (std::size_t i = 0; capture && capture[i]; ++i) {
    if (!connect(capture[i], jack_port_name(midi_in_))) {
      failures.push_back(std::string(capture[i]) + " -> " + jack_port_name(midi_in_));
    }
  }
  return failures;
}

weftline_model::Status JackClient::connect_midi_from(const std::string& port) {
  const jack_port_t* source = jack_port_by_name(client_.get(), port.c_str());
  if (!source) return Error{"no JACK port is named \"" + port + "\" (see jack_lsp)"};
  if (!(jack_port_flags(source) & JackPortIsOutput) ||
      std::strcmp(jack_port_type(source), JACK_DEFAULT_MIDI_TYPE) != 0) {
    return Error{"\"" + port + "\" is not a MIDI output port"};
  }
  if (!connect(port.c_str(), jack_port_name(midi_in_))) {
    return Error{"JACK could not connect \"" + port + "\""};
  }
  return {};
}

std::string JackClient::gone_reason() const {
  return std::string(reason_.data(), strnlen(reason_.data(), reason_.size()));
}

// audio thread
int JackClient::on_process(jack_nframes_t frames, void* arg) noexcept {
  auto& self = *static_cast<JackClient*>(arg);
  void* midi = jack_port_get_buffer(self.midi_in_, frames);
  auto* left = static_cast<float*>(jack_port_get_buffer(self.left_, frames));
  auto* right = static_cast<float*>(jack_port_get_buffer(self.right_, frames));
  weftline_host::BlockEvents& events = self.path_.events();
  events.clear();
  const uint32_t count = jack_midi_get_event_count(midi);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t e;
    if (jack_midi_event_get(&e, midi, i) != 0) continue;
    if (const auto event = weftline_host::channel_message({e.buffer, e.size})) {
      events.push(e.time, *event);
    }
  }
  jack_position_t position;
  const jack_transport_state_t state = jack_transport_query(self.client_.get(), &position);
  self.transport_ = follow_transport(self.transport_, state, position);
  self.path_.process(self.transport_, {left, frames}, {right, frames});
  return 0;
}

int JackClient::on_buffer_size(jack_nframes_t, void* arg) noexcept {
  static_cast<JackClient*>(arg)->format_changed_.store(true);
  return 0;
}

int JackClient::on_sample_rate(jack_nframes_t, void* arg) noexcept {
  static_cast<JackClient*>(arg)->format_changed_.store(true);
  return 0;
}

// Written as a signal handler: no allocation, just the reason copied and the flag raised.
void JackClient::on_shutdown(jack_status_t, const char* reason, void* arg) noexcept {
  auto& self = *static_cast<JackClient*>(arg);
  if (reason) std::strncpy(self.reason_.data(), reason, self.reason_.size() - 1);
  self.gone_.store(true, std::memory_order_release);
}

}  // namespace polyzorbel
