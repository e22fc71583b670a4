// A small table and a faceplate with one control of every kind, and helpers that feed control
// events to a binding the way the controller does.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "weftline_model/binding.hpp"
#include "weftline_model/model.hpp"

namespace binding_fixture {

using namespace weftline_core;
using weftline_model::ParamSpec;
using weftline_model::Taper;
using Tag = ControlKind::Tag;

// Gives binding tests a small model, a faceplate and helpers that play input into a binding. A
// test calls attach with one of the controls, then send, drag or press_click, and reads the
// outcome through value and undo_steps. The enums serve as indexes into the tables, so an entry
// added to one must be added at the same place in the other. The tables are shared constants,
// while each test gets its own model.
inline constexpr std::string_view MODES[] = {"A", "B", "C", "D", "E"};
inline constexpr std::string_view DIVISIONS[] = {"1/4", "1/8", "1/2", "1/1"};
inline constexpr std::string_view THREE[] = {"Down", "Middle", "Up"};

// ROWS stands last and so equals the number of rows, 10, which sizes SPECS.
enum Row : uint32_t { CUTOFF, PAN, MODE, POWER, GAIN, TRIM, TIME, DIVISION, SYNC, POSITION, ROWS };

// Pan has the bipolar taper, for which ParamKnob shows an origin of 0.5. Mode, a choice of five
// labels, gets five detents, while Power and Sync, as toggles, are refused by ParamKnob.
inline const std::array<ParamSpec, ROWS> SPECS = {
    ParamSpec::continuous("Cutoff", 0.0f, 1.0f, 0.5f),
    ParamSpec::continuous("Pan", -1.0f, 1.0f, 0.0f).with_taper(Taper::bipolar()),
    ParamSpec::choice("Mode", MODES, 0.0f),
    ParamSpec::toggle("Power", 0.0f),
    ParamSpec::continuous("Gain", 0.0f, 2.0f, 1.0f),
    ParamSpec::continuous("Trim", -24.0f, 12.0f, 0.0f),
    ParamSpec::continuous("Time", 0.0f, 1.0f, 0.25f),
    ParamSpec::choice("Division", DIVISIONS, 0.0f),
    ParamSpec::toggle("Sync", 0.0f),
    ParamSpec::choice("Position", THREE, 0.0f),
};
// Division lengths in beats, in label order: the order by length is 1/8, 1/4, 1/2, 1/1.
inline const std::vector<float> LENGTHS = {1.0f, 0.5f, 2.0f, 4.0f};

// The rasters are left blank because ParamToggle's attach looks only at the number of frames.
inline const std::array<Raster, 3> THREE_FRAMES{};
inline const std::array<Raster, 2> TWO_FRAMES{};
// Three frames make ParamToggle refuse the control that wears this skin; the two-frame one below
// passes.
inline const Skin TOGGLE_3WAY{"toggle_3way", THREE_FRAMES};
inline const Skin TOGGLE{"toggle", TWO_FRAMES};

inline const std::array<Raster, 2> PAGES{};
// The name "fx" is the one both tab controls carry, and the two pages match their indexes 0 and 1.
inline const std::array<PageGroup, 1> GROUPS = {PageGroup{"fx", PAGES, {400, 0, 100, 100}}};

enum Id : uint16_t {
  KNOB,
  FADER,
  SELECTOR,
  TOGGLE_2,
  BUTTON,
  TAB_0,
  PRESET,
  ACTION,
  METER,
  SCOPE,
  CANVAS,
  DROPDOWN,
  TAB_1,
  RADIO,
  TOGGLE_3,
  CONTROLS_COUNT
};

// Each entry carries its own Id and must stand at that index, since attach looks it up by
// CONTROLS[control]: KNOB is entry 0 and TOGGLE_3 is entry 14.
inline const std::array<Control, CONTROLS_COUNT> CONTROLS = {
    Control{{0, 0, 29, 29}, "knob", nullptr, ControlKind::of(Tag::Knob), {KNOB}, {}},
    Control{{40, 0, 16, 84}, "fader", nullptr, ControlKind::of(Tag::Fader), {FADER}, {}},
    Control{{60, 0, 16, 124}, "sel", nullptr, ControlKind::of(Tag::Selector), {SELECTOR}, {}},
    Control{{80, 0, 17, 35}, "two", &TOGGLE, ControlKind::of(Tag::Toggle), {TOGGLE_2}, {}},
    Control{{100, 0, 13, 13}, "button", nullptr, ControlKind::of(Tag::Button), {BUTTON}, {}},
    Control{{400, 0, 50, 14}, "fx_0", nullptr, ControlKind::tab(0, "fx"), {TAB_0}, {}},
    Control{{172, 11, 140, 18}, "program", nullptr, ControlKind::of(Tag::Preset), {PRESET}, {}},
    Control{{120, 0, 30, 22}, "save", nullptr, ControlKind::of(Tag::Action), {ACTION}, {}},
    Control{{160, 0, 16, 100}, "level", nullptr, ControlKind::of(Tag::Meter), {METER}, {}},
    Control{{200, 0, 100, 50}, "out", nullptr, ControlKind::of(Tag::Scope), {SCOPE}, {}},
    Control{{300, 0, 50, 50}, "art", nullptr, ControlKind::of(Tag::Canvas), {CANVAS}, {}},
    Control{{350, 0, 50, 14}, "pick", nullptr, ControlKind::of(Tag::Dropdown), {DROPDOWN}, {}},
    Control{{450, 0, 50, 14}, "fx_1", nullptr, ControlKind::tab(1, "fx"), {TAB_1}, {}},
    Control{{500, 0, 13, 13}, "r", nullptr, ControlKind::radio(0, "wave"), {RADIO}, {}},
    Control{{520, 0, 17, 35}, "three", &TOGGLE_3WAY, ControlKind::of(Tag::Toggle), {TOGGLE_3}, {}},
};
inline const Layout LAYOUT{CONTROLS, GROUPS, 600, 200};

inline constexpr Modifiers SHIFT{true, false, false, false};
inline constexpr Modifiers COMMAND{false, false, true, true};

// A model over SPECS and one attached binding, fed like the controller feeds it.
class BindingTest : public ::testing::Test {
 protected:
  void attach(weftline_model::Binding& binding, Id control) {
    const weftline_model::Status status = binding.attach(CONTROLS[control], SPECS, LAYOUT);
    // ASSERT_TRUE returns from this helper only, so the calling test runs on after a failed
    // attach.
    ASSERT_TRUE(status.ok()) << status.error();
  }
  void send(weftline_model::Binding& binding, const ControlEvent& event) {
    // Each event gets a new Edit, so whatever spans a drag, such as dragging_, has to live in the
    // binding or the model.
    weftline_model::Edit edit = model.edit(weftline_model::EditSource::User);
    binding.on_event(event, edit);
  }
  // DragStart, `steps` moves of `dy` each, DragEnd.
  void drag(weftline_model::Binding& binding, int steps, float dy, Modifiers m = {}) {
    // The moves add up: four steps of -5 travel -20 in all, unless the binding clamps on the way.
    // Zero steps give a drag that starts and ends without moving.
    send(binding, DragStart{m, 0, 0});
    for (int i = 0; i < steps; ++i) send(binding, DragMove{m, 0, dy, 0, 0});
    send(binding, DragEnd{std::nullopt, m});
  }
  // Press at (x, y), then its click.
  void press_click(weftline_model::Binding& binding, float x, float y, Modifiers m = {},
                   uint8_t count = 1) {
    // ParamKnob and ParamToggle ignore the press and release and act on the Click alone.
    send(binding, Press{m, x, y, BUTTON_PRIMARY, 0});
    send(binding, Release{m, x, y, BUTTON_PRIMARY, 0});
    send(binding, Click{m, count});
  }
  void host_set(uint32_t param, float value) {
    // Changes the value without going through the binding, so a test can, for instance, flip SYNC
    // in the middle of a drag.
    weftline_model::handle_host(model, weftline_model::HostValue{param, value});
  }
  float value(uint32_t param) const { return model.value(param); }
  std::size_t undo_steps() const { return model.undo_stack().undo_count(); }

  weftline_model::Model model{SPECS};
};

}  // namespace binding_fixture
