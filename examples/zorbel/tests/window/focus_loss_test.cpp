// The keyboard focus really moving to another window in the middle of a knob drag, through the
// built plug-in: the drag ends as one gesture and the knob keeps its last value. The click that
// starts the drag also moves the focus (into the editor); that move must not end the drag.
#include <xcb/xcb.h>

#include "weftline_host/events.hpp"
#include "window_fixture.hpp"
#include "zorbel/faceplate.hpp"

namespace focus_loss_test {

using weftline_host::HostWindow;
using weftline_host::MainLoop;
using weftline_host::OutputEvents;

const uint16_t FINE_KNOB = zorbel::control_named("knob.fine").value().value;
constexpr clap_id FINE_ID = 7;  // row 6, the knob's parameter

// Who has the keyboard focus: before the click, and afterwards, when the focus moves away.
enum class Holder { PointerRoot, HostWindow, OtherWindow };

const char* name_of(Holder h) {
  switch (h) {
    case Holder::PointerRoot:
      return "the server's pointer-root focus";
    case Holder::HostWindow:
      return "the host's window";
    case Holder::OtherWindow:
      return "another application's window";
  }
  return "?";
}

std::size_t count_of(const OutputEvents& out, uint16_t type) {
  std::size_t n = 0;
  for (const auto& e : out.events) n += e.header().type == type;
  return n;
}

TEST_F(EditorWindowTest, FocusMovingToAnotherWindowEndsADragAsOneGesture) {
  const struct {
    Holder before, after;
  } cases[] = {
      {Holder::PointerRoot, Holder::OtherWindow},  // the click's own focus change came first
      {Holder::HostWindow, Holder::OtherWindow},
      {Holder::OtherWindow, Holder::HostWindow},  // the user clicks the host's own window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("focus before: ") + name_of(c.before) + ", then " + name_of(c.after));
    auto instance = create(host);
    ASSERT_TRUE(instance->init());
    auto window = parent();
    // A small window of another application in the screen's corner, away from the knob.
    auto other = parent(40, 30);
    ASSERT_TRUE(set_parent(*instance, *window));
    const xcb_window_t editor = editor_of(*window);
    ASSERT_NE(editor, xcb_window_t(XCB_NONE));
    const auto holder = [&](Holder h) {
      return h == Holder::PointerRoot  ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT)
             : h == Holder::HostWindow ? window->id()
                                       : other->id();
    };
    MainLoop loop(host, *instance);
    loop.watch(window.get());
    window->set_focus(holder(c.before));
    loop.run_for(50);

    const auto& knob = zorbel::CONTROLS[FINE_KNOB].rect;
    const auto x = int32_t(knob.x + knob.w / 2);
    const auto y = int32_t(knob.y + knob.h / 2);
    window->move_pointer(x, y);
    window->button(1, true);
    for (int step = 1; step <= 4; ++step) {
      window->move_pointer(x, y - 10 * step);  // 40 units up in all
      loop.run_for(20);
    }
    // A loaded machine may still be catching up with the last move.
    loop.run_until([&] { return instance->param_value(FINE_ID) >= 0.4 - 1e-6; }, 1000);
    ASSERT_TRUE(loop.run_until([&] { return window->input_focus() == editor; }, 1000))
        << "the click gives the editor the keyboard";
    weftline_host::EventList none;
    OutputEvents during;
    instance->flush(none.all(), &during);
    ASSERT_EQ(count_of(during, CLAP_EVENT_PARAM_GESTURE_BEGIN), 1u);
    EXPECT_EQ(count_of(during, CLAP_EVENT_PARAM_GESTURE_END), 0u)
        << "the click's own focus change ended the drag";
    ASSERT_GE(count_of(during, CLAP_EVENT_PARAM_VALUE), 2u) << "the drag stopped early";
    const auto& last = during.events.back();
    ASSERT_EQ(last.header().type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_NEAR(last.as<clap_event_param_value_t>().value, 0.4, 1e-6);

    window->set_focus(holder(c.after));
    loop.run_for(100);
    // The button is still down: moving on and letting go must no longer turn the knob.
    window->move_pointer(x, y - 60);
    loop.run_for(20);
    window->button(1, false);
    loop.run_for(100);
    OutputEvents after;
    instance->flush(none.all(), &after);
    ASSERT_EQ(after.events.size(), 1u) << "only the gesture's end";
    EXPECT_EQ(after.events[0].header().type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ(after.events[0].as<clap_event_param_gesture_t>().param_id, FINE_ID);
    const auto kept = instance->param_value(FINE_ID);
    ASSERT_TRUE(kept.has_value());
    EXPECT_NEAR(*kept, 0.4, 1e-6) << "the knob keeps the value it had when the focus left";
    gui->destroy(instance->clap());
  }
}

}  // namespace focus_loss_test
