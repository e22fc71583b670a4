// The audio processor through the CLAP callbacks: batching at event times, tempo, buffers,
// parameter events, the flush paths and the real-time rules.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <limits>

#include "alloc_counter.hpp"
#include "test_product.hpp"
#include "weftline_host/events.hpp"
#include "weftline_host/plugin.hpp"

namespace {

using test_product::Call;
using test_product::recorder;
using weftline_host::AudioOut;
using weftline_host::EventList;
using weftline_host::OutputEvents;

// An active, processing instance of the test product with a recording engine.
class ProcessorTest : public ::testing::Test {
 protected:
  // Activation itself records engine calls (one SetParam for each parameter row, then a Reset), so
  // the recorder is cleared last. Every test then sees only the calls it causes itself.
  void SetUp() override {
    ASSERT_TRUE(plugin()->activate(plugin(), 48000.0, 1, 4096));
    ASSERT_TRUE(plugin()->start_processing(plugin()));
    recorder().clear();
  }
  // CLAP wants these in this order: processing has to stop before the plugin may be deactivated.
  void TearDown() override {
    plugin()->stop_processing(plugin());
    plugin()->deactivate(plugin());
  }
  const clap_plugin_t* plugin() const { return instance.plugin; }

  // Runs one process call built from the arguments. An empty transport becomes a null transport
  // pointer, a null `out` becomes zero output buffers, and without `captured` the output events
  // land in a local sink. The process struct points at locals of this function, so nothing it
  // refers to may be used after the return.
  clap_process_status run(uint32_t frames, EventList& events, AudioOut* out,
                          std::optional<weftline_host::Transport> transport = weftline_host::Transport{},
                          OutputEvents* captured = nullptr) {
    OutputEvents sink;
    clap_event_transport_t t{};
    if (transport) {
      t.header = {sizeof(t), 0, 0, CLAP_EVENT_TRANSPORT, 0};
      t.flags = transport->flags;
      t.tempo = transport->tempo;
    }
    clap_process_t p{};
    p.frames_count = frames;
    p.transport = transport ? &t : nullptr;
    p.audio_outputs = out ? &out->buffer : nullptr;
    p.audio_outputs_count = out ? 1 : 0;
    p.in_events = events.block(0, frames, true);
    p.out_events = captured ? captured->clap() : sink.clap();
    return plugin()->process(plugin(), &p);
  }

  // Gives the frame count of each engine render in call order. The split points are the running
  // sums: {5, 85, 38} means renders that start at frames 0, 5 and 90 and end at 128.
  std::vector<std::size_t> process_lengths() const {
    std::vector<std::size_t> lengths;
    for (const Call& c : recorder().of(Call::Process)) lengths.push_back(c.frames);
    return lengths;
  }

