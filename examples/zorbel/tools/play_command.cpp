// polyzorbel play: the plug-in as a JACK instrument. The main thread owns the instance, the editor
// window and the state file; JACK's process thread plays the instance through the `AudioPath`.
// The main loop runs the editor's timers and display, reactivates the plug-in when JACK's sample
// rate or buffer size changes, and ends on a closed window, SIGINT, SIGTERM or a vanished server,
// saving the sound in every case.
#include "play_command.hpp"

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "audio_path.hpp"
#include "jack_client.hpp"
#include "state_file.hpp"
#include "tool_support.hpp"
#include "top_level_editor.hpp"
#include "weftline_host/embed.hpp"

namespace fs = std::filesystem;

namespace polyzorbel {
namespace {

constexpr const char* CLIENT_NAME = "PolyZorbel";
// How long the audio thread may take to hand the instance back: many blocks at any buffer size.
constexpr std::chrono::milliseconds HAND_OVER_TIMEOUT{2000};
// The main loop's longest wait: the editor's timer period, and how soon a signal is seen.
constexpr double LOOP_WAIT_MS = 16.0;

volatile std::sig_atomic_t stop_signal = 0;

void on_stop_signal(int signal) { stop_signal = signal; }

// SIGINT and SIGTERM end the loop; without SA_RESTART the loop's poll returns at once.
void catch_stop_signals() {
  struct sigaction action{};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void warn(const std::string& message) { std::fprintf(stderr, "polyzorbel: %s\n", message.c_str()); }

// The saved sound, when there is one; a damaged file is moved aside and the defaults stay.
void restore(weftline_host::Plugin& plugin, const fs::path& file) {
  auto bytes = read_state(file);
  if (!bytes) return warn(bytes.error() + "; starting from the default sound");
  if (!*bytes || plugin.load_state(**bytes, MAX_STATE_BYTES)) return;
  auto moved = set_aside(file);
  warn("the saved sound in " + file.string() + " is damaged; starting from the default sound (" +
       (moved ? "the file is kept as " + moved->string() : moved.error()) + ")");
}

// Whether the sound reached its file.
bool save(const weftline_host::Plugin& plugin, const std::optional<fs::path>& file) {
  if (!file) return true;
  const auto bytes = plugin.save_state();
  if (!bytes) {
    warn("the plug-in did not give its state; the sound was not saved");
    return false;
  }
  if (const auto written = write_state(*file, *bytes); !written) {
    warn(written.error() + "; the sound was not saved");
    return false;
  }
  return true;
}

void wire(JackClient& client, const PlayOptions& o) {
  std::vector<std::string> failures;
  if (o.connect) failures = client.connect_playback();
  if (o.connect && o.midi_inputs.empty()) {
    for (auto& f : client.connect_midi_capture()) failures.push_back(std::move(f));
  }
  for (const auto& port : o.midi_inputs) {
    if (const auto connected = client.connect_midi_from(port); !connected) {
      failures.push_back(connected.error());
    }
  }
  for (const auto& f : failures) warn("not connected: " + f);
}

}  // namespace

int cmd_play(const PlayOptions& o) {
  catch_stop_signals();
  Session session(o.plugin_path);
  weftline_host::Plugin& plugin = *session.plugin;
  AudioPath path(plugin);
  auto opened = JackClient::open(CLIENT_NAME, path);
  if (!opened) {
    warn(opened.error());
    return EXIT_NO_JACK;
  }
  JackClient& client = **opened;

  const auto state_file = standalone_state_path();
  if (state_file) {
    restore(plugin, *state_file);
  } else {
    warn("neither XDG_STATE_HOME nor HOME names an absolute folder: the sound will not be kept");
  }
  if (o.preset) apply_values(plugin, *o.preset);

  std::unique_ptr<TopLevelEditor> editor;
  if (auto shown = TopLevelEditor::open(plugin, o.scale)) {
    editor = std::move(*shown);
  } else {
    warn("no editor window (" + shown.error() + "); playing without one");
  }

  if (!path.activate(client.sample_rate(), client.buffer_size())) {
    fail("the plug-in refused to activate at " + std::to_string(client.sample_rate()) + " Hz");
  }
  if (const auto activated = client.activate(); !activated) fail(activated.error());
  // Reported at activation too; the plug-in already runs at what JACK says now.
  (void)client.take_format_change();
  wire(client, o);
  std::printf("PolyZorbel: JACK client \"%s\" at %u Hz, %u frames a block; the sound is kept in %s\n",
              client.name().c_str(), client.sample_rate(), client.buffer_size(),
              state_file ? state_file->c_str() : "no file");
  std::fflush(stdout);

  weftline_host::MainLoop loop(session.host, plugin);
  loop.watch(editor ? editor->window() : nullptr);
  bool failed = false;
  while (!stop_signal && !(editor && editor->close_requested()) && !client.server_gone()) {
    loop.step(LOOP_WAIT_MS);
    if (!client.take_format_change()) continue;
    const double rate = client.sample_rate();
    const uint32_t frames = client.buffer_size();
    if (rate == path.rate() && frames == path.max_frames()) continue;
    if (!path.deactivate(HAND_OVER_TIMEOUT)) {
      if (client.server_gone()) break;
      warn("JACK stopped running the client's blocks");
      failed = true;
      break;
    }
    if (!path.activate(rate, frames)) {
      warn("the plug-in refused to activate at " + std::to_string(rate) + " Hz");
      failed = true;
      break;
    }
    std::printf("PolyZorbel: JACK now runs at %g Hz, %u frames a block; the plug-in was reactivated\n",
                rate, frames);
    std::fflush(stdout);
  }

  // The audio thread stops processing itself while JACK still runs blocks; after that, or when
  // the server took the client's threads away, the main thread finishes the job.
  const bool gone = client.server_gone();
  if (!gone) (void)path.deactivate(HAND_OVER_TIMEOUT);
  client.deactivate();
  path.deactivate_stopped();
  editor.reset();
  const bool saved = save(plugin, state_file);
  const std::string where = state_file && saved ? "; the sound is saved in " + state_file->string() : "";
  if (gone) {
    const std::string reason = client.gone_reason();
    warn("the JACK server went away" + (reason.empty() ? "" : " (" + reason + ")") + where);
    return 1;
  }
  if (!failed) std::printf("PolyZorbel: stopped%s\n", where.c_str());
  return failed || !saved ? 1 : 0;
}

}  // namespace polyzorbel
