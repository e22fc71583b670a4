// The editor busy on the main thread (view ticks, knob drags, undo, meters and scope drawn, host
// reads) while another thread processes notes and host automation: the two halves of one plug-in
// instance meet only through the link, which ThreadSanitizer (the tsan preset) checks here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "weftline/view.hpp"
#include "weftline_clap/entry.hpp"
#include "weftline_clap/instance.hpp"
#include "weftline_core/assets.hpp"
#include "weftline_host/events.hpp"
#include "weftline_host/host.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_presets/memory_store.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"
#include "zorbel_engine/rows.hpp"

namespace {

using weftline_core::RawEvent;

constexpr uint32_t BLOCK = 128;
constexpr double RATE = 48000.0;

std::unique_ptr<weftline_presets::PresetStore> memory_store(const weftline_clap::ProductInfo&) {
  return std::make_unique<weftline_presets::MemoryStore>();
}

// The plug-in as shipped, but its user presets kept in memory: the test touches no user files.
const weftline_clap::WeftlinePlugin& product() {
  static const weftline_clap::WeftlinePlugin p = [] {
    weftline_clap::WeftlinePlugin copy = zorbel::PLUGIN;
    copy.preset_store = memory_store;
    return copy;
  }();
  return p;
}

// One initialised, active instance made through the framework's factory in this process.
class ThreadedInstance {
 public:
  ThreadedInstance() {
    weftline_clap::entry_init(product(), "");
    const auto* factory = static_cast<const clap_plugin_factory_t*>(
        weftline_clap::entry_get_factory(CLAP_PLUGIN_FACTORY_ID));
    plugin = factory->create_plugin(factory, host.clap(), zorbel::ID);
    EXPECT_TRUE(plugin->init(plugin));
    EXPECT_TRUE(plugin->activate(plugin, RATE, 1, BLOCK));
  }
  ~ThreadedInstance() {
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    weftline_clap::entry_deinit();
  }
  weftline_clap::MainThread& main() const { return weftline_clap::Instance::from(plugin)->main(); }
  weftline_clap::Shared& shared() const { return weftline_clap::Instance::from(plugin)->shared(); }
  const clap_plugin_params_t* params() const {
    return static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
  }

  weftline_host::Host host;
  const clap_plugin_t* plugin = nullptr;
};

// What the audio thread saw: its blocks and the gestures the editor's drags became.
struct Played {
  uint64_t blocks = 0;
  int begun = 0;
  int ended = 0;
};

// The host's audio thread: blocks of chords and automation of the cutoff and the level until told
// to stop.
Played play(const clap_plugin_t* plugin, const std::atomic<bool>& stop) {
  plugin->start_processing(plugin);
  weftline_host::AudioOut out(2, BLOCK);
  weftline_host::OutputEvents sink;
  const clap_id cutoff = zorbel::PARAMS[zorbel_engine::row::LOW_PASS].id().value();
  const clap_id gain = zorbel::PARAMS[zorbel_engine::row::GAIN].id().value();
  Played played;
  uint64_t& blocks = played.blocks;
  while (!stop.load(std::memory_order_acquire)) {
    weftline_host::EventList events;
    const int16_t key = static_cast<int16_t>(48 + blocks % 24);
    if (blocks % 8 == 0)
      events.note_on(0, key, 0.8).note_on(1, key + 4, 0.8).note_on(2, key + 7, 0.8);
    if (blocks % 8 == 6) events.note_off(5, key, 0.0).note_off(5, key + 4).note_off(5, key + 7);
    events.param(BLOCK / 2, cutoff, static_cast<double>(blocks % 100) / 100.0);
    if (blocks % 16 == 0) events.param(0, gain, blocks % 32 == 0 ? 0.5 : 0.8);
    sink.events.clear();
    clap_process_t p =
        weftline_host::bare_process(BLOCK, out, events.block(0, BLOCK, true), sink.clap());
    p.steady_time = static_cast<int64_t>(blocks * BLOCK);
    plugin->process(plugin, &p);
    for (const auto& e : sink.events) {
      if (e.header().type == CLAP_EVENT_PARAM_GESTURE_BEGIN) ++played.begun;
      if (e.header().type == CLAP_EVENT_PARAM_GESTURE_END) ++played.ended;
    }
    ++blocks;
  }
  plugin->stop_processing(plugin);
  return played;
}

TEST(EditorAudioThreads, EditorTicksWhileTheAudioThreadPlays) {
  ThreadedInstance instance;
  std::atomic<bool> stop{false};
  Played played;
  std::thread audio([&] { played = play(instance.plugin, stop); });

  const auto& cell = instance.main().editor;
  std::unique_ptr<weftline::EditorView> view;
  {
    auto state = cell.write();
    ASSERT_TRUE(state);
    view = std::make_unique<weftline::EditorView>(
        cell, *state,
        std::make_unique<weftline_core::EmbeddedRaster>(zorbel::FACEPLATE,
                                                        weftline_core::FACEPLATE_FILL));
  }
  const weftline_core::Rect knob = zorbel::CONTROLS[zorbel::control_named("knob.fine")->value].rect;
  const float x = knob.x + knob.w / 2;
  const float y = knob.y + knob.h / 2;
  weftline_core::Pixmap frame(view->frame_size().first, view->frame_size().second);
  const clap_id fine = zorbel::PARAMS[zorbel_engine::row::FINE].id().value();

  // About two seconds of editor at the window's 16 ms pace, without waiting between ticks.
  double now = 0.0;
  int drags = 0;
  for (int tick = 0; tick < 400; ++tick) {
    now += 16.0;
    {
      auto state = cell.write();
      ASSERT_TRUE(state);
      view->tick(*state, now);
      if (tick % 10 == 0) view->handle(*state, RawEvent::press(now, x, y));
      if (tick % 10 > 0 && tick % 10 < 8)
        view->handle(*state, RawEvent::move(now, x, y - 3 * (tick % 10)));
      if (tick % 10 == 8) {
        view->handle(*state, RawEvent::release(now, x, y - 24));
        ++drags;
      }
      if (tick % 50 == 49) {
        weftline_core::Modifiers ctrl;
        ctrl.control = ctrl.command = true;
        view->handle(*state, RawEvent::key_named(now, "z", true, ctrl));
      }
      view->render(*state, frame);
    }
    // What the plug-in's timer does around the window's tick, and a host reading values.
    instance.main().request_flush_if_wanted(instance.shared());
    double value = 0.0;
    instance.params()->get_value(instance.plugin, fine, &value);
  }
  {
    auto state = cell.write();
    view->cancel(*state);
    view.reset();
  }
  // The last drag's end still has to cross the link.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop.store(true, std::memory_order_release);
  audio.join();

  EXPECT_EQ(drags, 40);
  EXPECT_GT(played.blocks, 0u);
  EXPECT_GE(played.begun, drags) << "every drag reached the host as a gesture";
  EXPECT_EQ(played.begun, played.ended);
  instance.main().pump();
  auto state = cell.read();
  ASSERT_TRUE(state);
  EXPECT_FALSE(state->model().any_gesture_open());
  const auto low_pass = zorbel_engine::row::LOW_PASS;
  EXPECT_NE(state->model().value(low_pass), zorbel::PARAMS[low_pass].default_value)
      << "the host's automation reached the editor";
}

}  // namespace
