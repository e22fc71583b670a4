// "clap.state" and the editor state through the shell: busy editor state, rescan and flush
// requests, zoom after a load, values read from the model, and editor edits reaching the host.
#include <gtest/gtest.h>

#include <cstring>

#include "test_product.hpp"
#include "weftline_shell/state.hpp"
#include "weftline_host/events.hpp"
#include "weftline_host/plugin.hpp"

namespace {

using weftline_host::OutputEvents;
using Bytes = std::vector<uint8_t>;

class ShellStateTest : public ::testing::Test {
 protected:
  const clap_plugin_t* plugin() const { return instance.plugin; }
  weftline_clap::MainThread& main() { return instance.shell().main(); }

  // Through "clap.state-context" with a purpose, or plain "clap.state".
  std::optional<Bytes> save(std::optional<uint32_t> context = std::nullopt) {
    // The stream callback appends each piece here and reports all of it as written. A missing
    // extension and a failed save both come back as an empty optional, so callers cannot tell them
    // apart.
    Bytes bytes;
    clap_ostream_t stream{&bytes, [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                            auto* out = static_cast<Bytes*>(s->ctx);
                            const auto* p = static_cast<const uint8_t*>(data);
                            out->insert(out->end(), p, p + size);
                            return static_cast<int64_t>(size);
                          }};
    if (context) {
      const auto* ext = static_cast<const clap_plugin_state_context_t*>(
          plugin()->get_extension(plugin(), CLAP_EXT_STATE_CONTEXT));
      if (!ext || !ext->save(plugin(), &stream, *context)) return std::nullopt;
    } else if (!instance.state()->save(plugin(), &stream)) {
      return std::nullopt;
    }
    return bytes;
  }
  bool load(const Bytes& bytes) {
    // Keeps the read position between callbacks. Each read hands out at most what is left, so once
    // the chunk is used up it returns 0, which CLAP defines as the end of the stream.
    struct Reader {
      const Bytes& bytes;
      std::size_t pos = 0;
    } reader{bytes};
    clap_istream_t stream{&reader, [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                            auto* r = static_cast<Reader*>(s->ctx);
                            const uint64_t n = std::min<uint64_t>(size, r->bytes.size() - r->pos);
                            std::memcpy(data, r->bytes.data() + r->pos, n);
                            r->pos += n;
                            return static_cast<int64_t>(n);
                          }};
    return instance.state()->load(plugin(), &stream);
  }
  double value(clap_id id) {
    // The start value of -1 keeps a failed read from passing as a real level, and the expectation
    // marks the test as failed as well.
    double v = -1.0;
    EXPECT_TRUE(instance.params()->get_value(plugin(), id, &v));
    return v;
  }
  // A user drag on Level through the editor state.
  void turn_level(float to) {
    // The write handle lives only until this helper returns. Held any longer, it would make a
    // following save or load find the editor state busy. Begin, set and end on row 0 form one
    // gesture, which later reaches the host as three events.
    auto state = main().editor.write();
    ASSERT_TRUE(state);
    state->edit([&](weftline_model::Edit& e) {
      e.begin(0);
      e.set(0, to);
      e.end(0);
    });
  }
  // The values are in row order, so `level` belongs to id 1 and the fixed -3 to id 10.
  Bytes chunk_with(float level, float zoom, weftline::UiPairs ui) {
    return weftline_shell::encode(test_product::TABLE, std::vector<float>{level, 1.0f, 2.0f, -3.0f}, ui,
                                 zoom);
  }

