// A long editor session through the built plug-in: the editor opened and closed again and again
// while another thread plays notes and host automation, with pointer drags (XTEST) during the
// automation, resizes, scale changes and dropped files in between. Memory, descriptors and the
// display's resources are measured before and after, and every gesture the host heard begun must
// have ended. CTest runs a short session; scripts/soak runs a long one (EDITOR_SOAK_CYCLES).
#include <malloc.h>
#include <unistd.h>
#include <xcb/res.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "weftline_host/events.hpp"
#include "window_fixture.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/params.hpp"
#include "zorbel_engine/rows.hpp"

namespace soak_test {

namespace fs = std::filesystem;
using weftline_host::HostWindow;
using weftline_host::MainLoop;

constexpr int SHORT_CYCLES = 50;
constexpr uint32_t BLOCK = 128;
constexpr double RATE = 48000.0;
constexpr std::array<double, 3> SCALES = {1.0, 1.5, 2.0};

clap_id id_of(uint32_t row) { return zorbel::PARAMS[row].id().value(); }

int cycles() {
  const char* text = std::getenv("EDITOR_SOAK_CYCLES");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : SHORT_CYCLES;
}

// What the process holds and what the display holds for everyone.
struct Footprint {
  long rss_kb = 0;
  std::size_t heap_bytes = 0;  // in use by malloc, including mapped blocks
  int descriptors = 0;
  uint64_t x_resources = 0;  // every client's, counted by the X-Resource extension
  uint32_t x_clients = 0;
};

int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n - 1;  // the iterator's own
}

long rss_kb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The display's clients and all their resources.
std::pair<uint32_t, uint64_t> x_resources(xcb_connection_t* c) {
  auto* clients = xcb_res_query_clients_reply(c, xcb_res_query_clients(c), nullptr);
  if (!clients) return {0, 0};
  uint64_t total = 0;
  const xcb_res_client_t* client = xcb_res_query_clients_clients(clients);
  const int count = xcb_res_query_clients_clients_length(clients);
  for (int i = 0; i < count; ++i) {
    auto* types = xcb_res_query_client_resources_reply(
        c, xcb_res_query_client_resources(c, client[i].resource_base), nullptr);
    if (!types) continue;
    const xcb_res_type_t* type = xcb_res_query_client_resources_types(types);
    for (int t = 0; t < xcb_res_query_client_resources_types_length(types); ++t)
      total += type[t].count;
    std::free(types);
  }
  std::free(clients);
  return {static_cast<uint32_t>(count), total};
}

Footprint footprint(xcb_connection_t* display) {
  malloc_trim(0);
  const struct mallinfo2 heap = mallinfo2();
  Footprint f;
  f.rss_kb = rss_kb();
  f.heap_bytes = heap.uordblks + heap.hblkhd;
  f.descriptors = open_descriptors();
  std::tie(f.x_clients, f.x_resources) = x_resources(display);
  return f;
}

// Gesture begins and ends the host heard, per parameter; written by the audio thread only.
struct Gestures {
  std::map<clap_id, int> open;
  int begun = 0;
  int ended = 0;
  int unmatched_ends = 0;
  void take(const weftline_host::OutputEvents& out) {
    for (const auto& e : out.events) {
      const uint16_t type = e.header().type;
      if (type != CLAP_EVENT_PARAM_GESTURE_BEGIN && type != CLAP_EVENT_PARAM_GESTURE_END) continue;
      const clap_id id = e.as<clap_event_param_gesture_t>().param_id;
      if (type == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
        ++begun;
        ++open[id];
      } else {
        ++ended;
        if (--open[id] < 0) {
          ++unmatched_ends;
          open[id] = 0;
        }
      }
    }
  }
  int still_open() const {
    int n = 0;
    for (const auto& [id, count] : open) n += count;
    return n;
  }
};