  // Declared before the instance, which is built from it. Members are destroyed in reverse order,
  // so the host outlives the plugin that calls into it.
  weftline_host::Host host;
  test_product::Instance instance{host};
};

TEST_F(ProcessorTest, BlockWithoutEventsIsOneEngineCall) {
  EventList none;
  AudioOut out(2, 256);
  EXPECT_EQ(run(256, none, &out), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(process_lengths(), std::vector<std::size_t>{256});
  // The last sample of the second channel shows that the render reached both the final frame and
  // the final channel.
  EXPECT_FLOAT_EQ(out.data[1][255], recorder().fill);
}

TEST_F(ProcessorTest, BlocksSplitOncePerDistinctEventTime) {
  struct Case {
    std::vector<uint32_t> times;
    uint32_t frames;
    std::vector<std::size_t> expected;
  };
  // With {5, 5, 5, 90} the engine renders 5 frames, takes three notes at once, renders 90 - 5 = 85
  // frames, takes the fourth note and renders the remaining 128 - 90 = 38. Events at time 0 must
  // not cause an empty render, which is why {0, 0, 64} gives two calls and not three.
  const std::vector<Case> cases = {
      {{0, 0, 64}, 128, {64, 64}},
      {{10}, 128, {10, 118}},
      {{5, 5, 5, 90}, 128, {5, 85, 38}},
      {{127}, 128, {127, 1}},
      {{200}, 128, {128}},    // beyond the block: applied, nothing rendered past the end
      {{0, 64}, 0, {}},       // zero frames: events applied, nothing rendered
  };
  for (const Case& c : cases) {
    recorder().clear();
    EventList events;
    for (uint32_t t : c.times) events.note_on(t, 60, 1.0);
    // The zero-frame case still gets a buffer of one frame, so only the frame count passed to
    // `run` is zero and not the storage behind the output.
    AudioOut out(2, std::max<uint32_t>(c.frames, 1));
    EXPECT_EQ(run(c.frames, events, &out), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(process_lengths(), c.expected) << "first event at " << c.times.front();
    // Every note has to arrive, including the one at 200 in a block of 128 and those in the block
    // without frames.
    EXPECT_EQ(recorder().of(Call::Note).size(), c.times.size());
  }
}

TEST_F(ProcessorTest, OutOfOrderEventsNeverRenderAFrameTwice) {
  // A misbehaving host list: times 64 then 10.
  static std::vector<clap_event_note_t> notes;
  // The callbacks below convert to plain function pointers and so cannot capture. Static storage
  // lets them reach the notes by name while the list's context pointer stays null.
  notes = {{{sizeof(clap_event_note_t), 64, 0, CLAP_EVENT_NOTE_ON, 0}, -1, 0, 0, 60, 1.0},
           {{sizeof(clap_event_note_t), 10, 0, CLAP_EVENT_NOTE_ON, 0}, -1, 0, 0, 62, 1.0}};
  clap_input_events_t list{nullptr, [](const clap_input_events_t*) -> uint32_t { return 2; },
                           [](const clap_input_events_t*, uint32_t i) -> const clap_event_header_t* {
                             return &notes[i].header;
                           }};
  AudioOut out(2, 128);
  OutputEvents sink;
  clap_process_t p = weftline_host::bare_process(128, out, &list, sink.clap());
  EXPECT_EQ(plugin()->process(plugin(), &p), CLAP_PROCESS_CONTINUE);
  // The first note splits the block at 64. The second one, at 10, lies behind the frames already
  // rendered, so it is applied at 64 without another split, and the rest is 128 - 64 = 64 frames.
  // Going back to 10 would render 54 frames again.
  EXPECT_EQ(process_lengths(), (std::vector<std::size_t>{64, 64}));
  EXPECT_EQ(recorder().of(Call::Note).size(), 2u);
}

TEST_F(ProcessorTest, EventsReachTheEngineBeforeTheFramesAtTheirTime) {
  EventList events;
  events.note_on(10, 60, 0.5).param(10, 1, 0.75);
  AudioOut out(2, 64);
  run(64, events, &out);
  const auto& calls = recorder().calls;
  std::vector<Call::Kind> kinds;
  for (const Call& c : calls) kinds.push_back(c.kind);
  // Tempo comes first, then the 10 frames before the events, then both events in list order, then
  // the remaining 54 frames. The note and the parameter share a time, so no render may fall
  // between them.
  const std::vector<Call::Kind> expected = {Call::Tempo, Call::Process, Call::Note,
                                            Call::SetParam, Call::Process};
  EXPECT_EQ(kinds, expected);
}

TEST_F(ProcessorTest, TempoFallsBackTo120) {
  const double inf = std::numeric_limits<double>::infinity();
  // A tempo counts only when the transport exists, its flag is set and the value is finite and
  // above zero. NaN needs its own case because every ordered comparison with it is false, so a
  // test such as `tempo <= 0` alone would let it through.
  const std::vector<std::pair<std::optional<weftline_host::Transport>, double>> cases = {
      {weftline_host::Transport{93.5, CLAP_TRANSPORT_HAS_TEMPO}, 93.5},
      {std::nullopt, 120.0},
      {weftline_host::Transport{93.5, 0}, 120.0},
      {weftline_host::Transport{0.0, CLAP_TRANSPORT_HAS_TEMPO}, 120.0},
      {weftline_host::Transport{-10.0, CLAP_TRANSPORT_HAS_TEMPO}, 120.0},
      {weftline_host::Transport{inf, CLAP_TRANSPORT_HAS_TEMPO}, 120.0},
      {weftline_host::Transport{std::nan(""), CLAP_TRANSPORT_HAS_TEMPO}, 120.0},
  };
  for (const auto& [transport, tempo] : cases) {
    recorder().clear();
    EventList none;
    AudioOut out(2, 16);
    run(16, none, &out, transport);
    // One tempo call is expected per block. The assert also guards the index on the next line.
    ASSERT_EQ(recorder().of(Call::Tempo).size(), 1u);
    EXPECT_EQ(recorder().of(Call::Tempo)[0].tempo, tempo);
  }
}

TEST_F(ProcessorTest, UsesAtMostTwoOutputChannels) {
  for (uint32_t channels : {1u, 2u, 4u}) {
    recorder().clear();
    EventList none;
    AudioOut out(channels, 32);
    // A known value in every channel makes untouched ones recognisable. With four channels, the
    // first two must hold the engine's fill and the last two must still hold 7.
    for (auto& ch : out.data) std::fill(ch.begin(), ch.end(), 7.0f);
    EXPECT_EQ(run(32, none, &out), CLAP_PROCESS_CONTINUE);
    ASSERT_EQ(recorder().of(Call::Process).size(), 1u);
    EXPECT_EQ(recorder().of(Call::Process)[0].channels, std::min(channels, 2u));
    for (uint32_t c = 0; c < channels; ++c) {
      EXPECT_FLOAT_EQ(out.data[c][31], c < 2 ? recorder().fill : 7.0f) << channels << " channels";
    }
  }
}

TEST_F(ProcessorTest, SixtyFourBitOnlyOutputFails) {
  // The note at time 0 would reach the engine if events were applied before the buffers are
  // checked. Its absence from the recorder proves that the check comes first.
  EventList events;
  events.note_on(0, 60, 1.0);
  AudioOut out(2, 32, /*only_f64=*/true);
  EXPECT_EQ(run(32, events, &out), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "expected f32 audio"));
  EXPECT_TRUE(recorder().of(Call::Note).empty());
  EXPECT_TRUE(recorder().of(Call::Process).empty());
  EXPECT_EQ(recorder().of(Call::Tempo).size(), 1u);  // tempo is handled before the buffers
}

TEST_F(ProcessorTest, MissingChannelPointerIsABufferError) {
  EventList none;
  AudioOut out(2, 32);
  // The first channel stays valid, so checking only the first pointer would not catch this.
  out.pointers[1] = nullptr;
  EXPECT_EQ(run(32, none, &out), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR));
}

TEST_F(ProcessorTest, NoOutputPortStillAppliesEvents) {
  EventList events;
  events.note_on(3, 60, 1.0).param(9, 1, 0.25);
  // Having no output is not an error, unlike an output that cannot be used. Parameters and notes
  // must still take effect, but there is nothing to render into and so no split at 3 or 9.
  EXPECT_EQ(run(64, events, nullptr), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(recorder().of(Call::Note).size(), 1u);
  EXPECT_EQ(recorder().of(Call::SetParam).size(), 1u);
  EXPECT_TRUE(recorder().of(Call::Process).empty());
}

TEST_F(ProcessorTest, ParameterEventsAreClampedAndFiltered) {
  struct Case {
    clap_id id;
    double value;
    bool applied;
    uint32_t row;
    float expected;
  };
  // Ids map to rows as 1 to 0, 2 to 1, 3 to 2 and 10 to 3, and the engine is addressed by row.
  // Infinity clamps to the upper bound like any value that is too large, while NaN has no place in
  // a range and is dropped. Ids 0, 4 and CLAP_INVALID_ID have no row, so their events are ignored.
  const std::vector<Case> cases = {
      {2, 1.7, true, 1, 1.0f},      // toggle clamped
      {3, 0.6, true, 2, 1.0f},      // choice rounded
      {1, -3.0, true, 0, 0.0f},     // continuous clamped
      {10, 5.5, true, 3, 5.5f},     // id differs from row + 1
      {1, std::numeric_limits<double>::infinity(), true, 0, 1.0f},
      {1, std::nan(""), false, 0, 0.0f},
      {0, 0.5, false, 0, 0.0f},
      {4, 0.5, false, 0, 0.0f},
      {CLAP_INVALID_ID, 0.5, false, 0, 0.0f},
  };
  for (const Case& c : cases) {
    recorder().clear();
    EventList events;
    events.param(0, c.id, c.value);
    AudioOut out(2, 8);
    run(8, events, &out);
    const auto sets = recorder().of(Call::SetParam);
    ASSERT_EQ(sets.size(), c.applied ? 1u : 0u) << "id " << c.id << " value " << c.value;
    if (c.applied) {
      EXPECT_EQ(sets[0].index, c.row);
      EXPECT_EQ(sets[0].value, c.expected);
    }
  }
}

TEST_F(ProcessorTest, SkipsEventsOutsideTheCoreSpaceAndUnknownTypes) {
  EventList events;
  // Apart from its space id 7 this is a valid note. Type numbers have a meaning only within their
  // own space, so CLAP_EVENT_NOTE_ON must not be recognised here.
  clap_event_note_t foreign{{sizeof(clap_event_note_t), 0, 7, CLAP_EVENT_NOTE_ON, 0}, -1, 0, 0, 60, 1.0};
  clap_event_header_t unknown{sizeof(clap_event_header_t), 0, 0, 999, 0};
  // The header claims 8 bytes, less than a note event takes up. The type alone must not lead to a
  // read of the note fields, since they lie beyond the claimed size.
  clap_event_note_t short_event{{8, 0, 0, CLAP_EVENT_NOTE_ON, 0}, -1, 0, 0, 60, 1.0};
  events.raw(0, foreign.header).raw(0, unknown).raw(0, short_event.header);
  // One field is out of bounds in each of the first three: key 128 is above 127, channel 16 is
  // above 15, and port 1 does not exist. The last uses port -1, which in CLAP matches every port,
  // so it is the single note that arrives.
  events.note_on(0, 128, 1.0).note_on(0, 60, 1.0, 16).note_on(0, 60, 1.0, 0, 1).note_on(0, 60, 1.0, 0, -1);
  AudioOut out(2, 8);
  EXPECT_EQ(run(8, events, &out), CLAP_PROCESS_CONTINUE);
  ASSERT_EQ(recorder().of(Call::Note).size(), 1u);  // only the wildcard port
}

TEST_F(ProcessorTest, DenormalModeIsSetDuringProcessAndRestoredAfter) {
  // This reads the whole SSE control and status register of the calling thread. The host goes on
  // using that thread after the callback, so a changed denormal mode would alter the host's own
  // arithmetic.
  const unsigned before = _mm_getcsr();
  EventList none;
  AudioOut out(2, 8);
  run(8, none, &out);
  EXPECT_EQ(_mm_getcsr(), before);
}

TEST_F(ProcessorTest, ProcessFlushAndResetDoNotAllocate) {
  EventList events;
  // Times 0 to 63 each carry a note and a parameter change, so one block takes 64 engine renders:
  // 63 of one frame and a last one of 512 - 63 = 449. Keys stay between 40 and 79, so no note is
  // filtered out.
  for (int i = 0; i < 64; ++i) events.note_on(i, static_cast<int16_t>(40 + i % 40), 0.8).param(i, 1, i / 64.0);
  AudioOut out(2, 512);
  const clap_input_events_t* list = events.block(0, 512, true);
  OutputEvents captured;
  // Captured events go into this vector while allocations are being counted. Without the room set
  // aside here, its growth would be charged to the plugin.
  captured.events.reserve(4096);
  clap_process_t p = weftline_host::bare_process(512, out, list, captured.clap());
  const auto* params = instance.params();
  {
    // Everything that may allocate is prepared before this point, and the inner scope keeps the
    // fixture's teardown outside the count.
    alloc_counter::Watch watch;
    for (int i = 0; i < 10; ++i) plugin()->process(plugin(), &p);
    params->flush(plugin(), list, captured.clap());
    plugin()->reset(plugin());
    EXPECT_EQ(watch.allocations(), 0u);
  }
}

TEST(ProcessorLifecycle, ProcessWhileInactiveIsHostMisbehaviour) {
  weftline_host::Host host;
  test_product::Instance instance(host);
  clap_process_t p{};
  // The instance was never activated, so the call has to be refused before the zeroed process
  // struct matters.
  EXPECT_EQ(instance.plugin->process(instance.plugin, &p), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(host.logged(CLAP_LOG_HOST_MISBEHAVING));
}

TEST(ProcessorLifecycle, ActivateTwiceFailsAndKeepsTheProcessor) {
  weftline_host::Host host;
  test_product::Instance instance(host);
  const clap_plugin_t* plugin = instance.plugin;
  ASSERT_TRUE(plugin->activate(plugin, 44100.0, 1, 512));
  // A refused call must leave the running processor alone. The activation after the deactivate
  // below succeeds only if the refusal lost nothing that the next processor needs.
  EXPECT_FALSE(plugin->activate(plugin, 44100.0, 1, 512));
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "activated twice"));
  plugin->deactivate(plugin);
  EXPECT_TRUE(plugin->activate(plugin, 44100.0, 1, 512));  // the link came back
  plugin->deactivate(plugin);
}

TEST(ProcessorLifecycle, ExceptionsStopAtTheBoundary) {
  weftline_host::Host host;
  test_product::Instance instance(host);
  const clap_plugin_t* plugin = instance.plugin;
  // This rate makes the engine's construction throw. Host callbacks form a C interface that no
  // exception may cross, so the failure has to come back as false plus a log entry. A rate of zero
  // is refused as well, and a valid rate must still work after both.
  EXPECT_FALSE(plugin->activate(plugin, test_product::THROWING_RATE, 1, 512));
  EXPECT_TRUE(host.logged(CLAP_LOG_PLUGIN_MISBEHAVING, "engine construction failed"));
  EXPECT_FALSE(plugin->activate(plugin, 0.0, 1, 512));
  EXPECT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));  // nothing was left half-built
  plugin->deactivate(plugin);
}

