// SaveAs: a name field, a folder field that opens the folder list, and the Cancel and Save buttons.
#include <algorithm>
#include <cmath>
#include <utility>

#include "weftline/dialog.hpp"
#include "weftline/list.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/theme.hpp"

namespace weftline {

using weftline_core::RawEvent;
using weftline_core::RawKind;
using weftline_core::Rect;

namespace {

// Runs the Save As dialog: input goes to the name field, the folder field or the buttons, and Save
// hands the name and folder to the on_save_ callback. The callback's reply decides what happens
// next, while its error keeps the dialog open with the message beside the buttons. The folder list
// is a separate panel pushed on top; it reports its choice by writing to the folder value it
// shares with the dialog. Layout is in panel units from the dialog's top left corner, and drawing
// and hit testing use the same rectangles.
constexpr float MARGIN = 10.0f;       // labels' inset from the left edge
constexpr float FIELD_X = 62.0f;      // fields start this far inside the left edge
constexpr float FIELD_RIGHT = 10.0f;  // and end this far inside the right edge
constexpr float FIELD_H = 20.0f;
constexpr float NAME_Y = 10.0f;
constexpr float FOLDER_Y = 38.0f;
constexpr float FOLDER_TEXT_X = 6.0f;
constexpr float CHEVRON_X = 10.0f;  // chevron centre from the folder field's right edge
constexpr float CHEVRON_Y = 10.0f;  // and below its top
constexpr float ERROR_GAP = 4.0f;   // between the error line and the Cancel button
constexpr std::size_t FOLDER_ROWS = 8;
constexpr float LIST_PAD = 6.0f;
constexpr float AREA_MARGIN = 2.0f;
constexpr std::string_view TOP_LEVEL = "Uncategorised";

}  // namespace

// The name field gets no Enter callback because input() takes Enter first and saves. The folder
// sits behind a shared pointer so that the list panel can change it.
SaveAs::SaveAs(const Rect& rect, std::string_view initial_name, std::vector<std::string> folders,
               std::optional<std::string> initial_folder, float area_width, float area_height,
               OnSave on_save)
    : rect_(rect),
      name_({rect.x + FIELD_X, rect.y + NAME_Y, rect.w - FIELD_X - FIELD_RIGHT, FIELD_H},
            initial_name, nullptr),
      folders_(std::move(folders)),
      folder_(std::make_shared<std::optional<std::string>>(std::move(initial_folder))),
      on_save_(std::move(on_save)),
      area_width_(area_width),
      area_height_(area_height),
      ui_(weftline_text::ui_text()) {}

Rect SaveAs::folder_field() const {
  return {rect_.x + FIELD_X, rect_.y + FOLDER_Y, rect_.w - FIELD_X - FIELD_RIGHT, FIELD_H};
}

Reply SaveAs::save(EditorState& state) {
  // With no callback there is nothing to save to, so the button just closes the dialog.
  if (!on_save_) return Reply::close();
  Outcome outcome = on_save_(name_.text(), *folder_, state);
  if (!outcome) {
    // The typed name and chosen folder are kept, so the user can correct them and try again.
    error_ = outcome.error();
    return Reply::redraw();
  }
  return std::move(outcome).value();
}

std::unique_ptr<Panel> SaveAs::folder_list() const {
  std::vector<std::string> items;
  items.reserve(folders_.size() + 1);
  // Entry 0 stands for no folder, which shifts each folder by one: folders_[2] is entry 3.
  items.emplace_back(TOP_LEVEL);
  items.insert(items.end(), folders_.begin(), folders_.end());
  std::size_t current = 0;
  if (*folder_) {
    const auto it = std::find(folders_.begin(), folders_.end(), **folder_);
    // A folder that is not in the list leaves the top level selected here, though the dialog keeps
    // its value until an entry is chosen.
    if (it != folders_.end()) current = static_cast<std::size_t>(it - folders_.begin()) + 1;
  }
  // Twelve folders make 13 entries, but the panel is only 8 rows high.
  const std::size_t rows = std::min(items.size(), FOLDER_ROWS);
  const float h = static_cast<float>(rows) * List::ROW + LIST_PAD;
  const Rect field = folder_field();
  float top = field.y + field.h + 1;
  // The list opens below the field unless it would cross the bottom margin. With the field at y
  // 138, an area 300 high and a list 150 high, 159 + 150 = 309 exceeds 298; above it would start
  // at -13, so it is held at 2.
  if (top + h > area_height_ - AREA_MARGIN) top = std::max(AREA_MARGIN, field.y - 1 - h);

  // The callback owns a copy of the folders and a share of the chosen value, so it relies on no
  // pointer back to the dialog.
  auto list = std::make_unique<List>(
      Rect{field.x, top, field.w, h}, std::move(items),
      [folder = folder_, folders = folders_](std::size_t entry, EditorState&) {
        // Entry 0 must be handled apart, as entry - 1 would wrap around for it.
        if (entry == 0 || entry > folders.size()) {
          folder->reset();
        } else {
          *folder = folders[entry - 1];
        }
        return Reply::close();
      });
  list->choose_centred(current);
  return list;
}

weftline_core::CursorShape SaveAs::cursor(float x, float y) const {
  if (name_.rect().contains(x, y)) return weftline_core::CursorShape::Text;
  if (folder_field().contains(x, y) || DialogButtons::of(rect_).at(x, y) != DialogButton::None) {
    return weftline_core::CursorShape::Hand;
  }
  return weftline_core::CursorShape::Arrow;
}

Reply SaveAs::input(const RawEvent& event, EditorState& state) {
  const DialogButtons buttons = DialogButtons::of(rect_);
  switch (event.kind) {
    case RawKind::Press:
      // Fields are tested before the buttons, in the same order as cursor(), so the pointer's
      // shape matches what a press does.
      if (name_.rect().contains(event.x, event.y)) return name_.input(event, state);
      if (folder_field().contains(event.x, event.y)) return Reply::push(folder_list());
      switch (buttons.at(event.x, event.y)) {
        case DialogButton::Cancel:
          return Reply::close();
        case DialogButton::Primary:
          return save(state);
        case DialogButton::None:
          return Reply::redraw();
      }
      return {};
    case RawKind::Release:
      // Releases and moves reach the name field wherever the pointer is, so a drag that began
      // inside it can be followed outside.
      return name_.input(event, state);
    case RawKind::Move: {
      Reply field = name_.input(event, state);
      const DialogButton now = buttons.at(event.x, event.y);
      // The exchange stores the new button and passes on the old one, letting hover_change()
      // compare the two; its reply is merged with the field's so neither is lost.
      return Reply::combined(std::move(field),
                             buttons.hover_change(std::exchange(hovered_, now), now));
    }
    case RawKind::Key:
      // Only the press of Enter saves; its release goes on to the name field like other keys.
      if (event.pressed && event.key == weftline_core::Key::of(weftline_core::Key::Named::Enter)) {
        return save(state);
      }
      return name_.input(event, state);
    default:
      return {};
  }
}

void SaveAs::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  const Theme& t = theme::current();
  const float s = scale_of(transform);
  fill_rounded(pixmap, transform, rect_, t[ThemeColour::Background]);
  // Dividing by the scale keeps the outline one device pixel wide: at scale 2 it is 0.5 units.
  outline_in(pixmap, transform, rect_, t[ThemeColour::Outline], 1.0f / s);

