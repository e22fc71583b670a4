// A JACK client of the tests' own: sends MIDI to the standalone and records what it plays. Its
// process callback only copies into memory made beforehand, so it allocates nothing either. A take
// that lost blocks (the server ran a cycle without the probe) is known as such and taken again.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace jack_probe {

struct Midi {
  uint32_t frame;  // from the start of the take
  std::array<uint8_t, 3> bytes;
};

// A note on and its note off, on channel 1.
inline std::vector<Midi> note(uint8_t key, uint8_t velocity, uint32_t on, uint32_t off) {
  return {{on, {0x90, key, velocity}}, {off, {0x80, key, 0}}};
}

struct Recording {
  std::vector<float> left, right;
  uint32_t lost_blocks = 0;  // cycles the server ran during the take without the probe
};

// How many times a note is taken when takes lose blocks, before the test gives up on the server.
constexpr int TAKES = 3;

class Probe {
 public:
  // Opens "probe" (or JACK's variant of it) on the server JACK_DEFAULT_SERVER names.
  Probe() {
    jack_status_t status{};
    client_.reset(jack_client_open("probe", JackNoStartServer, &status));
    if (!client_) return;
    midi_out_ = jack_port_register(client_.get(), "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    in_[0] = jack_port_register(client_.get(), "in_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    in_[1] = jack_port_register(client_.get(), "in_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_.get(), on_process, this);
    if (jack_activate(client_.get()) != 0) client_.reset();
  }
  ~Probe() {
    if (client_) jack_deactivate(client_.get());
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  bool ok() const { return client_ != nullptr; }
  jack_client_t* client() const { return client_.get(); }
  double rate() const { return jack_get_sample_rate(client_.get()); }

  // Wires the probe to a client's "midi_in", "out_left" and "out_right".
  bool wire(const std::string& client) {
    return connect(jack_port_name(midi_out_), client + ":midi_in") &&
           connect(client + ":out_left", jack_port_name(in_[0])) &&
           connect(client + ":out_right", jack_port_name(in_[1]));
  }
  bool connect(const std::string& from, const std::string& to) {
    const int code = jack_connect(client_.get(), from.c_str(), to.c_str());
    return code == 0 || code == EEXIST;
  }

  // A take in progress: `midi` (sorted by frame) sent while `frames` frames are recorded.
  struct Take {
    std::vector<Midi> midi;
    Recording recording;
    std::size_t next_midi = 0;
    uint32_t at = 0;
    jack_nframes_t next_cycle = 0;  // the server's frame time at which the next block starts
    std::atomic<bool> done{false};
  };

  // Starts a take at the next block.
  std::unique_ptr<Take> start(std::vector<Midi> midi, uint32_t frames) {
    auto t = std::make_unique<Take>();
    t->midi = std::move(midi);
    t->recording = {std::vector<float>(frames), std::vector<float>(frames)};
    take_.store(t.get(), std::memory_order_release);
    return t;
  }
  // Waits for the take to end (allocating nothing); false when the server ran no blocks in time.
  bool finish(Take& t) {
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(5000 + 3000 * t.recording.left.size() / 48000);
    while (!t.done.load(std::memory_order_acquire)) {
      if (std::chrono::steady_clock::now() > limit) {
        take_.store(nullptr);
        // The callback may be inside the take right now: let it finish its block.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // A whole take, taken again (up to TAKES in all) while takes lose blocks: the last one then,
  // with its lost_blocks. An empty recording when the server ran no blocks in time.
  Recording take(const std::vector<Midi>& midi, uint32_t frames) {
    Recording r;
    for (int i = 0; i < TAKES && (i == 0 || r.lost_blocks > 0); ++i) {
      auto t = start(midi, frames);
      if (!finish(*t)) return {};
      r = std::move(t->recording);
    }
    return r;
  }

 private:
  struct Close {
    void operator()(jack_client_t* c) const noexcept { jack_client_close(c); }
  };

  static int on_process(jack_nframes_t frames, void* arg) noexcept {
    auto& self = *static_cast<Probe*>(arg);
    void* midi = jack_port_get_buffer(self.midi_out_, frames);
    jack_midi_clear_buffer(midi);
    Take* t = self.take_.load(std::memory_order_acquire);
    if (!t) return 0;
    const uint32_t length = static_cast<uint32_t>(t->recording.left.size());
    while (t->next_midi < t->midi.size() && t->midi[t->next_midi].frame < t->at + frames) {
      const Midi& m = t->midi[t->next_midi++];
      const uint32_t offset = m.frame > t->at ? m.frame - t->at : 0;
      jack_midi_event_write(midi, offset, m.bytes.data(), (m.bytes[0] & 0xF0) == 0xD0 ? 2 : 3);
    }
    // A block that does not start where the one before ended means the server went on without the
    // probe for a cycle or more: what `play` sent then is missing from the recording.
    const jack_nframes_t cycle = jack_last_frame_time(self.client_.get());
    if (t->at > 0 && cycle != t->next_cycle) ++t->recording.lost_blocks;
    t->next_cycle = cycle + frames;
    const uint32_t n = std::min(frames, length - t->at);
    for (int c = 0; c < 2; ++c) {
      const auto* in = static_cast<const float*>(jack_port_get_buffer(self.in_[c], frames));
      auto& out = c == 0 ? t->recording.left : t->recording.right;
      std::copy_n(in, n, out.begin() + t->at);
    }
    t->at += n;
    if (t->at >= length) {
      self.take_.store(nullptr, std::memory_order_relaxed);
      t->done.store(true, std::memory_order_release);
    }
    return 0;
  }

  std::unique_ptr<jack_client_t, Close> client_;
  jack_port_t* midi_out_ = nullptr;
  std::array<jack_port_t*, 2> in_{};
  std::atomic<Take*> take_{nullptr};
};

}  // namespace jack_probe
