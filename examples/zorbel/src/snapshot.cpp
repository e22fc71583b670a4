// The editor rendered without a window: every control's widget composed over the faceplate.
#include "zorbel/snapshot.hpp"

#include "weftline/browser.hpp"
#include "weftline/preset_field.hpp"
#include "weftline/view.hpp"
#include "weftline_bridge/link.hpp"
#include "weftline_core/assets.hpp"
#include "weftline_core/telemetry.hpp"
#include "weftline_core/utf8.hpp"
#include "weftline_core/widget_factory.hpp"
#include "weftline_presets/memory_store.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/factory.hpp"
#include "zorbel/matrix_panel.hpp"
#include "zorbel/params.hpp"

namespace zorbel {
namespace {

using Tag = weftline_core::ControlKind::Tag;

}  // namespace

// Renders the editor into a Pixmap in two ways. render_state builds a compositor with one widget
// per control and draws it from the display states, while render_snapshot feeds raw events to a
// real EditorView, so tooltips and panels appear too. Both need an EditorState, which
// headless_state makes by seeding a bridge with the parameter defaults and loading the given
// values as if the host had sent them. Positions carry the meaning throughout: values follow
// PARAMS, and widgets and states follow CONTROLS.
weftline::EditorState headless_state(std::span<const float> values) {
  std::vector<float> defaults;
  for (const auto& spec : PARAMS) defaults.push_back(spec.default_value);
  auto bridge = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
  // Only the editor end outlives this function; what else the local bridge holds is destroyed on
  // return.
  weftline::EditorState editor =
      state(std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(bridge.editor)));
  weftline_model::HostState loaded;
  // Stops at the shorter of the two lists: three values set rows 0 to 2 and leave the others at
  // their defaults, and values beyond the last parameter are ignored.
  for (uint32_t row = 0; row < values.size() && row < PARAMS.size(); ++row) {
    loaded.values.emplace_back(row, values[row]);
  }
  if (!loaded.values.empty()) editor.handle_host(loaded);
  return editor;
}

// Each branch pushes exactly one widget, so widget i belongs to CONTROLS[i]. Skipping a control
// would shift those after it. Meter, preset field and scope are built here because they take data
// from the state, which widget_for is not given.
weftline_core::Compositor compositor_for(const weftline::EditorState& state,
                                         weftline_core::SkinCache& skins) {
  std::vector<weftline_core::WidgetPtr> widgets;
  for (const weftline_core::Control& c : CONTROLS) {
    if (c.kind.tag == Tag::Meter) {
      widgets.push_back(std::make_unique<weftline_core::Meter>(state.live().meter_style));
    } else if (c.kind.tag == Tag::Preset) {
      auto field = std::make_shared<weftline::PresetField>(weftline_text::ui_text());
      // Fill the field before the next line moves the pointer away.
      field->show(state.session());
      widgets.push_back(std::make_unique<weftline::WidgetAdaptor>(std::move(field)));
    } else if (c.kind.tag == Tag::Scope) {
      // The scope gets its own copy of the samples, so later changes to the state don't reach it.
      widgets.push_back(std::make_unique<weftline_core::Scope>(
          state.live().scope_style, std::make_shared<std::vector<float>>(state.live().snapshot)));
    } else {
      widgets.push_back(weftline_core::widget_for(c, skins));
    }
  }
  auto compositor = weftline_core::Compositor::with_widgets(LAYOUT, std::move(widgets));
  // Entry g of pages() is the page shown by group g.
  for (uint16_t g = 0; g < state.pages().size(); ++g) compositor.show_page(g, state.pages()[g]);
  return compositor;
}

// Looks states up by control id but returns them in CONTROLS order, the same order as the widgets
// of compositor_for.
std::vector<weftline_core::ControlState> control_states(const weftline::EditorState& state) {
  std::vector<weftline_core::ControlState> states;
  states.reserve(CONTROLS.size());
  for (const weftline_core::Control& c : CONTROLS) states.push_back(state.display(c.id));
  return states;
}

