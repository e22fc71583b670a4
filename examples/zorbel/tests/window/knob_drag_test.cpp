// A knob turned with the real pointer (XTEST) in the embedded editor of the built plug-in reaches
// the host as a gesture: begin, values, end.
#include "weftline_host/events.hpp"
#include "window_fixture.hpp"
#include "zorbel/faceplate.hpp"

namespace {

using weftline_host::MainLoop;

const uint16_t FINE_KNOB = zorbel::control_named("knob.fine").value().value;
constexpr clap_id FINE_ID = 7;  // row 6, the knob's parameter

TEST_F(EditorWindowTest, AKnobDraggedWithThePointerReachesTheHostAsAGesture) {
  for (const double scale : {1.0, 2.0}) {
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(open_at_scale(scale, opened));
    auto& [instance, window] = opened;
    MainLoop loop(host, *instance);
    loop.watch(window.get());
    loop.run_for(50);
    const int flushes_before = host.flush_requests;

    const auto& knob = zorbel::CONTROLS[FINE_KNOB].rect;
    const auto x = int32_t((knob.x + knob.w / 2) * scale);
    const auto y = int32_t((knob.y + knob.h / 2) * scale);
    window->move_pointer(x, y);
    window->button(1, true);
    for (int step = 1; step <= 4; ++step) {
      window->move_pointer(x, y - int32_t(10 * step * scale));  // 40 units up in all
      loop.run_for(20);
    }
    window->button(1, false);
    loop.run_for(100);
    // Not processing: the plug-in asks the host for a flush to hand over its changes.
    EXPECT_GT(host.flush_requests, flushes_before) << "scale " << scale;

    weftline_host::EventList none;
    weftline_host::OutputEvents out;
    instance->flush(none.all(), &out);
    ASSERT_GE(out.events.size(), 3u) << "scale " << scale;
    EXPECT_EQ(out.events.front().header().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(out.events.front().as<clap_event_param_gesture_t>().param_id, FINE_ID);
    EXPECT_EQ(out.events.back().header().type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ(out.events.back().as<clap_event_param_gesture_t>().param_id, FINE_ID);
    double last = -1.0;
    for (std::size_t i = 1; i + 1 < out.events.size(); ++i) {
      ASSERT_EQ(out.events[i].header().type, CLAP_EVENT_PARAM_VALUE) << i;
      const auto& v = out.events[i].as<clap_event_param_value_t>();
      EXPECT_EQ(v.param_id, FINE_ID);
      EXPECT_GT(v.value, last) << "an upward drag turns the knob up";
      last = v.value;
    }
    EXPECT_NEAR(last, 0.4, 1e-6) << "40 units of a 200-unit travel over -1..1";
    gui->destroy(instance->clap());
  }
}

}  // namespace