TEST(ProcessorLifecycle, NullArgumentsAreRefusedWithoutTouchingTheInstance) {
  weftline_host::Host host;
  test_product::Instance instance(host);
  const clap_plugin_t* plugin = instance.plugin;
  const auto* params = instance.params();
  EXPECT_EQ(plugin->get_extension(plugin, nullptr), nullptr);
  EXPECT_FALSE(params->get_value(plugin, 1, nullptr));
  EXPECT_FALSE(params->get_info(plugin, 0, nullptr));
  EXPECT_FALSE(params->text_to_value(plugin, 1, nullptr, nullptr));
  EXPECT_FALSE(params->value_to_text(plugin, 1, 0.5, nullptr, 16));
  // Activated first, so that the error comes from the null process pointer and not from the
  // inactive state tested above.
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
  EXPECT_EQ(plugin->process(plugin, nullptr), CLAP_PROCESS_ERROR);
  EXPECT_TRUE(host.logged(CLAP_LOG_HOST_MISBEHAVING));
  plugin->deactivate(plugin);
}

TEST(ProcessorLifecycle, InactiveFlushSeedsTheNextActivation) {
  weftline_host::Host host;
  test_product::Instance instance(host);
  const clap_plugin_t* plugin = instance.plugin;
  // A processor is created and dropped first, so the flush below runs on an instance that has been
  // active before, not on a fresh one.
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
  plugin->deactivate(plugin);

  EventList events;
  events.param(0, 10, -6.0).param(0, 2, 1.0);
  OutputEvents out;
  // With no processor alive, the flush has to write the values where `get_value` reads them at
  // once and where the next activation picks them up.
  instance.params()->flush(plugin, events.all(), out.clap());
  double value = 0.0;
  ASSERT_TRUE(instance.params()->get_value(plugin, 10, &value));
  EXPECT_EQ(value, -6.0);

  recorder().clear();
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
  const auto sets = recorder().of(Call::SetParam);
  ASSERT_EQ(sets.size(), test_product::TABLE.size());  // every row, in row order
  for (uint32_t r = 0; r < sets.size(); ++r) EXPECT_EQ(sets[r].index, r);
  // The list is indexed by row, not by id: id 2 is row 1 and id 10 is row 3.
  EXPECT_EQ(sets[1].value, 1.0f);
  EXPECT_EQ(sets[3].value, -6.0f);
  EXPECT_EQ(recorder().calls.back().kind, Call::Reset);  // reset after seeding
  plugin->deactivate(plugin);
}

TEST(ProcessorLifecycle, HostAutomationReachesGetValue) {
  weftline_host::Host host;
  test_product::Instance instance(host);
  const clap_plugin_t* plugin = instance.plugin;
  ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
  EventList events;
  events.param(5, 1, 0.7);
  AudioOut out(2, 64);
  OutputEvents sink;
  // The event list and the sink are held by pointer, so both have to outlive the process call.
  clap_process_t p = weftline_host::bare_process(64, out, events.all(), sink.clap());
  ASSERT_EQ(plugin->process(plugin, &p), CLAP_PROCESS_CONTINUE);
  double value = 0.0;
  ASSERT_TRUE(instance.params()->get_value(plugin, 1, &value));
  // Values are stored as float, so 0.7 comes back as about 0.69999999. Comparing with the double
  // 0.7 would fail.
  EXPECT_EQ(value, static_cast<double>(0.7f));
  plugin->deactivate(plugin);
}

}  // namespace