weftline_core::Pixmap render_state(const weftline::EditorState& state, float scale) {
  // Declared before the compositor, whose widgets are made with a reference to it, so it is
  // destroyed after them.
  weftline_core::SkinCache skins;
  weftline_core::Compositor compositor = compositor_for(state, skins);
  // The scale goes in before frame_size() is asked, because the frame is allocated from that
  // answer.
  compositor.set_scale(scale);
  const auto [w, h] = compositor.frame_size();
  weftline_core::Pixmap frame(w, h);
  weftline_core::EmbeddedRaster faceplate(FACEPLATE, weftline_core::FACEPLATE_FILL);
  compositor.render(frame, faceplate, control_states(state));
  return frame;
}

// Works in a fixed order: prepare the state, build and scale the view, play the hover, open at
// most one panel, then draw. Event times are made up and start at 0, so the result doesn't depend
// on a clock.
weftline_core::Pixmap render_snapshot(const Snapshot& snapshot) {
  const weftline::SharedCell<weftline::EditorState> cell(headless_state(snapshot.values));
  // This handle is held until return, and the view calls that need the state are given *editor
  // from it.
  auto editor = cell.write();
  editor->show_page(0, snapshot.fx_page);
  editor->session().name = snapshot.preset_name;
  weftline::EditorView view(
      cell, *editor,
      std::make_unique<weftline_core::EmbeddedRaster>(FACEPLATE, weftline_core::FACEPLATE_FILL));
  view.set_scale(snapshot.scale);
  // No hover, or a name no control has, skips the block and the picture is drawn without a
  // tooltip. The id found also serves as the index into CONTROLS.
  if (const auto control = snapshot.hover ? control_named(*snapshot.hover) : std::nullopt) {
    const weftline_core::Rect& r = CONTROLS[control->value].rect;
    view.handle(*editor, weftline_core::RawEvent::move(0.0, r.x + r.w / 2, r.y + r.h / 2));
    // Rested past the hover delay: the tooltip is up.
    view.tick(*editor, weftline_core::GestureRecognizer::DWELL_DELAY_MS + 1.0);
  }
  if (snapshot.open == SnapshotPanel::Matrix) {
    // The panel the matrix button's factory builds, as a click on the button opens it, but
    // without the pointer resting on the button.
    const weftline::PanelFactory* factory = editor->panel_factory(MATRIX_BUTTON);
    // Without a factory for the button no panel opens, and the picture is still drawn.
    if (factory) view.open_panel(*editor, (*factory)(cell));
  }
  if (snapshot.open == SnapshotPanel::Tuning) {
    // A right click on the program field, the pointer left where it pressed.
    for (const weftline_core::Control& c : CONTROLS) {
      if (c.kind.tag != weftline_core::ControlKind::Tag::Preset) continue;
      const float x = c.rect.x + c.rect.w / 2, y = c.rect.y + c.rect.h / 2;
      view.handle(*editor,
                  weftline_core::RawEvent::press(0.0, x, y, weftline_core::BUTTON_SECONDARY));
      // Released 1 ms later at the same point, so the pair is a click and not a drag.
      view.handle(*editor,
                  weftline_core::RawEvent::release(1.0, x, y, weftline_core::BUTTON_SECONDARY));
    }
  }
  if (snapshot.open == SnapshotPanel::Browser) {
    // A fresh instance without a data directory: the factory presets and an empty user store.
    editor->set_presets(std::make_unique<weftline_presets::MemoryStore>(), FACTORY_PRESETS);
    // Opened after set_presets, since the browser is built from the editor and its presets.
    view.open_panel(*editor, weftline::PresetBrowser::open(*editor));
    // One key per UTF-8 sequence.
    for (std::size_t i = 0; i < snapshot.search.size();) {
      const std::size_t start = i;
      // Called for its effect on i, and the decoded character is dropped. A two-byte letter at 0
      // moves i to 2, so the key sent is substr(0, 2). The loop relies on each call moving i
      // forward.
      weftline_core::decode_utf8(snapshot.search, i);
      view.handle(*editor, weftline_core::RawEvent::key_named(
                               0.0, snapshot.search.substr(start, i - start), true));
    }
  }
  const auto [w, h] = view.frame_size();
  weftline_core::Pixmap frame(w, h);
  view.render(*editor, frame);
  return frame;
}

}  // namespace zorbel
