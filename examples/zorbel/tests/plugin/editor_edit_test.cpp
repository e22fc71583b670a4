// Editor edits reach the host: the synthesizer instance is created in-process through its own
// CLAP entry (the plug-in offers no way to reach its editor state through the ABI before a window
// exists), a knob is turned with scripted raw input through the gesture recognizer and its
// binding, and the shell's parameter flush hands the host the gesture begin, values and end. Host
// automation then moves the control without an undo step.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "in_process_fixture.hpp"
#include "weftline/view.hpp"
#include "weftline_core/gesture.hpp"
#include "weftline_host/events.hpp"
#include "zorbel/faceplate.hpp"

namespace {

using weftline_core::ControlId;
using weftline_core::RawEvent;
using weftline_host::OutputEvents;

const uint16_t FINE_KNOB = zorbel::control_named("knob.fine").value().value;
constexpr clap_id FINE_ID = 7;  // row 6

class EditorToHostTest : public InProcessTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(InProcessTest::SetUp());
    ASSERT_NE(plugin, nullptr);
    params = extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
  }
  weftline_clap::MainThread& main() { return InProcessTest::main(plugin); }

  // A drag of the knob by `up` units in four moves, as the window would report it.
  void turn_fine(float up) {
    auto state = main().editor.write();
    ASSERT_TRUE(state);
    weftline_core::GestureRecognizer recognizer;
    recognizer.set_shown_pages(zorbel::LAYOUT, state->pages());
    const auto& r = zorbel::CONTROLS[FINE_KNOB].rect;
    const float x = r.x + r.w / 2;
    const float y = r.y + r.h / 2;
    std::vector<RawEvent> script = {RawEvent::press(0, x, y)};
    for (int i = 1; i <= 4; ++i) script.push_back(RawEvent::move(i, x, y - up * i / 4));
    script.push_back(RawEvent::release(5, x, y - up));
    for (const RawEvent& raw : script) {
      std::vector<weftline_core::ControlInput> out;
      recognizer.handle(zorbel::LAYOUT, raw, out);
      for (const auto& input : out) state->handle_control(input.control, input.event);
    }
  }
  std::vector<uint16_t> flush(OutputEvents& out, const clap_input_events_t* in = nullptr) {
    weftline_host::EventList none;
    params->flush(plugin, in ? in : none.all(), out.clap());
    std::vector<uint16_t> types;
    for (const auto& e : out.events) types.push_back(e.header().type);
    return types;
  }

  const clap_plugin_params_t* params = nullptr;
};

TEST_F(EditorToHostTest, AKnobTurnReachesTheHostAsGestureBeginValuesAndEnd) {
  for (bool active : {false, true}) {
    if (active) {
      ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
    }
    turn_fine(active ? -40.0f : 40.0f);
    OutputEvents out;
    const auto types = flush(out);
    ASSERT_EQ(types.size(), 6u) << (active ? "active" : "inactive");
    EXPECT_EQ(types.front(), CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(types.back(), CLAP_EVENT_PARAM_GESTURE_END);
    double last = active ? 1.0 : -1.0;
    for (std::size_t i = 1; i + 1 < types.size(); ++i) {
      ASSERT_EQ(types[i], CLAP_EVENT_PARAM_VALUE);
      const auto& v = out.events[i].as<clap_event_param_value_t>();
      EXPECT_EQ(v.param_id, FINE_ID);
      EXPECT_TRUE(active ? v.value < last : v.value > last) << i;  // each move goes one way
      last = v.value;
    }
    EXPECT_EQ(out.events.front().as<clap_event_param_gesture_t>().param_id, FINE_ID);
    double host_value = 0.0;
    ASSERT_TRUE(params->get_value(plugin, FINE_ID, &host_value));
    EXPECT_NEAR(host_value, active ? 0.0 : 0.4, 1e-6);  // 40 of the 200 units over -1..1
  }
  plugin->deactivate(plugin);
}

// The same through the editor view the window drives: raw input in, host events and one repainted
// knob out; automation from the host repaints the knob again without an undo step.
TEST_F(EditorToHostTest, TheEditorViewTurnsAKnobForTheHostAndFollowsItsAutomation) {
  const auto& r = zorbel::CONTROLS[FINE_KNOB].rect;
  const float x = r.x + r.w / 2;
  const float y = r.y + r.h / 2;
  const weftline_core::PixelRect knob = r.to_physical(2.0f);
  std::optional<weftline::EditorView> view;
  weftline_core::Pixmap frame;
  const auto render = [&] {
    auto state = main().editor.write();
    const auto painted = view->render(*state, frame);
    return std::vector<weftline_core::PixelRect>(painted.begin(), painted.end());
  };
  {
    auto state = main().editor.write();
    ASSERT_TRUE(state);
    view.emplace(main().editor, *state,
                 std::make_unique<weftline_core::EmbeddedRaster>(zorbel::FACEPLATE,
                                                                 weftline_core::FACEPLATE_FILL));
    view->set_scale(2.0f);
    frame = weftline_core::Pixmap(view->frame_size().first, view->frame_size().second);
  }
  render();
  {
    auto state = main().editor.write();
    view->handle(*state, RawEvent::press(0, x, y));
    for (int i = 1; i <= 4; ++i) view->handle(*state, RawEvent::move(i, x, y - 10.0f * i));
    view->handle(*state, RawEvent::release(5, x, y - 40));
    view->handle(*state, RawEvent::leave(6));
  }
  OutputEvents out;
  const auto types = flush(out);
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), CLAP_EVENT_PARAM_GESTURE_BEGIN);
  EXPECT_EQ(types.back(), CLAP_EVENT_PARAM_GESTURE_END);
  for (std::size_t i = 1; i + 1 < types.size(); ++i) EXPECT_EQ(types[i], CLAP_EVENT_PARAM_VALUE);
  double host_value = 0.0;
  ASSERT_TRUE(params->get_value(plugin, FINE_ID, &host_value));
  EXPECT_NEAR(host_value, 0.4, 1e-6);
  const auto turned = render();
  EXPECT_NE(std::find(turned.begin(), turned.end(), knob), turned.end());

  {
    auto state = main().editor.write();
    view->tick(*state, 500);  // the live meters take their first reading
  }
  render();
  weftline_host::EventList automation;
  automation.param(0, FINE_ID, -0.5);
  OutputEvents none;
  EXPECT_TRUE(flush(none, automation.all()).empty());
  {
    auto state = main().editor.write();
    view->tick(*state, 1000);  // the view pumps the host's changes itself
    EXPECT_EQ(state->model().undo_stack().undo_count(), 1u) << "only the turn is an undo step";
  }
  EXPECT_EQ(render(), (std::vector<weftline_core::PixelRect>{knob}));
}

TEST_F(EditorToHostTest, HostAutomationMovesTheControlWithoutAnUndoStep) {
  weftline_host::EventList automation;
  automation.param(0, FINE_ID, -0.5);
  OutputEvents out;
  EXPECT_TRUE(flush(out, automation.all()).empty());  // nothing goes back to the host
  const auto* timer = static_cast<const clap_plugin_timer_support_t*>(
      plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
  timer->on_timer(plugin, 1);  // the editor absorbs the host's changes
  auto state = main().editor.read();
  ASSERT_TRUE(state);
  EXPECT_FLOAT_EQ(state->display(ControlId{FINE_KNOB}).value, 0.25f);
  EXPECT_EQ(state->model().undo_stack().undo_count(), 0u);
}

}  // namespace
