// The editor's meter and scope: they copy new readings out of the editor state's live data and
// draw them with the toolkit's Meter and Scope.
#pragma once

#include <cstdint>
#include <optional>

#include "weftline/widget.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_core/telemetry.hpp"

namespace weftline {

class LiveMeter final : public EditorWidget {
 public:
  LiveMeter(weftline_core::ControlId control, const weftline_core::MeterStyle& style)
      : control_(control), meter_(style) {}

  // True when the control's entry published a reading this widget has not copied yet; a control
  // without an entry never updates.
  bool update(EditorState& state) override;
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
            const weftline_core::Transform& transform,
            const weftline_core::ControlState& state) override {
    meter_.draw(pixmap, rect, transform, state);
  }

  const weftline_core::Meter& meter() const noexcept { return meter_; }

 private:
  weftline_core::ControlId control_;
  std::optional<uint64_t> copied_;  // the generation last copied
  weftline_core::Meter meter_;
};

class LiveScope final : public EditorWidget {
 public:
  explicit LiveScope(const weftline_core::ScopeStyle& style) : scope_(style) {}

  // True when the snapshot changed since this widget last copied it.
  bool update(EditorState& state) override;
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
            const weftline_core::Transform& transform,
            const weftline_core::ControlState& state) override {
    scope_.draw(pixmap, rect, transform, state);
  }

  const weftline_core::Scope& scope() const noexcept { return scope_; }

 private:
  std::optional<uint64_t> copied_;  // the scope generation last copied
  weftline_core::Scope scope_;
};

}  // namespace weftline
