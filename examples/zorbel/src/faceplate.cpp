// The synthesizer's faceplate: every control declared once, with its place, skin and binding; the
// ids, the layout and the bindings are derived from that one table.
#include "zorbel/faceplate.hpp"

#include <numeric>

#include "art_variants.hpp"
#include "ostrel_dsp/fx/delay.hpp"
#include "weftline_model/command_binding.hpp"
#include "weftline_model/synced_knob.hpp"
#include "zorbel/bindings.hpp"
#include "zorbel/flavours.hpp"
#include "zorbel/matrix_panel.hpp"
#include "zorbel/params.hpp"
#include "zorbel/skins.hpp"
#include "zorbel/tuning.hpp"

namespace zorbel {
namespace {

using namespace weftline_model;
using weftline_core::Control;
using weftline_core::ControlId;
using weftline_core::ControlKind;
using weftline_core::PageRef;
using Tag = weftline_core::ControlKind::Tag;

// The effects chain's decaying level: what the level command matches.
constexpr unsigned FX_LEVEL_METER_SLOT = 1;
// In linear terms 10^(-3/20), a factor of about 0.708. headroom_command() passes it on along with
// the meter slot above.
constexpr float HEADROOM_TARGET_DB = -3.0f;

// Shorthand that keeps the table rows short, for kinds that need only a tag. Tabs also carry a
// page number and a group name, so their rows call ControlKind::tab directly.
constexpr ControlKind k(Tag tag) { return ControlKind::of(tag); }

// A control's binding maker: a plain function, so the table below stays a constant.
using MakeBinding = std::unique_ptr<Binding> (*)();

// The constructor arguments are template arguments, so every instantiation is a separate function
// without parameters or captured state, and its address fits MakeBinding. For example,
// make<ParamKnob, row::FINE> returns a new ParamKnob(row::FINE). Only compile-time constants can
// be passed this way; a binding that needs a vector or another object built at run time gets its
// own function below.
template <class B, auto... Args>
std::unique_ptr<Binding> make() {
  return std::make_unique<B>(Args...);
}

// Same scheme as make, for a binding wrapped in Described: the text function is a template
// argument too, and is handed to the constructor ahead of the wrapped binding's own arguments.
template <class B, auto Describe, auto... Args>
std::unique_ptr<Binding> described() {
  return std::make_unique<Described<B>>(Describe, Args...);
}

// The two faders mirror each other: each edits its own row and names the other as partner. With
// Fix on, the coupling keeps the distance found when the drag began. If the high-pass stands at 2
// and the low-pass at 5, the offset is 3, and moving the high-pass to 2.5 takes the low-pass to
// 5.5.
std::unique_ptr<Binding> cutoff_fader(bool high_pass_side) {
  const uint32_t own = high_pass_side ? row::HIGH_PASS : row::LOW_PASS;
  const uint32_t partner = high_pass_side ? row::LOW_PASS : row::HIGH_PASS;
  return std::make_unique<ParamFader>(
      own, std::make_unique<CutoffCoupling>(own, partner, high_pass_side));
}
// The table can only store functions without parameters, so the side is fixed here, once for each
// fader.
std::unique_ptr<Binding> high_pass_fader() { return cutoff_fader(true); }
std::unique_ptr<Binding> low_pass_fader() { return cutoff_fader(false); }

// Lit while any slot routes something; shows every matrix row.
std::unique_ptr<Binding> matrix_button() {
  // The range includes both MOD_FIRST and MOD_LAST, hence the + 1, and iota then fills in
  // consecutive row numbers. A matrix row placed outside that range would not be listed.
  std::vector<uint32_t> rows(row::MOD_LAST - row::MOD_FIRST + 1);
  std::iota(rows.begin(), rows.end(), row::MOD_FIRST);
  // The lambda captures nothing and ignores the span it is given; the lit state comes from
  // counting the active slots in the model at the time of the call. The row list is moved in, as
  // it is not needed here afterwards.
  return std::make_unique<Described<PanelButton>>(
      matrix_text,
      [](const Model& model, std::span<const uint32_t>) { return active_matrix_slots(model) > 0; },
      std::move(rows));
}

// Spelled out instead of using make, so that the empty first argument and the named constants can
// be passed as ordinary values.
std::unique_ptr<Binding> headroom_command() {
  return std::make_unique<LevelCommand>(std::nullopt, FX_LEVEL_METER_SLOT, row::GAIN,
                                        HEADROOM_TARGET_DB);
}

// Free in milliseconds, or one of the divisions while "Delay Sync" is on.
std::unique_ptr<Binding> delay_time_knob() {
  // The divisions come from the delay effect's own table, so the knob and the effect work from one
  // list. The values are copied into a vector of floats, which the knob receives together with the
  // free-time row, the division row and the sync switch.
  const auto& beats = ostrel_dsp::DELAY_DIVISION_BEATS;
  return std::make_unique<SyncedKnob>(row::DELAY_TIME, row::DELAY_DIVISION, row::DELAY_SYNC,
                                      std::vector<float>(beats.begin(), beats.end()));
}

// One row of the table. The rows are initialised by position, so reordering these fields means
// reordering every row. Only the address of a skin is stored, which lets the table be a
// compile-time constant although the skins themselves are defined elsewhere.
struct ControlDecl {
  // Left, top, width and height in logical units. For skinned controls the last two repeat the
  // picture's size, such as 16 by 124.52 for SELECTOR_125.
  weftline_core::Rect rect;
  // Only a view of the text, so it must refer to something that outlives the table; the string
  // literals used below do.
  std::string_view name;
  const weftline_core::Skin* skin = nullptr;  // none: drawn by code
  ControlKind kind;
  std::optional<PageRef> page;  // shown only while that page of "fx" is selected
  // Called without a null check when the bindings are built, so every row has to supply a maker,
  // even a display-only control, which uses make<Unbound>.
  MakeBinding bind = nullptr;
};

// Control ids are positions in this table. Pages of group 0 ("fx"): 0 chorus, 1 delay, 2 reverb.
// clang-format off
constexpr std::array DECLS = std::to_array<ControlDecl>({
    {{29, 101.74f, 16, 124.52f}, "scale", &SELECTOR_125, k(Tag::Selector), {}, &make<ParamSelector, row::SCALE>},
    {{59, 101.74f, 16, 124.52f}, "wave", &SELECTOR_125, k(Tag::Selector), {}, &make<ParamSelector, row::WAVE>},
    {{148, 101.74f, 16, 124.52f}, "select", &SELECTOR_125, k(Tag::Selector), {}, &make<ParamSelector, row::SELECT>},
    {{185, 98.1f, 16, 84.81f}, "balance", &FADER_85, k(Tag::Fader), {}, &make<ParamFader, row::BALANCE>},
    {{219, 98.1f, 16, 84.81f}, "vco2", &FADER_85, k(Tag::Fader), {}, &described<ParamFader, vco2_text, row::VCO2>},
    {{329, 98.1f, 16, 84.81f}, "high_pass", &FADER_85, k(Tag::Fader), {}, &high_pass_fader},
    {{369, 98.1f, 16, 84.81f}, "low_pass", &FADER_85, k(Tag::Fader), {}, &low_pass_fader},
    {{468, 98.1f, 16, 84.81f}, "attack", &FADER_85, k(Tag::Fader), {}, &make<ParamFader, row::ATTACK>},
    {{508, 98.1f, 16, 84.81f}, "decay", &FADER_85, k(Tag::Fader), {}, &make<ParamFader, row::DECAY>},
    {{592, 98.1f, 16, 84.81f}, "vibrato_speed", &FADER_85, k(Tag::Fader), {}, &make<ParamFader, row::VIBRATO_SPEED>},
    {{631, 98.1f, 16, 84.81f}, "vibrato_depth", &FADER_85, k(Tag::Fader), {}, &make<ParamFader, row::VIBRATO_DEPTH>},
    {{702, 98.1f, 16, 84.81f}, "repeat_speed", &FADER_85, k(Tag::Fader), {}, &described<ParamFader, repeat_text, row::REPEAT_SPEED>},
    {{778, 98.1f, 16, 84.81f}, "glide_time", &FADER_85, k(Tag::Fader), {}, &make<ParamFader, row::GLIDE_TIME>},
    {{259, 96, 17, 35}, "effect", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::EFFECT>},
    {{397, 96, 17, 35}, "stop", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::STOP>},
    {{449, 201, 17, 35}, "sustain", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::SUSTAIN>},
    {{505, 201, 17, 35}, "long", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::LONG>},
    {{566, 201, 17, 35}, "vibrato", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::VIBRATO>},
    {{598, 201, 17, 35}, "delay", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::DELAY_VIBRATO>},
    {{630, 201, 17, 35}, "cutoff", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::CUTOFF_VIBRATO>},
    {{677, 201, 17, 35}, "repeat", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::REPEAT>},
    {{757, 201, 17, 35}, "portamento", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::PORTAMENTO>},
    {{800, 201, 17, 35}, "bender", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::BENDER>},
    {{219, 204, 29, 29}, "fine", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::FINE>},
    {{325, 204, 29, 29}, "reso", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::RESO>},
    {{387, 204, 29, 29}, "env", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::ENV>},
    {{720, 212, 13, 13}, "sync", &BUTTON, k(Tag::Button), {}, &make<ParamToggle, row::SYNC>},
    {{26.2553f, 289, 16, 84.81f}, "width", &SELECTOR_85, k(Tag::Selector), {}, &described<ParamSelector, width_text, row::WIDTH>},
    {{96.8936f, 289, 16, 84.81f}, "dist", &SELECTOR_85, k(Tag::Selector), {}, &make<ParamSelector, row::DIST>},
    {{183.328f, 289, 17, 35}, "mode", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::MODE>},
    {{265.739f, 289, 17, 35}, "legato", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::LEGATO>},
    {{170.45f, 359, 29, 29}, "detune", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::DETUNE>},
    {{234.025f, 359, 29, 29}, "spread", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::SPREAD>},
    {{297.599f, 359, 29, 29}, "phase", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::PHASE>},
    {{26.2553f, 385, 60, 22}, "matrix", &MOD_MATRIX, k(Tag::Button), {}, &matrix_button},
    {{91.2553f, 385, 30, 22}, "rand", nullptr, k(Tag::Action), {}, &make<PresetCommand, PresetCommandKind::Random>},
    {{126.255f, 385, 32, 22}, "reset", nullptr, k(Tag::Action), {}, &make<PresetCommand, PresetCommandKind::Init>},
    {{696.5f, 289, 29, 29}, "gain", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::GAIN>},
    {{750.25f, 289, 17, 35}, "limit", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::LIMIT>},
    {{694, 334, 34, 22}, "headroom", nullptr, k(Tag::Action), {}, &headroom_command},
    {{810, 278, 16, 130}, "level", nullptr, k(Tag::Meter), {}, &make<Unbound>},
    {{259, 201, 17, 35}, "tuning", &TOGGLE_3WAY, k(Tag::Toggle), {}, &make<ParamSelector, row::TUNING>},
    {{397, 146, 17, 35}, "fix", &TOGGLE, k(Tag::Toggle), {}, &make<ParamToggle, row::FIX>},
    {{351.5f, 289, 29, 29}, "trim", &KNOB, k(Tag::Knob), {}, &make<ParamKnob, row::TRIM>},
    {{356, 344, 20, 66}, "fx_in", nullptr, k(Tag::Meter), {}, &make<Unbound>},
    {{400, 271, 82, 14}, "fx_0", &TAB_CHORUS, ControlKind::tab(0, "fx"), {}, &make<TabButton, row::CHORUS_ON>},
    {{486, 271, 82, 14}, "fx_1", &TAB_DELAY, ControlKind::tab(1, "fx"), {}, &make<TabButton, row::DELAY_ON>},
    {{572, 271, 82, 14}, "fx_2", &TAB_REVERB, ControlKind::tab(2, "fx"), {}, &make<TabButton, row::REVERB_ON>},
    {{406.25f, 308, 17, 35}, "chorus_on", &TOGGLE, k(Tag::Toggle), PageRef{0, 0}, &make<ParamToggle, row::CHORUS_ON>},
    {{452.25f, 308, 17, 35}, "chorus_mode", &TOGGLE, k(Tag::Toggle), PageRef{0, 0}, &make<ParamToggle, row::CHORUS_MODE>},
    {{505.5f, 308, 29, 29}, "chorus_rate", &KNOB, k(Tag::Knob), PageRef{0, 0}, &make<ParamKnob, row::CHORUS_RATE>},
    {{559.5f, 308, 29, 29}, "chorus_depth", &KNOB, k(Tag::Knob), PageRef{0, 0}, &make<ParamKnob, row::CHORUS_DEPTH>},
    {{613.5f, 308, 29, 29}, "chorus_drift", &KNOB, k(Tag::Knob), PageRef{0, 0}, &make<ParamKnob, row::CHORUS_DRIFT>},
    {{505.5f, 370, 29, 29}, "chorus_hiss", &KNOB, k(Tag::Knob), PageRef{0, 0}, &make<ParamKnob, row::CHORUS_HISS>},
    {{559.5f, 370, 29, 29}, "chorus_ripple", &KNOB, k(Tag::Knob), PageRef{0, 0}, &make<ParamKnob, row::CHORUS_RIPPLE>},
    {{613.5f, 370, 29, 29}, "chorus_mix", &KNOB, k(Tag::Knob), PageRef{0, 0}, &make<ParamKnob, row::CHORUS_MIX>},
    {{406.25f, 308, 17, 35}, "delay_on", &TOGGLE, k(Tag::Toggle), PageRef{0, 1}, &make<ParamToggle, row::DELAY_ON>},
    {{452.25f, 308, 17, 35}, "delay_sync", &TOGGLE, k(Tag::Toggle), PageRef{0, 1}, &make<ParamToggle, row::DELAY_SYNC>},
    {{505.5f, 308, 29, 29}, "delay_time", &KNOB, k(Tag::Knob), PageRef{0, 1}, &delay_time_knob},
    {{420.25f, 370, 17, 35}, "delay_ping_pong", &TOGGLE, k(Tag::Toggle), PageRef{0, 1}, &make<ParamToggle, row::DELAY_PING_PONG>},
    {{559.5f, 308, 29, 29}, "delay_feedback", &KNOB, k(Tag::Knob), PageRef{0, 1}, &make<ParamKnob, row::DELAY_FEEDBACK>},
    {{613.5f, 308, 29, 29}, "delay_colour", &KNOB, k(Tag::Knob), PageRef{0, 1}, &make<ParamKnob, row::DELAY_COLOUR>},
    {{613.5f, 370, 29, 29}, "delay_mix", &KNOB, k(Tag::Knob), PageRef{0, 1}, &make<ParamKnob, row::DELAY_MIX>},
    {{406.25f, 308, 17, 35}, "reverb_on", &TOGGLE, k(Tag::Toggle), PageRef{0, 2}, &make<ParamToggle, row::REVERB_ON>},
    {{505.5f, 308, 29, 29}, "reverb_size", &KNOB, k(Tag::Knob), PageRef{0, 2}, &make<ParamKnob, row::REVERB_SIZE>},
    {{559.5f, 308, 29, 29}, "reverb_decay", &KNOB, k(Tag::Knob), PageRef{0, 2}, &make<ParamKnob, row::REVERB_DECAY>},
    {{613.5f, 308, 29, 29}, "reverb_damp", &KNOB, k(Tag::Knob), PageRef{0, 2}, &make<ParamKnob, row::REVERB_DAMP>},
    {{559.5f, 370, 29, 29}, "reverb_low_cut", &KNOB, k(Tag::Knob), PageRef{0, 2}, &make<ParamKnob, row::REVERB_LOW_CUT>},
    {{613.5f, 370, 29, 29}, "reverb_mix", &KNOB, k(Tag::Knob), PageRef{0, 2}, &make<ParamKnob, row::REVERB_MIX>},
    {{345, 7, 420, 50}, "output", nullptr, k(Tag::Scope), {}, &make<Unbound>},
    {{172, 11, 140, 18}, "program", nullptr, k(Tag::Preset), {}, &make<PresetButton>},
    {{172, 35, 66, 14}, "save", nullptr, k(Tag::Action), {}, &make<PresetCommand, PresetCommandKind::Save>},
    {{246, 35, 66, 14}, "saveas", nullptr, k(Tag::Action), {}, &make<PresetCommand, PresetCommandKind::SaveAs>},
});
// clang-format on

template <std::size_t N>
constexpr std::array<Control, N> controls_of(const std::array<ControlDecl, N>& decls) {
  // Copies the part of each declaration that the layout needs and turns the row's index into its
  // id. The binding maker is left out here; controls() reads it from the same rows, which is what
  // keeps ids and bindings in step.
  std::array<Control, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const ControlDecl& d = decls[i];
    // The id is 16 bits wide, so the table must stay below 65,536 rows for ids to remain unique.
    out[i] = Control{d.rect, d.name, d.skin, d.kind, ControlId{static_cast<uint16_t>(i)}, d.page};
  }
  return out;
}

// Evaluated at compile time and kept for the whole run of the program, so the span CONTROLS can
// point into it.
constexpr std::array<Control, DECLS.size()> CONTROL_TABLE = controls_of(DECLS);

// The id of a control the product refers to by name; a name not in the table stops the build.
consteval ControlId named(Tag tag, std::string_view name) {
  // Both the kind and the name have to match, so a control of another kind with the same name is
  // not picked up by mistake.
  for (const Control& c : CONTROL_TABLE) {
    if (c.kind.tag == tag && c.name == name) return c.id;
  }
  // A consteval call must produce a constant, and reaching a throw prevents that. The compiler
  // therefore rejects the call, and nothing is ever thrown at run time.
  throw "no such control";
}

// Expands to the 1x, 1.5x and 2x pictures whose names start with faceplate, each paired with its
// entry in ART_SCALES.
constexpr ArtVariants FACEPLATE_VARIANTS = ZORBEL_VARIANTS(faceplate);
// The position here is the page number used by PageRef and by the tabs, so the three pictures must
// stay in the order chorus, delay, reverb.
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

// Has the same logical size as the effect pages, so a page picture lines up with the faceplate
// without any offset.
const weftline_core::Raster FACEPLATE{0, FACEPLATE_VARIANTS, FACEPLATE_WIDTH, FACEPLATE_HEIGHT};

// A view of the table, not a copy. Since ids are positions, the control with id n is CONTROLS[n].
const std::span<const Control> CONTROLS{CONTROL_TABLE};

// The ids are looked up by the compiler and follow the table when rows move: at present level is
// 40, fx_in is 44 and matrix is 34.
const ControlId LEVEL_METER = named(Tag::Meter, "level");
const ControlId FX_IN_METER = named(Tag::Meter, "fx_in");
const ControlId MATRIX_BUTTON = named(Tag::Button, "matrix");

const std::array<weftline_core::PageGroup, 1> PAGE_GROUPS = {
    weftline_core::PageGroup{"fx", FX_PAGES, {398, 289, 262, 131}},
};

// Built from CONTROLS and PAGE_GROUPS, which have to be defined earlier in the file: objects at
// namespace scope are initialised from top to bottom.
const weftline_core::Layout LAYOUT{CONTROLS, PAGE_GROUPS, FACEPLATE_WIDTH, FACEPLATE_HEIGHT};

// A linear search that compares the whole id, including case, and returns the first match. An
// unknown or empty-handed search gives nullopt rather than an error, so callers must check the
// result.
std::optional<ControlId> control_named(std::string_view svg_id) {
  for (const Control& c : CONTROLS) {
    if (c.svg_id() == svg_id) return c.id;
  }
  return std::nullopt;
}

// Calls the makers in table order, so bindings[i] belongs to the control with id i. Every call
// creates a new set of bindings owned by the caller, so two editor states do not share drag state
// such as a cutoff offset.
std::vector<std::unique_ptr<Binding>> controls() {
  std::vector<std::unique_ptr<Binding>> bindings;
  bindings.reserve(DECLS.size());
  for (const ControlDecl& d : DECLS) bindings.push_back(d.bind());
  return bindings;
}

// Starts from the default style and replaces only the fields set here, so any other field follows
// the library's defaults.
weftline_core::ScopeStyle scope_style() {
  weftline_core::ScopeStyle style;
  style.zero_line =
      weftline_core::ZeroLine{weftline_core::rgb8(220, 220, 220, 191.0f / 255.0f), 0.6f};
  style.trace = weftline_core::rgb8(143, 20, 26);
  // 50 ms between polls comes to 20 polls a second.
  style.poll_interval_ms = 50.0;
  // Headroom above full scale, so a hot patch still shows its shape before it clips the window.
  style.range = 1.4f;
  // Small beside the displayed range: 0.01 of 1.4 is about 0.7 percent.
  style.trigger_level = 0.01f;
  style.trace_width = 1.0f;
  return style;
}

// Changes the gap alone and leaves the rest of the meter's look at the library's defaults.
weftline_core::MeterStyle meter_style() {
  weftline_core::MeterStyle style;
  style.gap = 0.8f;
  return style;
}

// Assembles a complete editor state for one instance: layout, parameters and new bindings first,
// then the panel, styles, meter source, patch generator and tuning reader. It takes ownership of
// the link, so the caller's pointer is empty afterwards.
weftline::EditorState state(std::unique_ptr<weftline_bridge::EditorEnd> link) {
  // The layout and the bindings are matched by position, which holds because both are derived from
  // DECLS.
  weftline::EditorState state(LAYOUT, PARAMS, controls(), std::move(link));
  // Registered under the id of the control whose binding is a PanelButton. The factory builds a
  // new panel each time it is called and does not use the state cell it is offered.
  state.set_panel(MATRIX_BUTTON, [](const weftline::SharedCell<weftline::EditorState>&) {
    return std::unique_ptr<weftline::Panel>(matrix_panel());
  });
  // The instrument's styles are stored in the live part of the state, replacing whatever the
  // constructor put there.
  state.live().scope_style = scope_style();
  state.live().meter_style = meter_style();
  // The effects section's meter shows what goes into the effects: the engine's meter slot 0.
  state.live().set_meter_source(FX_IN_METER, weftline::MeterSource::engine(0));
  // Random patches come from the same generator as the factory presets.
  state.session().random = random_sound;
  // Hands over the function itself, not a result, so a flavour is worked out when the session
  // calls it.
  state.session().flavour = flavour_of;
  // Supplies the Scala reader as a function. It returns a Result, so a malformed file comes back
  // as an error value for the caller to handle.
  state.set_tuning_reader(read_tuning);
  return state;
}

}  // namespace zorbel
