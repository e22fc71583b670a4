// Everything of the editor that outlives its window: the parameter model and its bindings, the
// selected pages, the preset record, live readings and the engine link every change travels by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "weftline/editor/host_ui.hpp"
#include "weftline/editor/live.hpp"
#include "weftline/editor/param_session.hpp"
#include "weftline/editor/preset_operations.hpp"
#include "weftline/editor/presets.hpp"
#include "weftline/editor/tuning.hpp"
#include "weftline/indication.hpp"
#include "weftline/shared_cell.hpp"
#include "weftline/theme.hpp"
#include "weftline_bridge/engine_link.hpp"
#include "weftline_core/control_state.hpp"
#include "weftline_core/cursor.hpp"
#include "weftline_core/input.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_model/binding.hpp"
#include "weftline_model/controller.hpp"
#include "weftline_model/model.hpp"
#include "weftline_presets/io.hpp"
#include "weftline_presets/random.hpp"

namespace weftline {

class EditorState;
class Panel;         // a pop-up panel over the faceplate
class EditorWidget;  // a control drawn by product or framework code instead of its standard widget

// Builds the panel a control opens, or the widget that draws a control, from the shared state.
using PanelFactory = std::function<std::unique_ptr<Panel>(const SharedCell<EditorState>&)>;
using WidgetFactory = std::function<std::shared_ptr<EditorWidget>(const SharedCell<EditorState>&)>;

// Main thread only. Built once per plug-in instance; views come and go.
class EditorState {
 public:
  // One binding per control, in control order. A binding that does not fit its control or the
  // table is a defect of the product's tables: construction stops the program naming the control.
  EditorState(const weftline_core::Layout& layout, std::span<const weftline_model::ParamSpec> specs,
              std::vector<std::unique_ptr<weftline_model::Binding>> bindings,
              std::unique_ptr<weftline_bridge::EditorEnd> link);

  // Runs `body` with a user edit, then forwards the changes.
  template <class Body>
  void edit(Body&& body) {
    weftline_model::Edit e = params_.model().edit(weftline_model::EditSource::User);
    body(e);
    flush_engine();
  }

  // Forwards every change not made by the host to the link; a value sent outside a preset load
  // marks the preset modified.
  void flush_engine();
  // A control event through the control's binding (a user edit), then forwarded to the link.
  // Events for controls that do not exist are dropped.
  void handle_control(weftline_core::ControlId control, const weftline_core::ControlEvent& event);
  // The requests the bindings queued since the last take, in order.
  std::vector<weftline_model::Request> take_requests() { return params_.model().take_requests(); }
  // What a tab's ShowTab request asks: its page of its group. False for a control that is not a
  // tab of an existing page.
  bool show_tab(weftline_core::ControlId control);
  // Host input; never sent back, never undoable. A whole state also replaces the link's snapshot.
  void handle_host(const weftline_model::HostInput& input);
  // Absorbs the values the host changed since the last pump; how many were applied.
  std::size_t pump();
  // Whether a pump, an engine flush and a live update at `now_ms` would all find nothing: the log
  // read to its end by the engine and the view, no host value, no outcome from a file dialog, no
  // repaint or page change asked for, and the telemetry at rest.
  bool at_rest(double now_ms) const;
  bool undo();
  bool redo();
  // A parameter back to its default as one undo step; false when it is there already.
  bool reset_to_default(uint32_t param);

  // What the host shows of each parameter, and its menus.
  HostUi& host_ui() noexcept { return host_ui_; }
  const HostUi& host_ui() const noexcept { return host_ui_; }
  // `page` must be below the group's page count (callers check).
  void show_page(uint16_t group, uint16_t page);
  // A control's tooltip text, if it has one.
  std::optional<std::string> describe(weftline_core::ControlId control) const;
  // What a control's widget draws without the pointer flags: its binding's display, and for a
  // tab whether its page is the shown one. Zero for a control that does not exist.
  weftline_core::ControlState display(weftline_core::ControlId control) const;
  // The pointer shape over a control, the kind's own when its binding has no preference.
  weftline_core::CursorShape cursor(weftline_core::ControlId control) const;

