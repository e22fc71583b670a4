// One PolyZorbel instance through the host library: extensions, ports, lifecycle and audio.
#include <xmmintrin.h>

#include <cmath>

#include "alloc_counter.hpp"
#include "plugin_fixture.hpp"

namespace {

using weftline_host::AudioOut;
using weftline_host::EventList;
using weftline_host::OutputEvents;

// Takes one plug-in instance through what a host may do with it: query extensions and ports,
// activate and deactivate, process blocks of many shapes, and misuse it. The plug-in and the
// logging host come from the fixture, and a refusal is judged by the return value and, in several
// tests, by what the host logged. A test must activate before it expects audio, and must
// deactivate before it activates at another rate.
TEST_F(PluginTest, AnswersItsExtensions) {
  for (const char* id : {"clap.gui", "clap.params", "clap.note-ports", "clap.audio-ports",
                         "clap.latency", "clap.timer-support"}) {
    EXPECT_NE(plugin->extension<void>(id), nullptr) << id;
  }
  EXPECT_EQ(plugin->extension<void>("clap.note-name"), nullptr);
  EXPECT_EQ(plugin->extension<void>("clap.gui.x"), nullptr);
  const auto* latency = plugin->extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
  EXPECT_EQ(latency->get(plugin->clap()), 0u);
}

TEST_F(PluginTest, HasOneStereoOutputAndOneNoteInput) {
  const auto* audio = plugin->extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
  const clap_plugin_t* p = plugin->clap();
  EXPECT_EQ(audio->count(p, true), 0u);
  EXPECT_EQ(audio->count(p, false), 1u);
  clap_audio_port_info_t a{};
  ASSERT_TRUE(audio->get(p, 0, false, &a));
  EXPECT_EQ(a.id, 0u);
  EXPECT_STREQ(a.name, "main");
  EXPECT_EQ(a.flags, CLAP_AUDIO_PORT_IS_MAIN);
  EXPECT_EQ(a.channel_count, 2u);
  EXPECT_STREQ(a.port_type, "stereo");
  EXPECT_EQ(a.in_place_pair, CLAP_INVALID_ID);
  EXPECT_FALSE(audio->get(p, 1, false, &a));
  EXPECT_FALSE(audio->get(p, 0, true, &a));

  const auto* notes = plugin->extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
  EXPECT_EQ(notes->count(p, true), 1u);
  EXPECT_EQ(notes->count(p, false), 0u);
  clap_note_port_info_t n{};
  ASSERT_TRUE(notes->get(p, 0, true, &n));
  EXPECT_STREQ(n.name, "notes");
  EXPECT_EQ(n.supported_dialects,
            CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE);
  EXPECT_EQ(n.preferred_dialect, CLAP_NOTE_DIALECT_CLAP);
  EXPECT_FALSE(notes->get(p, 0, false, &n));
}

TEST_F(PluginTest, ActivatesAgainAfterDeactivation) {
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    ASSERT_TRUE(plugin->activate(rate, 1, 1024)) << rate;
    // The second call is refused and logged, but the first activation stays in force, so one
    // deactivate is enough before the next rate.
    EXPECT_FALSE(plugin->activate(rate, 1, 1024));
    EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "activated twice"));
    plugin->deactivate();
  }
}

TEST_F(PluginTest, RendersFiniteAudioAtEveryChannelCountAndBlockSize) {
  ASSERT_TRUE(plugin->activate(48000.0, 1, 4096));
  plugin->start_processing();
  for (uint32_t channels : {1u, 2u, 4u}) {
    for (uint32_t frames : {0u, 1u, 33u, 512u, 4096u}) {
      EventList events;
      // The offsets scale with the block: at 33 frames the second note falls on 16 and the bend on
      // 11, while at 0 and 1 frames all land on 0. No note is released between rounds, so later
      // rounds start with notes still held.
      events.note_on(0, 60, 0.9).note_on(frames / 2, 64, 0.5).midi(frames / 3, 0xE0, 0x7F, 0x7F);
      // Keeps at least one sample per channel in the round that processes 0 frames.
      AudioOut out(channels, std::max(frames, 1u));
      // A marker value: channels the plug-in must not touch are checked for it afterwards.
      for (auto& ch : out.data) std::fill(ch.begin(), ch.end(), 3.0f);
      ASSERT_EQ(plugin->process(frames, events.all(), &out), CLAP_PROCESS_CONTINUE);
      for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t i = 0; i < frames; ++i) {
          const float v = out.data[c][i];
          if (c < 2) {
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 4.0f) << c << "/" << i;
          } else {
            ASSERT_EQ(v, 3.0f) << "channels past the second are left alone";
          }
        }
      }
    }
  }
}