  weftline_host::Host host;
  test_product::Instance instance{host};
};

TEST_F(ShellStateTest, LoadReplacesValuesPagesAndZoomThenAsksForRescanAndFlush) {
  ASSERT_TRUE(load(chunk_with(0.25f, 1.1f, {{"page.fx", "2"}, {"preset.name", "Warm"}})));
  EXPECT_EQ(value(1), 0.25);
  EXPECT_EQ(value(10), -3.0);
  EXPECT_EQ(main().zoom, 1.0f);  // 1.1 snaps to 1.0
  {
    // The inner scope releases the read handle before the next load, which would be refused while
    // a reader is open.
    auto state = main().editor.read();
    EXPECT_EQ(state->pages()[0], 2);
    EXPECT_EQ(state->session().name, "Warm");
  }
  EXPECT_EQ(host.rescans, std::vector<uint32_t>{CLAP_PARAM_RESCAN_VALUES});
  EXPECT_EQ(host.flush_requests, 1);
  ASSERT_TRUE(load(chunk_with(0.5f, 1.5f, {})));
  EXPECT_EQ(main().zoom, 1.5f);
  EXPECT_TRUE(host.resize_requests.empty());  // no window to resize
}

TEST_F(ShellStateTest, SaveLoadSaveIsByteIdentical) {
  // Level and zoom are moved away from their defaults of 0.5 and 1.0. Otherwise an instance that
  // ignored the chunk could still save the same bytes.
  turn_level(0.75f);
  main().zoom = 1.25f;
  const auto first = save();
  ASSERT_TRUE(first);
  test_product::Instance other(host);
  const auto* state = other.state();
  struct Reader {
    const Bytes& bytes;
    std::size_t pos = 0;
  } reader{*first};
  clap_istream_t stream{&reader, [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                          auto* r = static_cast<Reader*>(s->ctx);
                          // Returning 0 marks the end of the data, so the loader has to keep
                          // reading through one-byte answers and stop only here.
                          if (r->pos == r->bytes.size()) return 0;
                          std::memcpy(data, r->bytes.data() + r->pos, 1);  // one byte at a time
                          r->pos += 1;
                          return size > 0 ? 1 : 0;
                        }};
  ASSERT_TRUE(state->load(other.plugin, &stream));
  Bytes second;
  clap_ostream_t out{&second, [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                       auto* b = static_cast<Bytes*>(s->ctx);
                       const auto* p = static_cast<const uint8_t*>(data);
                       // Takes at most 7 bytes per call, so a write of 20 bytes needs three calls
                       // of 7, 7 and 6. A saver that ignored the returned count would lose the
                       // rest.
                       const uint64_t n = std::min<uint64_t>(size, 7);  // short writes
                       b->insert(b->end(), p, p + n);
                       return static_cast<int64_t>(n);
                     }};
  ASSERT_TRUE(state->save(other.plugin, &out));
  EXPECT_EQ(second, *first);
}

TEST_F(ShellStateTest, FailedWritesAndReadsAreReported) {
  // A stream that accepts nothing must count as a failure, because repeating the write until
  // everything is taken would never end.
  clap_ostream_t full{nullptr, [](const clap_ostream_t*, const void*, uint64_t) -> int64_t { return 0; }};
  EXPECT_FALSE(instance.state()->save(plugin(), &full));
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "could not write state"));
  clap_ostream_t broken{nullptr, [](const clap_ostream_t*, const void*, uint64_t) -> int64_t { return -1; }};
  EXPECT_FALSE(instance.state()->save(plugin(), &broken));
  // A negative result is a read error, which is different from the 0 that ends a stream.
  clap_istream_t unreadable{nullptr, [](const clap_istream_t*, void*, uint64_t) -> int64_t { return -1; }};
  EXPECT_FALSE(instance.state()->load(plugin(), &unreadable));
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "could not read state"));
}

TEST_F(ShellStateTest, BusyEditorStateRefusesSaveAndLoadAndChangesNothing) {
  const Bytes chunk = chunk_with(0.25f, 2.0f, {{"page.fx", "1"}});
  {
    // While this handle is open, even `get_value` has to refuse, since the values come from the
    // state being modified. The checks after the scope show that level, zoom and host requests are
    // unchanged.
    auto outer = main().editor.write();  // an outer call is modifying the editor state
    EXPECT_FALSE(save());
    EXPECT_FALSE(load(chunk));
    double v = 0.0;
    EXPECT_FALSE(instance.params()->get_value(plugin(), 1, &v));
  }
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "editor state is busy"));
  EXPECT_EQ(value(1), 0.5);
  EXPECT_EQ(main().zoom, 1.0f);
  EXPECT_TRUE(host.rescans.empty());
  EXPECT_EQ(host.flush_requests, 0);
  {
    // Readers can share the state, so saving and reading values succeed. Loading has to write and
    // is still refused.
    auto reader = main().editor.read();  // an outer call is only reading: saving and reading work
    EXPECT_TRUE(save());
    double v = 0.0;
    EXPECT_TRUE(instance.params()->get_value(plugin(), 1, &v));
    EXPECT_FALSE(load(chunk));
  }
}

