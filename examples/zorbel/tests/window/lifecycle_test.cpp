// The embedded editor through the built plug-in: what it shows, how it closes, how it fails, and
// how instances stay apart.
#include <dirent.h>

#include <chrono>
#include <thread>

#include "snapshot_state.hpp"
#include "window_fixture.hpp"
#include "zorbel/faceplate.hpp"

namespace {

using weftline_host::HostWindow;
using weftline_host::MainLoop;

// The count includes the "." and ".." entries and the descriptor that opendir itself holds, so ten
// open descriptors give 13. The surplus is the same on each call, which makes two results
// comparable, but one alone is not the exact number. If the directory cannot be opened the result
// is 0.
int open_descriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

TEST_F(EditorWindowTest, PixelsReadBackEqualTheHeadlessSnapshot) {
  for (const double scale : {1.0, 2.0}) {
    Opened opened;
    ASSERT_NO_FATAL_FAILURE(open_at_scale(scale, opened));
    auto& [instance, window] = opened;
    MainLoop loop(host, *instance);
    loop.run_for(100);  // the first draw and the redraw after the window was exposed
    const auto pixels = window->read_back(editor_of(*window));
    ASSERT_TRUE(pixels);
    const auto snapshot = headless_editor(float(scale));
    // The badge is drawn in the window but not in the headless picture, so its box is left out
    // here. The next check compares the whole picture and must find a difference, which also shows
    // that the comparison can see one.
    EXPECT_EQ(differing_outside(*pixels, snapshot, badge_box(float(scale))), 0u)
        << "scale " << scale;
    EXPECT_GT(differing_pixels(*pixels, snapshot), 0u) << "the window shows its badge";
    // The picture is written after checks that do not stop the test, so it is there to look at
    // when they fail. The name holds the scale cut to a whole number: 1x and 2x here, while a
    // scale of 1.5 would overwrite 1x.
    weftline_core::write_png(
        *pixels, ::testing::TempDir() + "editor_window_" + std::to_string(int(scale)) + "x.png");
    gui->destroy(instance->clap());
  }
}

// Both rounds use the same plug-in instance, so the second also shows that an editor can be opened
// again after destroy. Hiding first must make no difference to what destroy cleans up.
TEST_F(EditorWindowTest, DestroyRemovesTheWindowStopsTheTimerAndUnregistersTheDescriptor) {
  for (const bool hide_first : {true, false}) {
    auto window = parent();
    ASSERT_TRUE(set_parent(*plugin, *window));
    ASSERT_TRUE(gui->show(plugin->clap()));
    EXPECT_EQ(window->children().size(), 1u);
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers.front().period_ms, 16u);
    ASSERT_EQ(host.fds.size(), 1u);
    if (hide_first) {
      ASSERT_TRUE(gui->hide(plugin->clap()));
      window->sync();
      EXPECT_FALSE(window->geometry(editor_of(*window))->mapped);
    }
    gui->destroy(plugin->clap());
    // The editor's own connection closes with the window; the server tidies up after a closed
    // client in its own time, so the parent sees the child go within a moment, not at once.
    const auto gone_by = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The deadline bounds the wait: if the child never goes, the loop ends after two seconds and
    // the check below fails instead of the test hanging.
    while (!window->children().empty() && std::chrono::steady_clock::now() < gone_by) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(window->children().empty()) << (hide_first ? "hidden first" : "shown");
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
  }
}

TEST_F(EditorWindowTest, DestroyingTheInstanceWithItsEditorOpenClosesEverything) {
  // The parent is declared before the instance, so if an assertion returns early the instance and
  // its editor are still destroyed before the window they sit in.
  auto window = parent();
  auto instance = create(host);
  ASSERT_TRUE(instance->init());
  ASSERT_TRUE(set_parent(*instance, *window));
  ASSERT_EQ(host.timers.size(), 1u);
  // No gui destroy comes first: destroying the plug-in alone has to close the window and give the
  // host back its timer and descriptor.
  instance.reset();
  window->sync();
  EXPECT_TRUE(window->children().empty());
  EXPECT_TRUE(host.timers.empty());
  EXPECT_TRUE(host.fds.empty());
}

TEST_F(EditorWindowTest, OpeningAndClosingAHundredTimesLeaksNoDescriptorsOrWindows) {
  auto window = parent();
  MainLoop loop(host, *plugin);
  // One round first: libraries open what they keep for the process.
  ASSERT_TRUE(set_parent(*plugin, *window));
  loop.step(0);
  gui->destroy(plugin->clap());
  // The baseline is taken with the editor closed, as is the count after the loop. The two must be
  // equal, and one descriptor lost in each round would show as 100 too many.
  const int descriptors = open_descriptors();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(set_parent(*plugin, *window)) << "opening " << i;
    loop.step(0);
    gui->destroy(plugin->clap());
  }
  window->sync();
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_TRUE(window->children().empty());
  EXPECT_TRUE(host.timers.empty());
  EXPECT_TRUE(host.fds.empty());
}