TEST_F(PluginTest, RefusesSixtyFourBitOnlyBuffers) {
  ASSERT_TRUE(plugin->activate(48000.0, 1, 512));
  // The buffer offers only double samples, so the plug-in has no float channel to write to and
  // must report an error.
  AudioOut out(2, 64, /*only_f64=*/true);
  EventList none;
  EXPECT_EQ(plugin->process(64, none.all(), &out), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "expected f32 audio"));
}

TEST_F(PluginTest, ProcessOutsideActivationIsHostMisbehaviour) {
  AudioOut out(2, 64);
  EventList none;
  EXPECT_EQ(plugin->process(64, none.all(), &out), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(host.logged(CLAP_LOG_HOST_MISBEHAVING));
}

TEST_F(PluginTest, RestoresTheFloatingPointModeAfterProcess) {
  ASSERT_TRUE(plugin->activate(48000.0, 1, 512));
  const unsigned before = _mm_getcsr();
  // These are the flush-to-zero (0x8000) and denormals-are-zero (0x0040) bits of the SSE control
  // register. They must start clear, or a process call that left them set would not show.
  ASSERT_EQ(before & 0x8040u, 0u);
  AudioOut out(2, 256);
  EventList events;
  events.note_on(0, 48, 1.0);
  plugin->process(256, events.all(), &out);
  EXPECT_EQ(_mm_getcsr(), before);
}

TEST_F(PluginTest, AudioThreadDoesNotAllocate) {
  ASSERT_TRUE(plugin->activate(48000.0, 1, 512));
  plugin->start_processing();
  EventList events;
  // Forty notes start 12 frames apart, the last at frame 468 of 512, so voices must also be stolen
  // while allocations are counted.
  for (int i = 0; i < 40; ++i) {
    events.note_on(static_cast<uint64_t>(i * 12), static_cast<int16_t>(36 + i), 0.8);
    events.param(static_cast<uint64_t>(i * 12), 4, i / 40.0);
  }
  events.midi(100, 0xB0, 64, 127).midi(200, 0xE0, 0, 0).note_off(300, 40).choke(310, 41);
  const clap_input_events_t* list = events.all();
  AudioOut out(2, 512);
  OutputEvents captured;
  // Room for the captured events is set aside now, because a growing vector inside the watched
  // scope would count as an allocation.
  captured.events.reserve(10000);
  const auto* params = plugin->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
  // Buffers, event list and process struct are all built before the watch starts, so the count
  // covers the calls alone.
  clap_process_t p = weftline_host::bare_process(512, out, list, captured.clap());
  {
    alloc_counter::Watch watch;
    for (int block = 0; block < 20; ++block) plugin->clap()->process(plugin->clap(), &p);
    params->flush(plugin->clap(), list, captured.clap());
    // The block after the reset is watched too, since voices start again there from a cleared
    // state.
    plugin->clap()->reset(plugin->clap());
    plugin->clap()->process(plugin->clap(), &p);
    EXPECT_EQ(watch.allocations(), 0u);
  }
}

TEST_F(PluginTest, SurvivesAbsurdSampleRatesAndGarbage) {
  EXPECT_FALSE(plugin->activate(0.0, 1, 512));
  EXPECT_FALSE(plugin->activate(-48000.0, 1, 512));
  // NaN compares false with everything, so a test such as rate <= 0 would not catch it.
  EXPECT_FALSE(plugin->activate(std::nan(""), 1, 512));
  for (double rate : {8000.0, 384000.0}) {
    ASSERT_TRUE(plugin->activate(rate, 1, 512)) << rate;
    EventList events;
    for (int i = 0; i < 300; ++i) {
      // The casts keep the low byte: i = 7 gives 259, which becomes status 3. As 37 is odd, the
      // first 256 steps reach every status byte once, valid or not, and data bytes above 127 occur
      // as well.
      events.midi(static_cast<uint64_t>(i), static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11),
                  static_cast<uint8_t>(i * 5));
      // Ids run from 0 to 129 over and over, and 1e300 is beyond what a float can hold.
      events.param(static_cast<uint64_t>(i), static_cast<clap_id>(i % 130), (i % 7 == 0) ? 1e300 : -1e9);
    }
    AudioOut out(2, 512);
    ASSERT_EQ(plugin->process(512, events.all(), &out), CLAP_PROCESS_CONTINUE);
    for (float v : out.data[0]) ASSERT_TRUE(std::isfinite(v));
    plugin->deactivate();
  }
}

}  // namespace