TEST_F(ShellStateTest, APresetOrADuplicateCarriesTheSoundWithoutTheEditorsView) {
  ASSERT_TRUE(load(chunk_with(0.25f, 1.5f, {{"page.fx", "2"}, {"preset.name", "Warm"}})));
  const auto& ids = instance.shell().shared().ids;
  // Both contexts keep the parameter values and the preset name, but leave out the zoom and the
  // page selection.
  for (const uint32_t context : {CLAP_STATE_CONTEXT_FOR_PRESET, CLAP_STATE_CONTEXT_FOR_DUPLICATE}) {
    const auto bytes = save(context);
    ASSERT_TRUE(bytes) << context;
    const auto decoded = std::get<weftline_shell::DecodedState>(weftline_shell::decode(*bytes, ids));
    EXPECT_EQ(decoded.values.front().second, 0.25f) << context;
    EXPECT_FALSE(decoded.zoom) << context;
    EXPECT_EQ(decoded.ui, (weftline::UiPairs{{"preset.name", "Warm"}})) << context;
  }
  const auto project = save(CLAP_STATE_CONTEXT_FOR_PROJECT);
  ASSERT_TRUE(project);
  EXPECT_EQ(*project, *save()) << "a project keeps everything, as clap.state does";

  // Loaded into an editor showing another page at another zoom, the sound changes, not the view.
  const auto preset = save(CLAP_STATE_CONTEXT_FOR_PRESET);
  // The view is moved to page 1 at zoom 2 before the preset is loaded. The preset holds neither,
  // and missing entries leave the current view as it is, while its level of 0.25 replaces 0.5 and
  // its name is taken over.
  ASSERT_TRUE(load(chunk_with(0.5f, 2.0f, {{"page.fx", "1"}})));
  ASSERT_TRUE(load(*preset));
  EXPECT_EQ(value(1), 0.25);
  EXPECT_EQ(main().zoom, 2.0f);
  auto state = main().editor.read();
  EXPECT_EQ(state->pages()[0], 1);
  EXPECT_EQ(state->session().name, "Warm");
}

TEST_F(ShellStateTest, ALoadThatChangesNoValueAsksForNoRescan) {
  // A host reopening a project that already set the values would take a rescan for an edit.
  ASSERT_TRUE(load(chunk_with(0.25f, 1.0f, {})));
  ASSERT_EQ(host.rescans.size(), 1u);
  // Only the preset name differs from the loaded state. Whether to rescan depends on the values
  // before and after the load, not on the fact that a chunk was loaded.
  ASSERT_TRUE(load(chunk_with(0.25f, 1.0f, {{"preset.name", "Warm"}})));
  EXPECT_EQ(host.rescans.size(), 1u) << "the same values again";
  {
    auto state = main().editor.read();
    EXPECT_EQ(state->session().name, "Warm") << "the rest of the chunk still loads";
  }
  ASSERT_TRUE(load(chunk_with(0.5f, 1.0f, {})));
  EXPECT_EQ(host.rescans.size(), 2u);
}

TEST_F(ShellStateTest, InvalidChunksChangeNothing) {
  // A level of 0.75 differs from both the default 0.5 and the chunk's 0.25, so the later check
  // notices a reset as well as a partial load.
  turn_level(0.75f);
  Bytes newer = chunk_with(0.25f, 2.0f, {});
  // Byte 4 of the chunk holds the format version. Setting it to 4, one above the newest supported
  // version 3, makes an otherwise valid chunk unreadable.
  newer[4] = 4;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(load(newer));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "test.product: state version 4 is newer than this build supports (3)\n");
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "invalid state (details on stderr)"));
  EXPECT_EQ(value(1), static_cast<double>(0.75f));
  EXPECT_TRUE(host.rescans.empty());
}

TEST_F(ShellStateTest, LoadWhileProcessingLeavesTheFlushToTheAudioThread) {
  ASSERT_TRUE(plugin()->activate(plugin(), 48000.0, 1, 512));
  ASSERT_TRUE(plugin()->start_processing(plugin()));
  ASSERT_TRUE(load(chunk_with(0.25f, 1.0f, {})));
  EXPECT_EQ(host.rescans.size(), 1u);
  // The values still changed, so the rescan is requested as usual. No flush is requested, because
  // process calls are running and carry the changes over.
  EXPECT_EQ(host.flush_requests, 0);
  plugin()->stop_processing(plugin());
  plugin()->deactivate(plugin());
}

