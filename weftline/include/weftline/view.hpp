// The editor view: the window-lifetime half of the editor. It turns the window's raw input into
// control events and binding edits, carries out what the bindings ask for (tabs, panels, preset
// commands), keeps the compositor's damage in step with the model and renders the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "weftline/drawn.hpp"
#include "weftline/editor.hpp"
#include "weftline/panel.hpp"
#include "weftline/theme.hpp"
#include "weftline/widget.hpp"
#include "weftline_core/assets.hpp"
#include "weftline_core/compositor.hpp"
#include "weftline_core/gesture.hpp"
#include "weftline_core/skin.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

// Main thread only. Every call that takes the state expects the caller to hold it exclusively for
// the length of the call.
class EditorView {
 public:
  // The tooltip being shown: its text, the control it describes and the scale it was laid out at.
  struct TipRecord {
    std::string text;
    weftline_core::ControlId control;
    float scale = 1.0f;
    bool operator==(const TipRecord&) const = default;
  };

  // One widget per control (the state's widget factories first); a canvas control without a
  // factory is a defect of the product's tables and stops the program. `faceplate` is the picture
  // under the controls.
  EditorView(const SharedCell<EditorState>& shared, EditorState& state,
             std::unique_ptr<weftline_core::RasterSource> faceplate);
  ~EditorView();
  EditorView(const EditorView&) = delete;
  EditorView& operator=(const EditorView&) = delete;

  // One raw input event from the window.
  void handle(EditorState& state, const weftline_core::RawEvent& event);
  // The window's timer: dwell, panel polls, host automation, live meters.
  void tick(EditorState& state, double now_ms);
  // Paints what changed into `target` (frame_size() pixels); the painted rectangles.
  std::span<const weftline_core::PixelRect> render(EditorState& state,
                                                   weftline_core::Pixmap& target);
  // The pointer shape for where the pointer is.
  weftline_core::CursorShape cursor(const EditorState& state) const;

  void set_scale(float scale);
  void set_badge(std::optional<std::string> text) { compositor_.set_badge(std::move(text)); }
  // Whether the top panel wants keyboard text.
  bool takes_text() const;
  // Whether a key event is the editor's: the keys the top panel wants, Escape that closes it, and
  // the undo and redo chords while no panel takes text. The window hands the others to the host.
  bool wants_key(const weftline_core::RawEvent& event) const;
  // Ends a gesture in progress (the window lost the pointer or the keyboard).
  void cancel(EditorState& state);

  // Opens a panel over the faceplate: the first one ends whatever the pointer was doing.
  void open_panel(EditorState& state, PanelPtr panel);

  std::pair<int32_t, int32_t> frame_size() const noexcept { return compositor_.frame_size(); }
  float scale() const noexcept { return compositor_.scale(); }
  bool has_damage() const noexcept { return !compositor_.damaged().empty(); }
  std::size_t panel_count() const noexcept { return panels_.size(); }
  const std::optional<TipRecord>& tip() const noexcept { return tip_; }
  const weftline_core::Compositor& compositor() const noexcept { return compositor_; }
  const weftline_core::GestureRecognizer& recognizer() const noexcept { return recognizer_; }
  // Ticks that found nothing to do and stopped after their checks.
  uint64_t quiet_ticks() const noexcept { return quiet_ticks_; }

 private:
  void dispatch(EditorState& state);
  void apply(EditorState& state, const weftline_model::Request& request);
  void panel_input(EditorState& state, const weftline_core::RawEvent& event);
  bool host_menu(EditorState& state, const weftline_core::ControlInput& input);
  // A right click on the program field opens the tuning menu when the product reads tunings.
  bool tuning_menu(EditorState& state, const weftline_core::ControlInput& input);
  // Undo or redo for a chord while no panel takes text; whether the event was one.
  bool take_chord(EditorState& state, const weftline_core::RawEvent& event);
  void sync(EditorState& state);
  void sync_pages(EditorState& state);
  void sync_pointer_flags();
  void sync_tip(EditorState& state);
  bool needs_sync(const EditorState& state) const;
  bool nothing_to_do(const EditorState& state, double now_ms) const;
  // The whole tick: dwell, input, file dialogs, panel polls, host values, telemetry, repaints.
  void poll(EditorState& state, double now_ms);
  void push_panel(PanelPtr panel);
  void pop_panel();
  void apply_reply(const PanelCell& panel, const weftline_core::Rect& before, Reply reply);
  void show_panels();
  void show_tip();
  void damage_rect(const weftline_core::Rect& rect);
  void disarm_tip();
  // The preset session's side of the view (view_presets.cpp): preset commands, file-dialog
  // outcomes, the flash text's lifetime.
  bool apply_preset(EditorState& state, const weftline_model::Request& request);
  void open_save_as(EditorState& state);
  void tick_presets(EditorState& state);
  void note_flash(const EditorState& state);
  void sync_indications(EditorState& state);

  SharedCell<EditorState> shared_;
  const weftline_core::Layout* layout_;
  weftline_core::GestureRecognizer recognizer_;
  weftline_core::SkinCache skins_;  // sprite sets of the skinned widgets, decoded once per scale
  std::vector<std::pair<weftline_core::ControlId, EditorWidgetPtr>> editor_widgets_;
  // What each control shows of its parameter's host indication; the widgets point into it.
  std::vector<Indication> indications_;
  weftline_core::Compositor compositor_;
  std::unique_ptr<weftline_core::RasterSource> faceplate_;
  std::vector<weftline_core::ControlInput> pending_;
  std::vector<PanelCell> panels_;
  weftline_text::UiText text_;
  Theme colours_;
  std::vector<weftline_core::ControlState> states_;
  double now_ms_ = 0.0;
  bool ticked_ = false;
  std::optional<std::pair<float, float>> pointer_;  // none while the pointer is outside
  // the pointer flags as last drawn
  std::optional<weftline_core::ControlId> hover_;
  std::optional<weftline_core::ControlId> active_;
  std::optional<weftline_core::ControlId> focus_;
  // tooltip
  std::optional<TipRecord> tip_;
  std::optional<weftline_core::ControlId> tip_armed_;   // the pointer rested on it
  std::optional<weftline_core::ControlId> tip_pinned_;  // being dragged
  bool force_sync_ = false;  // a tooltip was disarmed: the next dispatch must take it down
  // the flash text as last seen, and when it goes
  std::optional<std::string> flash_;
  double flash_until_ms_ = 0.0;
  bool synced_ = false;
  uint64_t writes_seen_ = 0;  // the state's write count when the last tick ended
  uint64_t quiet_ticks_ = 0;
};

}  // namespace weftline
