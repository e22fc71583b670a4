// The small modal dialogs over the faceplate: Confirm (yes or no before a destructive command) and
// SaveAs (a preset name and a folder). Both put Cancel and their confirming button on a row at the
// bottom right.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "weftline/panel.hpp"
#include "weftline/textfield.hpp"
#include "weftline_model/result.hpp"
#include "weftline_text/ui_text.hpp"

namespace weftline {

enum class DialogButton : uint8_t { None, Cancel, Primary };

// The two buttons of a dialog: 72 x 22 each on a row 10 units above the bottom, the confirming
// (primary) one 10 units inside the right edge and Cancel 6 units to its left.
struct DialogButtons {
  weftline_core::Rect cancel;
  weftline_core::Rect primary;
  static DialogButtons of(const weftline_core::Rect& dialog);
  // The button under a point.
  DialogButton at(float x, float y) const;
  // The buttons that look different when the hovered one goes from `before` to `now`.
  Reply hover_change(DialogButton before, DialogButton now) const;
};

class Confirm final : public Panel {
 public:
  using OnConfirm = std::function<Reply(EditorState& state)>;

  Confirm(const weftline_core::Rect& rect, std::string message, std::string confirm_label,
          OnConfirm on_confirm);

  DialogButton hovered_button() const noexcept { return hovered_; }
  const std::string& message() const noexcept { return message_; }

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  weftline_core::CursorShape cursor(float x, float y) const override;
  Reply input(const weftline_core::RawEvent& event, EditorState& state) override;
  std::optional<weftline_core::Rect> opaque() const override { return framed_opaque(rect_); }

 private:
  weftline_core::Rect rect_;
  std::string message_;
  std::string confirm_label_;
  OnConfirm on_confirm_;
  DialogButton hovered_ = DialogButton::None;
  weftline_text::UiText ui_;
};

class SaveAs final : public Panel {
 public:
  // What saving answers: the reply that ends the dialog, or a message to show in it.
  using Outcome = weftline_model::Result<Reply>;
  using OnSave = std::function<Outcome(
      const std::string& name, const std::optional<std::string>& folder, EditorState& state)>;
  // The chosen folder, shared with the folder list that sets it; empty for the top level.
  using FolderChoice = std::shared_ptr<std::optional<std::string>>;

  SaveAs(const weftline_core::Rect& rect, std::string_view initial_name,
         std::vector<std::string> folders, std::optional<std::string> initial_folder,
         float area_width, float area_height, OnSave on_save);

  // Hands the typed name (untrimmed) and the folder to the callback; a message it returns is
  // shown on the button row and the dialog stays open.
  Reply save(EditorState& state);
  // The folder list to open over the dialog.
  std::unique_ptr<Panel> folder_list() const;

  const TextField& name_field() const noexcept { return name_; }
  const std::optional<std::string>& folder() const noexcept { return *folder_; }
  const std::optional<std::string>& error() const noexcept { return error_; }
  weftline_core::Rect folder_field() const;

  weftline_core::Rect rect() const override { return rect_; }
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  weftline_core::CursorShape cursor(float x, float y) const override;
  Reply input(const weftline_core::RawEvent& event, EditorState& state) override;
  std::optional<weftline_core::Rect> opaque() const override { return framed_opaque(rect_); }
  bool takes_text() const override { return true; }

 private:
  weftline_core::Rect rect_;
  TextField name_;
  std::vector<std::string> folders_;
  FolderChoice folder_;
  std::optional<std::string> error_;
  OnSave on_save_;
  DialogButton hovered_ = DialogButton::None;
  float area_width_;
  float area_height_;
  weftline_text::UiText ui_;
};

}  // namespace weftline