// The host's audio thread: chords, the pedal of time passing, and automation of the cutoff, the
// resonance and (now and then) the knob being dragged, until told to stop.
void play(weftline_host::Plugin& plugin, const std::atomic<bool>& stop, Gestures& gestures,
          uint64_t& blocks) {
  plugin.start_processing();
  weftline_host::AudioOut out(2, BLOCK);
  weftline_host::OutputEvents captured;
  const clap_id low_pass = id_of(zorbel_engine::row::LOW_PASS);
  const clap_id reso = id_of(zorbel_engine::row::RESO);
  const clap_id fine = id_of(zorbel_engine::row::FINE);
  auto next = std::chrono::steady_clock::now();
  while (!stop.load(std::memory_order_acquire)) {
    weftline_host::EventList events;
    const auto key = static_cast<int16_t>(48 + blocks % 24);
    if (blocks % 64 == 0) events.note_on(0, key, 0.8).note_on(0, key + 7, 0.7);
    if (blocks % 64 == 40) events.note_off(3, key).note_off(3, key + 7);
    events.param(BLOCK / 2, low_pass, static_cast<double>(blocks % 200) / 200.0);
    if (blocks % 4 == 0) events.param(0, reso, static_cast<double>(blocks % 50) / 50.0);
    if (blocks % 97 == 0) events.param(7, fine, (blocks % 2 ? 0.25 : -0.25));
    captured.events.clear();
    plugin.process(BLOCK, events.block(0, BLOCK, true), &out, &captured);
    gestures.take(captured);
    ++blocks;
    // At the pace of a real device, so the main thread gets its share of the processor.
    next += std::chrono::microseconds(static_cast<int64_t>(BLOCK * 1e6 / RATE));
    std::this_thread::sleep_until(next);
    if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds(50)) {
      next = std::chrono::steady_clock::now();
    }
  }
  plugin.stop_processing();
}

