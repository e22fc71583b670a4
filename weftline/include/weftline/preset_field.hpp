// The program field on the faceplate: the current preset's name with a mark while it is edited,
// the latest preset message in its place for a moment, and arrows to step through presets.
#pragma once

#include <optional>
#include <string>

#include "weftline/editor.hpp"
#include "weftline/shared_cell.hpp"
#include "weftline/widget.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

// Text size of the field, in logical units.
inline constexpr float PRESET_FIELD_TEXT_SIZE = 11.0f;
// What the field shows when no preset name is set.
inline constexpr std::string_view PRESET_FIELD_INIT = "Init";

class PresetField final : public EditorWidget {
 public:
  // Paints with the current theme's colours, like the panels it opens.
  explicit PresetField(weftline_text::UiText text);

  // Copies the name, flash and modified mark; true when any of them changed.
  bool update(EditorState& state) override { return show(state.session()); }
  bool show(const PresetSession& session);
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Rect& rect,
            const weftline_core::Transform& transform,
            const weftline_core::ControlState& state) override;

  // The text the field shows: the flash, else the name, else "Init".
  std::string shown() const;
  bool modified() const noexcept { return modified_; }

 private:
  weftline_text::UiText text_;
  std::optional<std::string> name_;
  std::optional<std::string> flash_;
  bool modified_ = false;
};

// The widget the editor view builds for the preset control, on this thread's face and glyphs.
EditorWidgetPtr preset_field(const SharedCell<EditorState>& state);

}  // namespace weftline