// There is no destroy between the two calls, so the second has to close the first child itself.
// The timer must keep its id, and the host must end up with one descriptor, not one for each
// window.
TEST_F(EditorWindowTest, ASecondSetParentReplacesTheWindowAndKeepsTheTimer) {
  auto first = parent();
  auto second = parent();
  ASSERT_TRUE(set_parent(*plugin, *first));
  const clap_id timer = host.timers.at(0).id;
  ASSERT_TRUE(set_parent(*plugin, *second));
  first->sync();
  EXPECT_TRUE(first->children().empty());
  EXPECT_EQ(second->children().size(), 1u);
  ASSERT_EQ(host.timers.size(), 1u);
  EXPECT_EQ(host.timers.at(0).id, timer);
  EXPECT_EQ(host.fds.size(), 1u);
  gui->destroy(plugin->clap());
}

TEST_F(EditorWindowTest, BadParentsFailWithTheirMessagesAndLeaveTheEditorClosed) {
  // An id that was real a moment ago: it has the form of a window id, but the server no longer
  // knows it.
  auto vanished = parent();
  const xcb_window_t gone = vanished->id();
  vanished->destroy();
  struct Case {
    clap_window_t window;
    const char* detail;
  };
  // X11 window ids have 32 bits. 1 << 33 does not fit, and cut to 32 bits it would become 0, so it
  // must be refused with the same message as 0. The destroyed window's id is well formed and fails
  // with a different message.
  for (const Case& c : {Case{{CLAP_WINDOW_API_X11, {.x11 = 0}}, "names no X11 window"},
                        Case{{CLAP_WINDOW_API_X11, {.x11 = 1ul << 33}}, "names no X11 window"},
                        Case{{CLAP_WINDOW_API_X11, {.x11 = gone}}, "does not exist"}}) {
    // Cleared for each case, or the log check below could be met by the message of the case
    // before.
    host.logs.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(gui->set_parent(plugin->clap(), &c.window));
    const std::string stderr_text = ::testing::internal::GetCapturedStderr();
    // The failure is reported twice: stderr gets the plug-in's id and the particular reason, the
    // host's log a general message.
    EXPECT_NE(stderr_text.find("labs.ostrel.weftline.zorbel: could not open the editor: "),
              std::string::npos);
    EXPECT_NE(stderr_text.find(c.detail), std::string::npos) << stderr_text;
    EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "could not open the editor window"));
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
  }
  // Kept out of the table because a window of another API fails with a different message in the
  // host's log.
  const clap_window_t wayland{CLAP_WINDOW_API_WAYLAND, {.ptr = nullptr}};
  EXPECT_FALSE(gui->set_parent(plugin->clap(), &wayland));
  EXPECT_TRUE(host.logged(CLAP_LOG_ERROR, "host window has no usable handle"));
  // The instance goes on working and opens fine afterwards.
  auto window = parent();
  EXPECT_TRUE(set_parent(*plugin, *window));
  gui->destroy(plugin->clap());
}

// The first parameter's first control, in window pixels at scale 1.
weftline_core::PixelRect first_param_control() {
  // The rectangle comes from the layout of a separate editor state, not from the window under
  // test, so it is an independent measure of where the repaint may fall.
  auto state = zorbel_editor_state();
  const auto controls = state.controls_of(0);
  EXPECT_FALSE(controls.empty());
  return state.layout().controls[controls.front().value].rect.to_physical(1.0f);
}

// A value of the first parameter that is not its default.
double other_value(const weftline_host::Plugin& p) {
  // The maximum, unless that is the default, and then the minimum: a range of 0 to 1 with default
  // 1 gives 0. The result differs from the default as long as the range is not empty.
  const auto info = p.param_info(0);
  return info->default_value == info->max_value ? info->min_value : info->max_value;
}

TEST_F(EditorWindowTest, HostAutomationRepaintsOnlyThatControl) {
  auto window = parent();
  ASSERT_TRUE(set_parent(*plugin, *window));
  MainLoop loop(host, *plugin);
  // The first draws must be over before the picture is taken, or their changes would be counted as
  // the automation's.
  loop.run_for(100);
  const xcb_window_t editor = editor_of(*window);
  const auto before = window->read_back(editor);
  ASSERT_TRUE(before);

  weftline_host::EventList events;
  events.param(0, plugin->param_info(0)->id, other_value(*plugin));
  // The host sends the new value through a flush, with no audio processing, and the loop then
  // gives the editor time to repaint.
  plugin->flush(events.all(), nullptr);
  loop.run_for(100);
  const auto after = window->read_back(editor);
  ASSERT_TRUE(after);
  const weftline_core::PixelRect changed = difference_box(*before, *after);
  const weftline_core::PixelRect control = first_param_control();
  // Checked first, since an empty difference would say nothing about where the repaint fell. The
  // changed box may be smaller than the control, because only the pixels that differ count, but
  // none of its four edges may lie outside.
  ASSERT_GT(changed.w, 0) << "the control was not repainted";
  EXPECT_GE(changed.x, control.x);
  EXPECT_GE(changed.y, control.y);
  EXPECT_LE(changed.x + changed.w, control.x + control.w);
  EXPECT_LE(changed.y + changed.h, control.y + control.h);
  gui->destroy(plugin->clap());
}