  const Rect name_row{rect_.x + MARGIN, rect_.y + NAME_Y, FIELD_X - MARGIN, FIELD_H};
  label(pixmap, transform, ui_, "Name", name_row, name_row.x, t[ThemeColour::TextDim]);
  name_.draw(pixmap, transform);

  const Rect field = folder_field();
  const Rect folder_row{rect_.x + MARGIN, field.y, FIELD_X - MARGIN, FIELD_H};
  label(pixmap, transform, ui_, "Folder", folder_row, folder_row.x, t[ThemeColour::TextDim]);
  outline_in(pixmap, transform, field, t[ThemeColour::Outline], 1.0f / s);
  const std::string_view shown = *folder_ ? std::string_view(**folder_) : TOP_LEVEL;
  // Leaves 20 units free on the right so a long folder name stays clear of the chevron; the width
  // cannot go negative in a narrow dialog.
  const Rect text_box{field.x, field.y, std::max(0.0f, field.w - 2 * CHEVRON_X), field.h};
  label(pixmap, transform, ui_, shown, text_box, field.x + FOLDER_TEXT_X, t[ThemeColour::Text]);
  {
    const float cx = field.x + field.w - CHEVRON_X;
    const float cy = field.y + CHEVRON_Y;
    auto cr = pixmap.context();
    weftline_core::set_transform(cr.get(), transform);
    cairo_move_to(cr.get(), cx - 3, cy - 1.5);
    cairo_line_to(cr.get(), cx, cy + 1.5);
    cairo_line_to(cr.get(), cx + 3, cy - 1.5);
    weftline_core::set_colour(cr.get(), t[ThemeColour::TextDim]);
    cairo_set_line_width(cr.get(), 1.2);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr.get(), 4);
    cairo_stroke(cr.get());
  }

  const DialogButtons buttons = DialogButtons::of(rect_);
  if (error_) {
    const float left = rect_.x + MARGIN;
    // The error gets only the space between the left margin and Cancel, and shares the buttons'
    // row.
    const Rect line{left, buttons.cancel.y, std::max(0.0f, buttons.cancel.x - ERROR_GAP - left),
                    buttons.cancel.h};
    label(pixmap, transform, ui_, *error_, line, left, t[ThemeColour::Text]);
  }
  button(pixmap, transform, ui_, "Cancel", buttons.cancel, hovered_ == DialogButton::Cancel, false);
  button(pixmap, transform, ui_, "Save", buttons.primary, hovered_ == DialogButton::Primary, true);
}

}  // namespace weftline
