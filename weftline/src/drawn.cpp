/*
 * Forwards the rectangle, drawing and opaque area of a panel reached through a read or write
 * guard; without access it gives a default rectangle, draws nothing or reports no opaque area.
 */
#include "weftline/drawn.hpp"

namespace weftline {

weftline_core::Rect Drawn::rect() const {
  const auto panel = panel_.read();
  return panel ? (*panel)->rect() : weftline_core::Rect{};
}

void Drawn::draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) {
  if (const auto panel = panel_.write()) (*panel)->draw(pixmap, transform);
}

std::optional<weftline_core::Rect> Drawn::opaque() const {
  if (!backdrop_) return std::nullopt;
  const auto panel = panel_.read();
  return panel ? (*panel)->opaque() : std::nullopt;
}

}  // namespace weftline
