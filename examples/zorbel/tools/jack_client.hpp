// The JACK client of `polyzorbel play`: a MIDI input and two audio outputs around an `AudioPath`,
// the wiring to the machine's ports, and what JACK's other threads report (a new sample rate or
// buffer size, the server going away) kept for the main thread to act on.
#pragma once

#include <jack/jack.h>
#include <jack/transport.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "audio_path.hpp"
#include "weftline_model/result.hpp"

namespace polyzorbel {

// The tempo a block is played at: JACK's while its transport rolls with a tempo, else the last
// one it gave (the host library's default before it gave any), marked playing only while rolling.
weftline_host::Transport follow_transport(const weftline_host::Transport& last,
                                          jack_transport_state_t state,
                                          const jack_position_t& position) noexcept;

class JackClient {
 public:
  // Port names, as other programs see them after "<client>:".
  static constexpr const char* MIDI_IN = "midi_in";
  static constexpr const char* OUT_LEFT = "out_left";
  static constexpr const char* OUT_RIGHT = "out_right";

  // A client named `name` (or JACK's variant of it when taken) on the server JACK_DEFAULT_SERVER
  // names (else the default one), never starting a server. The error says how to start one.
  static weftline_model::Result<std::unique_ptr<JackClient>> open(const std::string& name,
                                                                  AudioPath& path);
  struct Token {
   private:
    Token() = default;
    friend class JackClient;
  };
  JackClient(Token, jack_client_t* client, AudioPath& path);
  ~JackClient();
  JackClient(const JackClient&) = delete;
  JackClient& operator=(const JackClient&) = delete;

  std::string name() const;
  // Full port names ("PolyZorbel:midi_in").
  std::string port_name(const char* port) const;
  uint32_t sample_rate() const;
  uint32_t buffer_size() const;

  // Starts and stops the process callbacks; after `deactivate` no callback runs any more.
  [[nodiscard]] weftline_model::Status activate();
  void deactivate();

  // ---- wiring (main thread, once active); each answers what failed, one line a connection ----
  // The outputs to the first two physical playback ports.
  std::vector<std::string> connect_playback();
  // Every physical MIDI capture port to the input.
  std::vector<std::string> connect_midi_capture();
  // One MIDI output port, by its full name, to the input.
  [[nodiscard]] weftline_model::Status connect_midi_from(const std::string& port);

  // ---- reports of JACK's other threads, taken by the main thread ----
  // Whether the sample rate or buffer size changed since the last call.
  bool take_format_change() noexcept { return format_changed_.exchange(false); }
  bool server_gone() const noexcept { return gone_.load(std::memory_order_acquire); }
  // JACK's reason for closing the client, once the server is gone.
  std::string gone_reason() const;

 private:
  // Connects unless already connected; false when JACK refused.
  bool connect(const char* from, const char* to) noexcept;

  struct Close {
    void operator()(jack_client_t* c) const noexcept { jack_client_close(c); }
  };
  static int on_process(jack_nframes_t frames, void* self) noexcept;
  static int on_buffer_size(jack_nframes_t frames, void* self) noexcept;
  static int on_sample_rate(jack_nframes_t rate, void* self) noexcept;
  static void on_shutdown(jack_status_t code, const char* reason, void* self) noexcept;

  std::unique_ptr<jack_client_t, Close> client_;
  AudioPath& path_;
  jack_port_t* midi_in_ = nullptr;
  jack_port_t* left_ = nullptr;
  jack_port_t* right_ = nullptr;
  bool active_ = false;
  // the process thread's own
  weftline_host::Transport transport_;
  // from the notification thread
  std::atomic<bool> format_changed_{false};
  std::atomic<bool> gone_{false};
  std::array<char, 256> reason_{};
};

}  // namespace polyzorbel