  // The panel a control opens and the widget that replaces a control's standard one; setting
  // again replaces the earlier factory.
  void set_panel(weftline_core::ControlId control, PanelFactory factory);
  void set_widget(weftline_core::ControlId control, WidgetFactory factory);
  const PanelFactory* panel_factory(weftline_core::ControlId control) const;
  const WidgetFactory* widget_factory(weftline_core::ControlId control) const;

  // Selected pages, the current preset and the tuning's files as texts, and back; unknown or
  // malformed pairs are ignored on restore, and so is the tuning (see read_state_tuning).
  UiPairs ui_state() const;
  void restore_ui_state(std::span<const std::pair<std::string, std::string>> pairs);

  // ---- tunings: read by the product's reader, kept with the state, played by the engine ----
  void set_tuning_reader(TuningReader reader) { tuning_.set_reader(std::move(reader)); }
  bool can_read_tunings() const noexcept { return tuning_.can_read(); }
  // Reads files and plays them, or says what is wrong with them and changes nothing.
  Status load_tuning(TuningFiles files);
  // Tuning files from a drop or the file dialog, by their extension (any letter case): a .scl
  // replaces the scale and keeps the mapping, a .kbm replaces the mapping of the scale playing.
  // The outcome is flashed; whether any path was a tuning file.
  bool load_tuning_files(std::span<const std::string> paths);
  // Back to the product's equal temperament.
  void clear_tuning() { tuning_.play(std::nullopt, params_.link()); }
  const std::optional<Tuning>& tuning() const noexcept { return tuning_.current(); }
  // The tuning a state's pairs hold, read but not played: none when they hold none, or when
  // this editor reads no tunings (as a build without them ignores the pairs).
  Result<std::optional<Tuning>> read_state_tuning(
      std::span<const std::pair<std::string, std::string>> pairs) const;
  // Plays what read_state_tuning gave: a state without a tuning clears the current one.
  void play_tuning(std::optional<Tuning> tuning) {
    tuning_.play(std::move(tuning), params_.link());
  }

  // Sets `param` so that the loudest recent peak of engine meter `source` lands at `target_db`,
  // as one undo step. False when there is nothing to go by.
  bool match_level(unsigned source, uint32_t param, float target_db);
  // The live update of one view tick: telemetry into meter readings and the scope snapshot.
  void update_live(double now_ms) { live_.update(params_.link().telemetry(), now_ms); }

  void set_presets(std::unique_ptr<weftline_presets::PresetStore> store,
                   std::span<const weftline_model::FactoryPreset> factory) {
    session_.set_presets(std::move(store), factory);
  }
  void set_app_version(weftline_model::AppVersion version) { session_.app_version = version; }
  void set_preset_io(std::shared_ptr<weftline_presets::PresetIo> io) {
    session_.preset_io = std::move(io);
  }
  // The shared store and the factory list; none when the editor keeps no user presets.
  std::optional<weftline_presets::PresetSetup> preset_setup() const { return session_.presets; }

  // ---- preset operations (see PresetOperations); failures come back as texts for the flash ----
  void load_preset(const weftline_model::Preset& preset) { preset_operations().load(preset); }
  void init_preset() { preset_operations().init(); }
  Status step_preset(bool forward) { return preset_operations().step(forward); }
  Status load_entry(const weftline_presets::Place& place, const std::string& name) {
    return preset_operations().load_entry(place, name);
  }
  void randomise_preset() { preset_operations().randomise(); }
  void randomise_preset_seeded(weftline_presets::Seed seed) {
    preset_operations().randomise_seeded(seed);
  }
  weftline_model::Preset capture_preset(std::string name) const {
    return session_.capture(std::move(name), model());
  }
  Status write_user_preset(std::string_view name, std::optional<std::string_view> folder) {
    return preset_operations().write_user_preset(name, folder);
  }
  std::optional<Status> save_preset_in_place() { return preset_operations().save_in_place(); }
  std::pair<std::string, std::string> current_preset_text() const {
    return session_.current_text(model());
  }
  Result<std::string> import_preset_text(std::string_view text) {
    return preset_operations().import_text(text);
  }
  void import_and_flash(std::string_view text) { preset_operations().import_and_flash(text); }
  void flash_preset(std::string text) { session_.flash = std::move(text); }
  // Dropped tuning files are loaded, dropped presets imported; whether any was taken.
  bool import_drop(const weftline_core::RawEvent& drop) {
    const bool tuned =
        drop.kind == weftline_core::RawKind::DropFiles && load_tuning_files(drop.paths);
    return preset_operations().import_drop(drop) || tuned;
  }
  bool import_files(std::span<const std::string> paths) {
    return preset_operations().import_files(paths);
  }
  // Set by a preset load, when every control may have changed; the view takes it to repaint all.
  bool take_refresh_all() noexcept { return std::exchange(session_.refresh_all, false); }

