// Bindings that queue requests for the editor view instead of editing values: tabs, panel
// buttons, the program field, preset commands and the level command; and a binding wrapper with
// its own tooltip text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "weftline_core/geom.hpp"
#include "weftline_model/binding.hpp"

namespace weftline_model {

// Shows its page on press (not on release); lit while the page's on/off switch is on.
class TabButton final : public Binding {
 public:
  explicit TabButton(std::optional<uint32_t> page_switch = std::nullopt);

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  weftline_core::ControlState display(const Model& model) const override;
  std::span<const uint32_t> params() const override;
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;
  void set_enabled(bool enabled) noexcept { enabled_ = enabled; }

 private:
  std::optional<uint32_t> page_switch_;
  bool enabled_ = true;
  weftline_core::ControlId control_;
};

// Whether a panel button is lit, from the model and its parameter list.
using LitTest = std::function<bool(const Model&, std::span<const uint32_t>)>;

// Opens the control's panel on click; lit while the test holds. Any change of its parameters
// redraws it.
class PanelButton final : public Binding {
 public:
  PanelButton(LitTest lit, std::vector<uint32_t> rows)
      : lit_(std::move(lit)), rows_(std::move(rows)) {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  weftline_core::ControlState display(const Model& model) const override;
  std::span<const uint32_t> params() const override { return rows_; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;
  void set_enabled(bool enabled) noexcept { enabled_ = enabled; }

 private:
  LitTest lit_;
  std::vector<uint32_t> rows_;
  bool enabled_ = true;
  weftline_core::ControlId control_;
};

// The program field: the outer quarter (at most 16 units) at each end steps through presets, the
// middle opens the browser.
class PresetButton final : public Binding {
 public:
  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  std::span<const uint32_t> params() const override { return {}; }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;
  void set_enabled(bool enabled) noexcept { enabled_ = enabled; }

 private:
  bool enabled_ = true;
  weftline_core::ControlId control_;
  weftline_core::Rect rect_;
  int zone_ = 0;  // -1 previous, +1 next, 0 browse
};

enum class PresetCommandKind : uint8_t { Save, SaveAs, Init, Random, Previous, Next, Browse };

// A preset command on an action control; describes itself with the command's text.
class PresetCommand final : public Binding {
 public:
  explicit PresetCommand(PresetCommandKind command) : command_(command) {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  std::span<const uint32_t> params() const override { return {}; }
  std::optional<std::string> describe(const Model& model) const override;
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;
  void set_enabled(bool enabled) noexcept { enabled_ = enabled; }

 private:
  bool enabled_ = true;
  weftline_core::ControlId control_;
  PresetCommandKind command_;
};

// Sets a linear gain parameter so that the loudest recent peak of an engine meter lands at a
// target level.
class LevelCommand final : public Binding {
 public:
  LevelCommand(std::optional<std::string> label, unsigned meter_slot, uint32_t row, float target_db)
      : label_(std::move(label)), meter_slot_(meter_slot), row_(row), target_db_(target_db) {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override;
  std::span<const uint32_t> params() const override { return {}; }
  std::optional<std::string> describe(const Model& model) const override;
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override;
  void set_enabled(bool enabled) noexcept { enabled_ = enabled; }

 private:
  std::optional<std::string> label_;  // "Level" when none
  unsigned meter_slot_;
  uint32_t row_;
  float target_db_;
  bool enabled_ = true;
  weftline_core::ControlId control_;
};

// A tooltip text computed from the model; none falls back to the editor state's description.
using DescribeFn = std::function<std::optional<std::string>(const Model&)>;

// Binding B with a tooltip text of its own; everything else is B's.
template <class B>
class Described final : public Binding {
 public:
  template <class... Args>
  explicit Described(DescribeFn describe, Args&&... args)
      : inner_(std::forward<Args>(args)...), describe_(std::move(describe)) {}

  void on_event(const weftline_core::ControlEvent& event, Edit& edit) override {
    inner_.on_event(event, edit);
  }
  weftline_core::ControlState display(const Model& model) const override {
    return inner_.display(model);
  }
  std::span<const uint32_t> params() const override { return inner_.params(); }
  std::optional<std::string> describe(const Model& model) const override {
    return describe_(model);
  }
  weftline_core::CursorShape cursor() const override { return inner_.cursor(); }
  Status attach(const weftline_core::Control& control, std::span<const ParamSpec> specs,
                const weftline_core::Layout& layout) override {
    return inner_.attach(control, specs, layout);
  }
  B& inner() noexcept { return inner_; }

 private:
  B inner_;
  DescribeFn describe_;
};

}  // namespace weftline_model
