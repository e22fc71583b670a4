// The synthesizer's faceplate table and its editor-state builder.
#include "zorbel/faceplate.hpp"

#include "art_variants.hpp"
#include "zorbel/bindings.hpp"
#include "zorbel/flavours.hpp"
#include "zorbel/matrix_panel.hpp"
#include "zorbel/params.hpp"
#include "zorbel/skins.hpp"

namespace zorbel {
namespace {

using weftline_core::ControlId;
using weftline_core::ControlKind;
using weftline_core::PageRef;
using Tag = weftline_core::ControlKind::Tag;

constexpr ControlKind kind(Tag tag) { return ControlKind::of(tag); }

constexpr ArtVariants FACEPLATE_VARIANTS = ZORBEL_VARIANTS(faceplate);
constexpr std::array<ArtVariants, 3> FX_PAGE_VARIANTS{
    ZORBEL_VARIANTS(fx_chorus), ZORBEL_VARIANTS(fx_delay), ZORBEL_VARIANTS(fx_reverb)};

// The three effect pages, each a full-faceplate picture with its page's legends in the group's
// area: 0 chorus, 1 delay, 2 reverb.
constexpr std::array<weftline_core::Raster, 3> FX_PAGES = {
    weftline_core::Raster{0, FX_PAGE_VARIANTS[0], FACEPLATE_WIDTH, FACEPLATE_HEIGHT},
    weftline_core::Raster{0, FX_PAGE_VARIANTS[1], FACEPLATE_WIDTH, FACEPLATE_HEIGHT},
    weftline_core::Raster{0, FX_PAGE_VARIANTS[2], FACEPLATE_WIDTH, FACEPLATE_HEIGHT},
};

}  // namespace

const weftline_core::Raster FACEPLATE{0, FACEPLATE_VARIANTS, FACEPLATE_WIDTH, FACEPLATE_HEIGHT};

const std::array<weftline_core::Control, CONTROL_COUNT> CONTROLS = {{
    {{29, 101.74f, 16, 124.52f}, "scale", &SELECTOR_125, kind(Tag::Selector), ControlId{0}, std::nullopt},
    {{59, 101.74f, 16, 124.52f}, "wave", &SELECTOR_125, kind(Tag::Selector), ControlId{1}, std::nullopt},
    {{148, 101.74f, 16, 124.52f}, "select", &SELECTOR_125, kind(Tag::Selector), ControlId{2}, std::nullopt},
    {{185, 98.1f, 16, 84.81f}, "balance", &FADER_85, kind(Tag::Fader), ControlId{3}, std::nullopt},
    {{219, 98.1f, 16, 84.81f}, "vco2", &FADER_85, kind(Tag::Fader), ControlId{4}, std::nullopt},
    {{329, 98.1f, 16, 84.81f}, "high_pass", &FADER_85, kind(Tag::Fader), ControlId{5}, std::nullopt},
    {{369, 98.1f, 16, 84.81f}, "low_pass", &FADER_85, kind(Tag::Fader), ControlId{6}, std::nullopt},
    {{468, 98.1f, 16, 84.81f}, "attack", &FADER_85, kind(Tag::Fader), ControlId{7}, std::nullopt},
    {{508, 98.1f, 16, 84.81f}, "decay", &FADER_85, kind(Tag::Fader), ControlId{8}, std::nullopt},
    {{592, 98.1f, 16, 84.81f}, "vibrato_speed", &FADER_85, kind(Tag::Fader), ControlId{9}, std::nullopt},
    {{631, 98.1f, 16, 84.81f}, "vibrato_depth", &FADER_85, kind(Tag::Fader), ControlId{10}, std::nullopt},
    {{702, 98.1f, 16, 84.81f}, "repeat_speed", &FADER_85, kind(Tag::Fader), ControlId{11}, std::nullopt},
    {{778, 98.1f, 16, 84.81f}, "glide_time", &FADER_85, kind(Tag::Fader), ControlId{12}, std::nullopt},
    {{259, 96, 17, 35}, "effect", &TOGGLE, kind(Tag::Toggle), ControlId{13}, std::nullopt},
    {{397, 96, 17, 35}, "stop", &TOGGLE, kind(Tag::Toggle), ControlId{14}, std::nullopt},
    {{449, 201, 17, 35}, "sustain", &TOGGLE, kind(Tag::Toggle), ControlId{15}, std::nullopt},
    {{505, 201, 17, 35}, "long", &TOGGLE, kind(Tag::Toggle), ControlId{16}, std::nullopt},
    {{566, 201, 17, 35}, "vibrato", &TOGGLE, kind(Tag::Toggle), ControlId{17}, std::nullopt},
    {{598, 201, 17, 35}, "delay", &TOGGLE, kind(Tag::Toggle), ControlId{18}, std::nullopt},
    {{630, 201, 17, 35}, "cutoff", &TOGGLE, kind(Tag::Toggle), ControlId{19}, std::nullopt},
    {{677, 201, 17, 35}, "repeat", &TOGGLE, kind(Tag::Toggle), ControlId{20}, std::nullopt},
    {{757, 201, 17, 35}, "portamento", &TOGGLE, kind(Tag::Toggle), ControlId{21}, std::nullopt},
    {{800, 201, 17, 35}, "bender", &TOGGLE, kind(Tag::Toggle), ControlId{22}, std::nullopt},
    {{219, 204, 29, 29}, "fine", &KNOB, kind(Tag::Knob), ControlId{23}, std::nullopt},
    {{325, 204, 29, 29}, "reso", &KNOB, kind(Tag::Knob), ControlId{24}, std::nullopt},
    {{387, 204, 29, 29}, "env", &KNOB, kind(Tag::Knob), ControlId{25}, std::nullopt},
    {{720, 212, 13, 13}, "sync", &BUTTON, kind(Tag::Button), ControlId{26}, std::nullopt},
    {{26.2553f, 289, 16, 84.81f}, "width", &SELECTOR_85, kind(Tag::Selector), ControlId{27}, std::nullopt},
    {{96.8936f, 289, 16, 84.81f}, "dist", &SELECTOR_85, kind(Tag::Selector), ControlId{28}, std::nullopt},
    {{183.328f, 289, 17, 35}, "mode", &TOGGLE, kind(Tag::Toggle), ControlId{29}, std::nullopt},
    {{265.739f, 289, 17, 35}, "legato", &TOGGLE, kind(Tag::Toggle), ControlId{30}, std::nullopt},
    {{170.45f, 359, 29, 29}, "detune", &KNOB, kind(Tag::Knob), ControlId{31}, std::nullopt},
    {{234.025f, 359, 29, 29}, "spread", &KNOB, kind(Tag::Knob), ControlId{32}, std::nullopt},
    {{297.599f, 359, 29, 29}, "phase", &KNOB, kind(Tag::Knob), ControlId{33}, std::nullopt},
    {{26.2553f, 385, 60, 22}, "matrix", &MOD_MATRIX, kind(Tag::Button), ControlId{34}, std::nullopt},
    {{91.2553f, 385, 30, 22}, "rand", nullptr, kind(Tag::Action), ControlId{35}, std::nullopt},
    {{126.255f, 385, 32, 22}, "reset", nullptr, kind(Tag::Action), ControlId{36}, std::nullopt},
    {{696.5f, 289, 29, 29}, "gain", &KNOB, kind(Tag::Knob), ControlId{37}, std::nullopt},
    {{750.25f, 289, 17, 35}, "limit", &TOGGLE, kind(Tag::Toggle), ControlId{38}, std::nullopt},
    {{694, 334, 34, 22}, "headroom", nullptr, kind(Tag::Action), ControlId{39}, std::nullopt},
    {{810, 278, 16, 130}, "level", nullptr, kind(Tag::Meter), ControlId{40}, std::nullopt},
    {{259, 201, 17, 35}, "tuning", &TOGGLE_3WAY, kind(Tag::Toggle), ControlId{41}, std::nullopt},
    {{397, 146, 17, 35}, "fix", &TOGGLE, kind(Tag::Toggle), ControlId{42}, std::nullopt},
    {{351.5f, 289, 29, 29}, "trim", &KNOB, kind(Tag::Knob), ControlId{43}, std::nullopt},
    {{356, 344, 20, 66}, "fx_in", nullptr, kind(Tag::Meter), ControlId{44}, std::nullopt},
    {{400, 271, 82, 14}, "fx_0", &TAB_CHORUS, ControlKind::tab(0, "fx"), ControlId{45}, std::nullopt},
    {{486, 271, 82, 14}, "fx_1", &TAB_DELAY, ControlKind::tab(1, "fx"), ControlId{46}, std::nullopt},
    {{572, 271, 82, 14}, "fx_2", &TAB_REVERB, ControlKind::tab(2, "fx"), ControlId{47}, std::nullopt},
    {{406.25f, 308, 17, 35}, "chorus_on", &TOGGLE, kind(Tag::Toggle), ControlId{48}, PageRef{0, 0}},
    {{452.25f, 308, 17, 35}, "chorus_mode", &TOGGLE, kind(Tag::Toggle), ControlId{49}, PageRef{0, 0}},
    {{505.5f, 308, 29, 29}, "chorus_rate", &KNOB, kind(Tag::Knob), ControlId{50}, PageRef{0, 0}},
    {{559.5f, 308, 29, 29}, "chorus_depth", &KNOB, kind(Tag::Knob), ControlId{51}, PageRef{0, 0}},
    {{613.5f, 308, 29, 29}, "chorus_drift", &KNOB, kind(Tag::Knob), ControlId{52}, PageRef{0, 0}},
    {{505.5f, 370, 29, 29}, "chorus_hiss", &KNOB, kind(Tag::Knob), ControlId{53}, PageRef{0, 0}},
    {{559.5f, 370, 29, 29}, "chorus_ripple", &KNOB, kind(Tag::Knob), ControlId{54}, PageRef{0, 0}},
    {{613.5f, 370, 29, 29}, "chorus_mix", &KNOB, kind(Tag::Knob), ControlId{55}, PageRef{0, 0}},
    {{406.25f, 308, 17, 35}, "delay_on", &TOGGLE, kind(Tag::Toggle), ControlId{56}, PageRef{0, 1}},
    {{452.25f, 308, 17, 35}, "delay_sync", &TOGGLE, kind(Tag::Toggle), ControlId{57}, PageRef{0, 1}},
    {{505.5f, 308, 29, 29}, "delay_time", &KNOB, kind(Tag::Knob), ControlId{58}, PageRef{0, 1}},
    {{420.25f, 370, 17, 35}, "delay_ping_pong", &TOGGLE, kind(Tag::Toggle), ControlId{59}, PageRef{0, 1}},
    {{559.5f, 308, 29, 29}, "delay_feedback", &KNOB, kind(Tag::Knob), ControlId{60}, PageRef{0, 1}},
    {{613.5f, 308, 29, 29}, "delay_colour", &KNOB, kind(Tag::Knob), ControlId{61}, PageRef{0, 1}},
    {{613.5f, 370, 29, 29}, "delay_mix", &KNOB, kind(Tag::Knob), ControlId{62}, PageRef{0, 1}},
    {{406.25f, 308, 17, 35}, "reverb_on", &TOGGLE, kind(Tag::Toggle), ControlId{63}, PageRef{0, 2}},
    {{505.5f, 308, 29, 29}, "reverb_size", &KNOB, kind(Tag::Knob), ControlId{64}, PageRef{0, 2}},
    {{559.5f, 308, 29, 29}, "reverb_decay", &KNOB, kind(Tag::Knob), ControlId{65}, PageRef{0, 2}},
    {{613.5f, 308, 29, 29}, "reverb_damp", &KNOB, kind(Tag::Knob), ControlId{66}, PageRef{0, 2}},
    {{559.5f, 370, 29, 29}, "reverb_low_cut", &KNOB, kind(Tag::Knob), ControlId{67}, PageRef{0, 2}},
    {{613.5f, 370, 29, 29}, "reverb_mix", &KNOB, kind(Tag::Knob), ControlId{68}, PageRef{0, 2}},
    {{345, 7, 420, 50}, "output", nullptr, kind(Tag::Scope), ControlId{69}, std::nullopt},
    {{172, 11, 140, 18}, "program", nullptr, kind(Tag::Preset), ControlId{70}, std::nullopt},
    {{172, 35, 66, 14}, "save", nullptr, kind(Tag::Action), ControlId{71}, std::nullopt},
    {{246, 35, 66, 14}, "saveas", nullptr, kind(Tag::Action), ControlId{72}, std::nullopt},}};

const std::array<weftline_core::PageGroup, 1> PAGE_GROUPS = {
    weftline_core::PageGroup{"fx", FX_PAGES, {398, 289, 262, 131}},
};

const weftline_core::Layout LAYOUT{CONTROLS, PAGE_GROUPS, FACEPLATE_WIDTH, FACEPLATE_HEIGHT};

weftline_core::ScopeStyle scope_style() {
  weftline_core::ScopeStyle style;
  style.zero_line =
      weftline_core::ZeroLine{weftline_core::rgb8(220, 220, 220, 191.0f / 255.0f), 0.6f};
  style.trace = weftline_core::rgb8(143, 20, 26);
  style.poll_interval_ms = 50.0;
  // Headroom above full scale, so a hot patch still shows its shape before it clips the window.
  style.range = 1.4f;
  style.trigger_level = 0.01f;
  style.trace_width = 1.0f;
  return style;
}

weftline_core::MeterStyle meter_style() {
  weftline_core::MeterStyle style;
  style.gap = 0.8f;
  return style;
}

weftline::EditorState state(std::unique_ptr<weftline_bridge::EngineLink> link) {
  weftline::EditorState state(LAYOUT, PARAMS, controls(), std::move(link));
  state.set_panel(MATRIX_BUTTON, [](const weftline::SharedCell<weftline::EditorState>&) {
    return std::unique_ptr<weftline::Panel>(matrix_panel());
  });
  state.live().scope_style = scope_style();
  state.live().meter_style = meter_style();
  // The effects section's meter shows what goes into the effects: the engine's meter slot 0.
  state.set_meter_source(FX_IN_METER, weftline::MeterSource::engine(0));
  // Random patches come from the same generator as the factory presets.
  state.session().random = random_sound;
  state.session().flavour = flavour_of;
  return state;
}

}  // namespace zorbel
