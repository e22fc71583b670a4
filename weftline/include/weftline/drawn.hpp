// The compositor layer of one open panel: the view's stack and the compositor share the panel.
#pragma once

#include <optional>

#include "weftline/panel.hpp"
#include "weftline/shared_cell.hpp"
#include "weftline_core/compositor.hpp"

namespace weftline {

// An open panel as the editor view's stack holds it.
using PanelCell = SharedCell<PanelPtr>;

class Drawn final : public weftline_core::Overlay {
 public:
  // With `backdrop` the panel's opaque part hides the controls under it (the view sets it while the
  // theme's background is fully opaque).
  Drawn(PanelCell panel, bool backdrop) : panel_(std::move(panel)), backdrop_(backdrop) {}

  // A panel in use elsewhere (an input re-entering a render) has no rectangle and draws nothing
  // this time; its next damage brings it back.
  weftline_core::Rect rect() const override;
  void draw(weftline_core::Pixmap& pixmap, const weftline_core::Transform& transform) override;
  std::optional<weftline_core::Rect> opaque() const override;

  const PanelCell& panel() const noexcept { return panel_; }
  bool backdrop() const noexcept { return backdrop_; }

 private:
  PanelCell panel_;
  bool backdrop_;
};

}  // namespace weftline