TEST_F(ShellStateTest, LoadedZoomWithAWindowNeedsTheHostsConsent) {
  main().window.emplace();  // a handle in place of an open editor: the load sees a window
  main().scale = 2.0;
  // The host refuses the resize. The load still succeeds, but the zoom stays at 1.0 so that it
  // matches the window. Once the host agrees, the same chunk brings the zoom to 1.5.
  host.resize_answer = false;
  ASSERT_TRUE(load(chunk_with(0.5f, 1.5f, {})));
  EXPECT_EQ(host.resize_requests, (std::vector<std::pair<uint32_t, uint32_t>>{{600, 300}}));
  EXPECT_EQ(main().zoom, 1.0f);
  host.resize_answer = true;
  ASSERT_TRUE(load(chunk_with(0.5f, 1.5f, {})));
  EXPECT_EQ(main().zoom, 1.5f);
  ASSERT_TRUE(load(chunk_with(0.5f, 1.5f, {})));
  EXPECT_EQ(host.resize_requests.size(), 2u);  // the same zoom asks for nothing
}

// Editor edits reach the host through whichever flush runs next.
TEST_F(ShellStateTest, EditorEditsReachTheHostThroughBothFlushes) {
  auto types = [](const OutputEvents& out) {
    std::vector<uint16_t> t;
    for (const auto& e : out.events) t.push_back(e.header().type);
    return t;
  };
  const std::vector<uint16_t> expected = {CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE,
                                          CLAP_EVENT_PARAM_GESTURE_END};
  // This edit is made while no processor exists and the later one while the plugin is active, so
  // the two flushes take different paths and must give the same three events.
  turn_level(0.75f);
  OutputEvents inactive;
  weftline_host::EventList none;
  instance.params()->flush(plugin(), none.all(), inactive.clap());
  EXPECT_EQ(types(inactive), expected);
  // The editor changed row 0, but the host is told the parameter id, which is 1.
  EXPECT_EQ(inactive.events[1].as<clap_event_param_value_t>().param_id, 1u);
  EXPECT_EQ(inactive.events[1].as<clap_event_param_value_t>().value, 0.75);

  ASSERT_TRUE(plugin()->activate(plugin(), 48000.0, 1, 512));
  turn_level(0.25f);
  OutputEvents active;
  instance.params()->flush(plugin(), none.all(), active.clap());
  EXPECT_EQ(types(active), expected);
  EXPECT_EQ(active.events[1].as<clap_event_param_value_t>().value, 0.25);
  plugin()->deactivate(plugin());
}

TEST_F(ShellStateTest, TimerAsksForAFlushOnlyAfterEditorChanges) {
  const auto* timer = static_cast<const clap_plugin_timer_support_t*>(
      plugin()->get_extension(plugin(), CLAP_EXT_TIMER_SUPPORT));
  timer->on_timer(plugin(), 1);
  EXPECT_EQ(host.flush_requests, 0);
  turn_level(0.75f);
  // The first tick after the edit requests the flush and the second adds nothing, so one change
  // leads to one request and not to one per tick.
  timer->on_timer(plugin(), 1);
  timer->on_timer(plugin(), 1);
  EXPECT_EQ(host.flush_requests, 1);
  ASSERT_TRUE(plugin()->activate(plugin(), 48000.0, 1, 512));
  ASSERT_TRUE(plugin()->start_processing(plugin()));
  turn_level(0.5f);
  timer->on_timer(plugin(), 1);
  EXPECT_EQ(host.flush_requests, 1);  // the audio thread brings the changes across
  plugin()->stop_processing(plugin());
  plugin()->deactivate(plugin());
}

TEST(ShellWithoutAStore, KeepsPresetsInMemory) {
  weftline_host::Host host;
  test_product::Instance instance(host);
  auto state = instance.shell().main().editor.read();
  // Without a store from the product, the session still has a preset store, whose first folder
  // exists and is empty.
  ASSERT_TRUE(state->session().presets);
  EXPECT_TRUE(state->session().presets->store.tree().front().presets.empty());
  EXPECT_EQ(state->session().app_version->product, "Test-Product");
}

}  // namespace
