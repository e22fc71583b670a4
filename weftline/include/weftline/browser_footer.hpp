// The preset browser's footer: the preset command buttons (Export, Import and Share with a file
// service, then Random, Init, Save, Save As…) packed from the right, and the status line left of
// them with the last action's message.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "weftline/browser_menu.hpp"
#include "weftline/editor/presets.hpp"
#include "weftline/panel.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

class BrowserFooter {
 public:
  // Where the buttons and the status line stand.
  struct Layout {
    std::vector<weftline_core::Rect> buttons;  // one a label
    weftline_core::Rect status;
  };

  // The buttons the session's file service allows.
  BrowserFooter(const BrowserBounds& bounds, std::shared_ptr<BrowserShared> shared,
                const PresetSession& session);

  const std::vector<std::string>& labels() const noexcept { return labels_; }
  // At the scale last drawn: the labels' widths set the buttons'.
  Layout layout() const;
  std::optional<std::size_t> button_at(float x, float y) const;
  // The status line's text: the last message, else the store's problem.
  std::optional<std::string> status_text() const;

  // Follows the pointer over the buttons; the damage of a change of the hovered one.
  Reply hover(float x, float y);
  // Runs a button's command on the editor's preset.
  Reply press(std::size_t button, EditorState& state);

  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform);

 private:
  Reply export_menu(const weftline_core::Rect& button,
                    const std::shared_ptr<weftline_presets::PresetIo>& io);

  BrowserBounds bounds_;
  std::shared_ptr<BrowserShared> shared_;
  std::vector<std::string> labels_;
  std::optional<std::size_t> hovered_;
  float scale_ = 1.0f;
  weftline_text::UiText ui_;
};

}  // namespace weftline