class EditorSoak : public EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    if (HasFatalFailure()) return;
    char dir[] = "/tmp/pz-soak-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    // The instance keeps its user presets here, never in the tester's home.
    if (const char* before = std::getenv("XDG_DATA_HOME")) data_home_before = before;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    std::ofstream(root / "drop.preset") << zorbel::FACTORY_PRESETS[3].text;
    std::ofstream(root / "odd.preset")
        << "# weftline preset\nformat = 1\nname = \xff\xfe\np7 = nan\n";
    std::ofstream(root / "note.txt") << "not a preset";
    display = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(display));
  }
  void TearDown() override {
    if (display) xcb_disconnect(display);
    if (data_home_before) {
      setenv("XDG_DATA_HOME", data_home_before->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
    EditorWindowTest::TearDown();
  }

  // One session of the editor: opened at `scale`, a knob dragged while automation arrives, a
  // resize, a file dropped, closed.
  void cycle(weftline_host::Plugin& p, HostWindow& window, MainLoop& loop, int n) {
    const double scale = SCALES[n % SCALES.size()];
    ASSERT_TRUE(gui->set_scale(p.clap(), scale));
    ASSERT_TRUE(set_parent(p, window)) << "opening " << n;
    loop.run_for(30);
    const xcb_window_t editor = editor_of(window);
    ASSERT_NE(editor, XCB_NONE) << "opening " << n;

    const auto& knob = zorbel::CONTROLS[zorbel::control_named("knob.fine")->value].rect;
    const auto x = int32_t((knob.x + knob.w / 2) * scale);
    const auto y = int32_t((knob.y + knob.h / 2) * scale);
    window.move_pointer(x, y);
    window.button(1, true);
    for (int step = 1; step <= 4; ++step) {
      window.move_pointer(x, y - int32_t((n % 2 ? 6 : -6) * step * scale));
      loop.run_for(8);
    }
    window.button(1, false);
    window.move_pointer(5, 5);
    loop.run_for(10);

    if (n % 3 == 0) {  // the host resizes the editor, then back
      ASSERT_TRUE(
          gui->set_size(p.clap(), uint32_t(1000 * scale / 1.5), uint32_t(532 * scale / 1.5)));
      loop.run_for(10);
    }
    if (n % 4 == 1) {  // a file dropped from a file manager
      static const std::array<const char*, 3> FILES = {"drop.preset", "odd.preset", "note.txt"};
      window.drop_files(editor, 40, 40, {(root / FILES[(n / 4) % FILES.size()]).string()});
      loop.run_until(
          [&] {
            return window.drop == HostWindow::Drop::Finished ||
                   window.drop == HostWindow::Drop::Refused;
          },
          500);
    }
    gui->destroy(p.clap());
    loop.run_for(2);
  }

  fs::path root;
  std::optional<std::string> data_home_before;
  xcb_connection_t* display = nullptr;
};

TEST_F(EditorSoak, OpenAndCloseWhilePlayingLeavesNothingBehind) {
  auto instance = create(host);
  ASSERT_TRUE(instance->init());
  ASSERT_TRUE(instance->activate(RATE, 1, BLOCK));
  auto window = parent();
  MainLoop loop(host, *instance);
  loop.watch(window.get());

  Gestures gestures;
  uint64_t blocks = 0;
  std::atomic<bool> stop{false};
  std::thread audio([&] { play(*instance, stop, gestures, blocks); });

  // A few rounds first: libraries and caches take what they keep for the process.
  const int n = cycles();
  for (int i = 0; i < 6 && !HasFatalFailure(); ++i) cycle(*instance, *window, loop, i);
  window->sync();
  const Footprint before = footprint(display);
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < n && !HasFatalFailure(); ++i) cycle(*instance, *window, loop, i);
  window->sync();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Let the audio thread take what the last session left on the link.
  loop.run_for(50);
  stop.store(true, std::memory_order_release);
  audio.join();
  const Footprint after = footprint(display);

  std::printf(
      "soak: %d cycles in %.1f s, %llu blocks; heap %zu -> %zu bytes (%+lld), RSS %ld -> %ld kB "
      "(%+ld), descriptors %d -> %d, X clients %u -> %u, X resources %llu -> %llu; gestures "
      "%d begun, %d ended\n",
      n, seconds, static_cast<unsigned long long>(blocks), before.heap_bytes, after.heap_bytes,
      static_cast<long long>(after.heap_bytes) - static_cast<long long>(before.heap_bytes),
      before.rss_kb, after.rss_kb, after.rss_kb - before.rss_kb, before.descriptors,
      after.descriptors, before.x_clients, after.x_clients,
      static_cast<unsigned long long>(before.x_resources),
      static_cast<unsigned long long>(after.x_resources), gestures.begun, gestures.ended);

  constexpr long long HEAP_LIMIT = 2 << 20;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine and answers mallinfo2 with zeros: growth
  // says nothing there. Leaks are its own to report.
  constexpr bool MEMORY_MEASURED = false;
#else
  constexpr bool MEMORY_MEASURED = true;
#endif
  if (MEMORY_MEASURED) {
    EXPECT_LT(static_cast<long long>(after.heap_bytes) - static_cast<long long>(before.heap_bytes),
              HEAP_LIMIT);
    EXPECT_LT((after.rss_kb - before.rss_kb) * 1024, HEAP_LIMIT);
  }
  EXPECT_EQ(after.descriptors, before.descriptors);
  EXPECT_EQ(after.x_clients, before.x_clients);
  EXPECT_EQ(after.x_resources, before.x_resources);
  EXPECT_TRUE(window->children().empty());
  window->pump();
  std::printf("soak: %d X errors on the host's window\n", window->x_errors);
  EXPECT_EQ(window->x_errors, 0) << "the host's window and drags";
  EXPECT_FALSE(host.logged(CLAP_LOG_ERROR));
  // Every drag reached the host as a gesture, and every gesture ended.
  EXPECT_GE(gestures.begun, n);
  EXPECT_EQ(gestures.begun, gestures.ended);
  EXPECT_EQ(gestures.unmatched_ends, 0);
  EXPECT_EQ(gestures.still_open(), 0);
}

}  // namespace soak_test
