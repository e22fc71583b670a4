// The preset browser's footer: its layout, hover and drawing, and the commands its buttons run.
#include "weftline/browser_footer.hpp"

#include <cmath>

#include "weftline/browser.hpp"
#include "weftline/editor.hpp"
#include "weftline/list.hpp"
#include "weftline/panel_drawing.hpp"
#include "weftline/save_as_preset.hpp"
#include "weftline/theme.hpp"
#include "weftline_model/message.hpp"
#include "weftline_presets/library.hpp"

namespace weftline {

using weftline_core::Rect;
using weftline_model::fill;

namespace {

using weftline_presets::export_library;
using weftline_presets::LibraryExport;
using weftline_presets::PRESET_EXTENSION;
using weftline_presets::PresetIo;

constexpr float BUTTON_H = 20.0f;
constexpr float BUTTON_BOTTOM = 5.0f;  // above the browser's bottom
constexpr float BUTTON_PAD = 16.0f;    // added to a label's width
constexpr float BUTTON_GAP = 4.0f;
constexpr float FOOTER_SIDE = 6.0f;  // the buttons shrink to leave this much of the width
constexpr float STATUS_X = 7.0f;
constexpr float EXPORT_W = 150.0f;
constexpr float EXPORT_H = 42.0f;  // two rows
constexpr float AREA_MARGIN = 2.0f;
constexpr std::string_view LIBRARY_FILE = "User presets.presetbank";

std::string saved(std::string_view name) { return fill("Saved \u201c{}\u201d", name); }

}  // namespace

// The labels are built once, and their order is the left-to-right order on screen. Export, Import
// and Share depend on the session, so the same label can sit at different indices: Save is button
// 2 without a preset_io and button 5 when sharing is available.
BrowserFooter::BrowserFooter(const BrowserBounds& bounds, BrowserSharedPtr shared,
                             const PresetSession& session)
    : bounds_(bounds), shared_(std::move(shared)), ui_(weftline_text::ui_text()) {
  if (session.preset_io) {
    labels_ = {"Export", "Import"};
    if (session.preset_io->can_share()) labels_.emplace_back("Share");
  }
  for (const char* label : {"Random", "Init", "Save", "Save As\u2026"}) labels_.emplace_back(label);
}

// Every hit test, repaint and draw call recomputes the layout here, so they agree as long as
// bounds_, labels_ and scale_ agree. Example: text widths 44 and 34 give buttons of 60 and 50;
// with rect.x 0 and rect.w 300 they land at x 181 and 245.
BrowserFooter::Layout BrowserFooter::layout() const {
  const Rect& rect = bounds_.rect;
  std::vector<float> widths;
  float total = 0.0f;
  for (const std::string& label : labels_) {
    widths.push_back(text_width(ui_, label, scale_) + BUTTON_PAD);
    total += widths.back() + BUTTON_GAP;
  }
  // Packed from the right edge; too many for the width and they all shrink alike.
  const float room = rect.w - FOOTER_SIDE;
  // The total counts one gap per button. A total of 588 against a room of 294 gives 0.5, which
  // halves gaps and widths alike.
  const float k = total > room && total > 0.0f ? room / total : 1.0f;
  const float top = rect.y + rect.h - BUTTON_BOTTOM - BUTTON_H;
  float right = rect.x + rect.w - 1.0f;
  Layout f;
  f.buttons.resize(labels_.size());
  // Walks backwards because the last label sits furthest right.
  for (std::size_t i = labels_.size(); i-- > 0;) {
    right -= BUTTON_GAP * k;
    // Only a shrunk row needs snapping to whole units. The running right edge keeps the unrounded
    // width, so rounding does not add up from button to button: 61 at 0.5 draws 30 wide but moves
    // the edge by 30.5.
    const float w = k < 1.0f ? std::floor(widths[i] * k) : widths[i];
    const float x = k < 1.0f ? std::round(right - widths[i] * k) : right - w;
    f.buttons[i] = {x, top, w, BUTTON_H};
    right -= widths[i] * k;
  }
  const float status_x = rect.x + STATUS_X;
  const float status_end = f.buttons.empty() ? rect.x + rect.w : f.buttons.front().x;
  // The status line gets whatever is left of the first button. Crowded out, its width is clamped
  // to zero, which draw takes as no room for text.
  f.status = {status_x, top, std::max(0.0f, status_end - BUTTON_GAP - status_x), BUTTON_H};
  return f;
}

std::optional<std::size_t> BrowserFooter::button_at(float x, float y) const {
  const Layout f = layout();
  for (std::size_t i = 0; i < f.buttons.size(); ++i) {
    if (f.buttons[i].contains(x, y)) return i;
  }
  return std::nullopt;
}

// A message left by a command hides the store's own problem until status is reset.
std::optional<std::string> BrowserFooter::status_text() const {
  if (shared_->status) return shared_->status;
  return shared_->store.problem();
}

// Repaints only the button left and the button entered, and nothing while the pointer stays on the
// same one.
Reply BrowserFooter::hover(float x, float y) {
  const Layout f = layout();
  std::optional<std::size_t> over;
  for (std::size_t i = 0; i < f.buttons.size(); ++i) {
    if (f.buttons[i].contains(x, y)) over = i;
  }
  if (over == hovered_) return Reply::nothing();
  std::vector<Rect> rects;
  if (hovered_ && *hovered_ < f.buttons.size()) rects.push_back(f.buttons[*hovered_]);
  if (over) rects.push_back(f.buttons[*over]);
  hovered_ = over;
  return Reply::damage(std::move(rects));
}

// Dispatches on the label text, not the index, because the indices shift with the session. The
// strings here must match the constructor's exactly, ellipsis included.
Reply BrowserFooter::press(std::size_t button, EditorState& state) {
  if (button >= labels_.size()) return Reply::nothing();
  const std::string& label = labels_[button];
  const std::shared_ptr<PresetIo> io = state.session().preset_io;
  if (label == "Save As\u2026") {
    PanelPtr dialog = save_as_dialog(state, bounds_.rect, bounds_.area_w, bounds_.area_h);
    return dialog ? Reply::push(std::move(dialog)) : Reply::nothing();
  }
  if (label == "Random" || label == "Init") {
    if (label == "Random") {
      state.randomise_preset();
    } else {
      state.init_preset();
    }
    shared_->status.reset();
    return Reply::redraw();
  }
  if (label == "Save") {
    // Three outcomes: no status at all falls back to the Save As dialog, an ok status flashes the
    // name, and an error goes to the status line.
    const std::optional<Status> status = state.save_preset_in_place();
    if (!status) {
      PanelPtr dialog = save_as_dialog(state, bounds_.rect, bounds_.area_w, bounds_.area_h);
      return dialog ? Reply::push(std::move(dialog)) : Reply::nothing();
    }
    if (status->ok()) {
      state.flash_preset(saved(state.session().name.value_or("")));
    } else {
      shared_->status = status->error();
    }
    return Reply::redraw();
  }
  // The labels still to be handled all need preset_io. Export is the one that falls through to the
  // menu at the end.
  if (!io) return Reply::nothing();
  if (label == "Import") {
    io->import_file();
    return Reply::redraw();
  }
  if (label == "Share") {
    const Status shared = io->share(state.current_preset_text().second);
    shared_->status = shared.ok() ? std::string("Link copied") : shared.error();
    return Reply::redraw();
  }
  return export_menu(layout().buttons[button], io);
}

// Export: a menu over the button, kept inside the editor area.
Reply BrowserFooter::export_menu(const Rect& b, const std::shared_ptr<PresetIo>& io) {
  // The furthest right the menu may start: 648 in an area 800 wide. A NaN x would pass through
  // std::min and std::max unchanged, so it is replaced first. The left margin is applied last and
  // wins in an area too narrow for both.
  const float limit = bounds_.area_w - EXPORT_W - AREA_MARGIN;
  float x = std::isnan(b.x) ? limit : std::min(b.x, limit);
  x = std::max(x, AREA_MARGIN);
  float y = b.y - EXPORT_H;
  if (b.y > bounds_.area_h - AREA_MARGIN) y = std::max(b.y - 2 * EXPORT_H, AREA_MARGIN);
  // The callback runs later, when a row is picked, so it holds its own shared pointers to the io
  // and the browser state. The preset text is also read then, from the state passed in.
  return Reply::push(std::make_unique<List>(
      Rect{x, y, EXPORT_W, EXPORT_H},
      std::vector<std::string>{"This preset\u2026", "All user presets\u2026"},
      [io, shared = shared_](std::size_t i, EditorState& s) {
        if (i == 0) {
          const auto [name, text] = s.current_preset_text();
          io->export_file(fill("{}.{}", name, PRESET_EXTENSION), text);
        } else {
          const LibraryExport library = export_library(shared->store, s.session().app_version);
          if (library.count == 0) {
            shared->status = "No user presets to export";
          } else {
            io->export_file(LIBRARY_FILE, library.text);
          }
        }
        return Reply::close();
      }));
}

void BrowserFooter::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  // Must come before layout, which measures the labels at this scale. Hover and press then use the
  // scale of the latest draw.
  scale_ = scale_of(transform);
  const Layout f = layout();
  if (const std::optional<std::string> status = status_text(); status && f.status.w > 0) {
    label(pixmap, transform, ui_, *status, f.status, f.status.x,
          theme::current()[ThemeColour::Text]);
  }
  for (std::size_t i = 0; i < f.buttons.size(); ++i) {
    button(pixmap, transform, ui_, labels_[i], f.buttons[i], hovered_ == i, false);
  }
}

}  // namespace weftline
