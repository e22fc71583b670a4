// Keys typed with XTEST into the embedded editor of the built plug-in: the preset browser takes
// them while it is open, the faceplate hands them to the host, and Ctrl+Z undoes a knob drag.
#include <cmath>
#include <map>

#include "weftline_host/events.hpp"
#include "window_fixture.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"

namespace {

using weftline_host::MainLoop;

constexpr uint16_t PROGRAM_FIELD = 70;
const uint16_t FINE_KNOB = zorbel::control_named("knob.fine").value().value;
constexpr clap_id FINE_ID = 7;  // row 6, the knob's parameter

// X key symbols
constexpr uint32_t DOWN = 0xff54, RETURN = 0xff0d, ESCAPE = 0xff1b, CONTROL = 0xffe3;

class KeysTest : public EditorWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditorWindowTest::SetUp());
    window = parent();
    ASSERT_TRUE(set_parent(*plugin, *window));
    loop = std::make_unique<MainLoop>(host, *plugin);
    loop->watch(window.get());
    loop->run_for(50);
  }
  void TearDown() override {
    if (gui) gui->destroy(plugin->clap());
  }

  std::pair<int32_t, int32_t> centre(uint16_t control) const {
    const auto& r = zorbel::CONTROLS[control].rect;
    return {int32_t(r.x + r.w / 2), int32_t(r.y + r.h / 2)};
  }
  void click(uint16_t control) {
    const auto [x, y] = centre(control);
    window->move_pointer(x, y);
    window->button(1, true);
    window->button(1, false);
    // The click asks for the keyboard on the editor's own connection: wait until the server has
    // granted it, or the keys below may still go to whoever had it before.
    ASSERT_TRUE(loop->run_until([&] { return window->input_focus() == editor_of(*window); }, 2000));
    loop->run_for(50);
  }
  void tap(uint32_t keysym) {
    ASSERT_TRUE(window->key(keysym, true));
    ASSERT_TRUE(window->key(keysym, false));
    loop->run_for(30);
  }
  std::vector<float> values() const {
    std::vector<float> out;
    for (uint32_t row = 0; row < zorbel::PARAM_COUNT; ++row) {
      out.push_back(static_cast<float>(plugin->param_value(row + 1).value_or(NAN)));
    }
    return out;
  }
  // What the plug-in hands the host at a flush: its last value per parameter.
  std::map<clap_id, double> flushed() {
    weftline_host::EventList none;
    weftline_host::OutputEvents out;
    plugin->flush(none.all(), &out);
    return weftline_host::last_param_values(out);
  }

  std::unique_ptr<weftline_host::HostWindow> window;
  std::unique_ptr<MainLoop> loop;
};

std::vector<float> factory_values(std::string_view name) {
  for (const auto& f : zorbel::FACTORY_PRESETS) {
    if (f.name == name) return weftline_model::Preset::parse(f.text)->values_for(zorbel::PARAMS);
  }
  return {};
}

TEST_F(KeysTest, TheBrowserTakesTypedKeysAndEscapeHandsThemBack) {
  ASSERT_NO_FATAL_FAILURE(click(PROGRAM_FIELD));  // opens the browser
  for (uint32_t letter : {0x6du, 0x75u, 0x66u, 0x66u}) ASSERT_NO_FATAL_FAILURE(tap(letter));
  EXPECT_EQ(window->keys_received, 0) << "the search took every key";
  ASSERT_NO_FATAL_FAILURE(tap(DOWN));
  ASSERT_NO_FATAL_FAILURE(tap(RETURN));
  EXPECT_EQ(values(), factory_values("Eerie Muffin")) << "\"muff\" lists Eerie Muffin alone";
  EXPECT_EQ(window->keys_received, 0);

  ASSERT_NO_FATAL_FAILURE(tap(ESCAPE));
  EXPECT_EQ(window->keys_received, 0) << "Escape closed the browser";
  ASSERT_NO_FATAL_FAILURE(tap(0x61));  // "a": no panel is open, so the host gets it
  EXPECT_TRUE(loop->run_until([&] { return window->keys_received > 0; }, 2000));
}

TEST_F(KeysTest, ControlZUndoesAKnobDragAndTheHostHearsIt) {
  const double before = *plugin->param_value(FINE_ID);
  const auto [x, y] = centre(FINE_KNOB);
  window->move_pointer(x, y);
  window->button(1, true);
  for (int step = 1; step <= 4; ++step) {
    window->move_pointer(x, y - 10 * step);
    loop->run_for(20);
  }
  window->button(1, false);
  loop->run_for(100);
  ASSERT_NE(flushed()[FINE_ID], before);

  ASSERT_TRUE(window->key(CONTROL, true));
  ASSERT_NO_FATAL_FAILURE(tap(0x7a));  // "z"
  ASSERT_TRUE(window->key(CONTROL, false));
  loop->run_for(100);
  const auto heard = flushed();
  ASSERT_EQ(heard.count(FINE_ID), 1u) << "the host hears the undo";
  EXPECT_EQ(heard.at(FINE_ID), before);
  EXPECT_EQ(*plugin->param_value(FINE_ID), before);
}

TEST_F(KeysTest, ARightClickOnAKnobShowsTheHostsMenuForItsParameterAtTheClick) {
  const auto [x, y] = centre(FINE_KNOB);
  window->move_pointer(x, y);
  window->button(3, true);
  window->button(3, false);
  ASSERT_TRUE(loop->run_until([&] { return !host.menu_popups.empty(); }, 2000));
  const weftline_host::MenuPopup& popup = host.menu_popups.front();
  EXPECT_EQ(popup.target.kind, uint32_t{CLAP_CONTEXT_MENU_TARGET_KIND_PARAM});
  EXPECT_EQ(popup.target.id, FINE_ID);
  EXPECT_EQ(popup.x, x);
  EXPECT_EQ(popup.y, y);
}

}  // namespace