  // Set whenever something went to the link; the shell takes it to ask the host for a flush.
  bool needs_host_flush() const noexcept { return params_.needs_host_flush(); }
  bool take_needs_host_flush() noexcept { return params_.take_needs_host_flush(); }
  // Set by show_page; the view takes it to re-select the shown pages.
  bool take_pages_changed() noexcept { return std::exchange(pages_changed_, false); }
  bool pages_changed() const noexcept { return pages_changed_; }

  // The view's latest input: where the pointer is over the editor (none once it left) and the
  // time of the latest event or tick, for panels and commands that place or time what they do.
  void set_pointer(std::optional<std::pair<float, float>> at) noexcept { pointer_ = at; }
  std::optional<std::pair<float, float>> pointer() const noexcept { return pointer_; }
  void set_now_ms(double now) noexcept { now_ms_ = now; }
  double now_ms() const noexcept { return now_ms_; }

  // A view reads the log from here on; while none is open the log keeps only what the engine
  // flush has not read, and a new view starts from the model's current values.
  void open_view() { params_.open_view(); }
  void close_view() { params_.close_view(); }
  std::optional<uint64_t>& view_position() noexcept { return params_.view_position(); }
  std::optional<uint64_t> view_position() const noexcept { return params_.view_position(); }

  const weftline_model::Model& model() const noexcept { return params_.model(); }
  const weftline_model::Controller& controller() const noexcept { return controller_; }
  weftline_model::Model& model() noexcept { return params_.model(); }
  const weftline_core::Layout& layout() const noexcept { return *layout_; }
  std::span<const uint16_t> pages() const noexcept { return pages_; }
  std::span<const weftline_core::ControlId> controls_of(uint32_t param) const {
    return controls_of_param_.at(param);
  }
  const PresetSession& session() const noexcept { return session_; }
  PresetSession& session() noexcept { return session_; }
  // The colours panels and tooltips paint with; a view notices a change on its next sync.
  const Theme& theme() const noexcept { return theme_; }
  void set_theme(const Theme& theme) { theme_ = theme; }
  const Live& live() const noexcept { return live_; }
  Live& live() noexcept { return live_; }
  weftline_bridge::EditorEnd& link() noexcept { return params_.link(); }

 private:
  PresetOperations preset_operations() noexcept { return {session_, params_}; }
  // A value sent outside a preset load marks the preset modified.
  void note_values_sent() { preset_operations().note_values_sent(); }

  PresetSession session_;
  Live live_;
  ParamSession params_;
  HostUi host_ui_;
  TuningSession tuning_;
  weftline_model::Controller controller_;
  std::vector<std::vector<weftline_core::ControlId>> controls_of_param_;
  std::vector<std::pair<weftline_core::ControlId, PanelFactory>> panel_factories_;
  std::vector<std::pair<weftline_core::ControlId, WidgetFactory>> widget_factories_;
  std::vector<uint16_t> pages_;  // selected page of each page group
  Theme theme_;
  const weftline_core::Layout* layout_;
  bool pages_changed_ = false;
  std::optional<std::pair<float, float>> pointer_;
  double now_ms_ = 0.0;
};

}  // namespace weftline