TEST_F(EditorWindowTest, TwoInstancesSideBySideStayIndependent) {
  // Declared before its instance, so that it is destroyed after it.
  weftline_host::Host other_host;
  auto other = create(other_host);
  ASSERT_TRUE(other->init());
  auto window_a = parent();
  auto window_b = parent();
  ASSERT_TRUE(set_parent(*plugin, *window_a));
  ASSERT_TRUE(set_parent(*other, *window_b));
  MainLoop loop_a(host, *plugin);
  MainLoop loop_b(other_host, *other);
  loop_a.run_for(60);
  loop_b.run_for(60);
  const auto b_before = window_b->read_back(editor_of(*window_b));

  weftline_host::EventList events;
  events.param(0, plugin->param_info(0)->id, other_value(*plugin));
  plugin->flush(events.all(), nullptr);
  loop_a.run_for(60);
  // The second loop runs too, although nothing was sent to its instance: a change that leaked
  // across would need these ticks to become visible.
  loop_b.run_for(60);
  const auto a_after = window_a->read_back(editor_of(*window_a));
  const auto b_after = window_b->read_back(editor_of(*window_b));
  ASSERT_TRUE(a_after && b_before && b_after);
  // The windows must differ, which proves that the first did repaint; otherwise the unchanged
  // second window would prove nothing.
  EXPECT_GT(differing_pixels(*a_after, *b_after), 0u);
  EXPECT_EQ(differing_pixels(*b_before, *b_after), 0u);

  gui->destroy(plugin->clap());
  window_b->sync();
  EXPECT_EQ(window_b->children().size(), 1u);  // closing one leaves the other open
  EXPECT_EQ(other_host.timers.size(), 1u);
  other->gui()->destroy(other->clap());
}

TEST_F(EditorWindowTest, AKeyWithNoTextPanelOpenGoesBackToTheHost) {
  auto window = parent();
  ASSERT_TRUE(set_parent(*plugin, *window));
  MainLoop loop(host, *plugin);
  loop.watch(window.get());
  loop.run_for(50);
  // A click gives the editor the keyboard; the key then reaches the host's window.
  window->move_pointer(5, 5);
  window->button(1, true);
  window->button(1, false);
  loop.run_for(50);
  ASSERT_TRUE(window->key(0x61, true));  // "a"
  window->key(0x61, false);
  // The key goes to the editor first and is then passed on, so its arrival at the host's window is
  // waited for.
  EXPECT_TRUE(loop.run_until([&] { return window->keys_received > 0; }, 2000));
  gui->destroy(plugin->clap());
}

TEST_F(EditorWindowTest, InputIsHandledFromTheDescriptorWithoutWaitingForATimer) {
  // This host offers no timer, so the watched descriptor is what the loop has to wake the editor
  // with.
  weftline_host::Host no_timer_host({.timer = false});
  auto instance = create(no_timer_host);
  ASSERT_TRUE(instance->init());
  auto window = parent();
  ASSERT_TRUE(set_parent(*instance, *window));
  EXPECT_TRUE(no_timer_host.timers.empty());
  ASSERT_EQ(no_timer_host.fds.size(), 1u);
  MainLoop loop(no_timer_host, *instance);
  loop.watch(window.get());
  window->move_pointer(20, 20);
  EXPECT_TRUE(loop.run_until([&] { return loop.fd_calls > 0; }, 2000));
  instance->gui()->destroy(instance->clap());
  EXPECT_TRUE(no_timer_host.fds.empty());
}

// While the host watches the descriptor, ticks only drain events already read; a host that took
// the descriptor but never calls back must still get the input, from the ticks' own reads.
TEST_F(EditorWindowTest, InputArrivesWhenTheHostNeverCallsBackForTheDescriptor) {
  auto window = parent();
  ASSERT_TRUE(set_parent(*plugin, *window));
  ASSERT_EQ(host.fds.size(), 1u);
  ASSERT_EQ(host.timers.size(), 1u);
  const clap_id timer = host.timers[0].id;
  // Stands in for the main loop, with a timer call every 16 ms and the host window's own events
  // pumped by hand. The step count rounds up: 50 ms makes four calls, at 0, 16, 32 and 48.
  const auto tick_for = [&](int ms) {
    for (int elapsed = 0; elapsed < ms; elapsed += 16) {
      plugin->on_timer(timer);  // never on_fd
      window->pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  };
  tick_for(50);
  // Opening the editor may already have asked for flushes, so only an increase counts.
  const int flushes_before = host.flush_requests;
  const auto& knob = zorbel::CONTROLS[zorbel::control_named("knob.fine").value().value].rect;
  const auto x = int32_t(knob.x + knob.w / 2), y = int32_t(knob.y + knob.h / 2);
  window->move_pointer(x, y);
  window->button(1, true);
  // No tick runs between the press and the release, so the whole drag is waiting when the timer
  // calls start again.
  window->move_pointer(x, y - 20);
  window->button(1, false);
  tick_for(1000);
  EXPECT_GT(host.flush_requests, flushes_before) << "the drag never reached the editor";
  gui->destroy(plugin->clap());
}

}  // namespace
