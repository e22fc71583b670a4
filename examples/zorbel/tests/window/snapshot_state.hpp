// PolyZorbel's editor state built as the plug-in builds it, for headless pictures of the editor.
#pragma once

#include <memory>
#include <vector>

#include "weftline_bridge/link.hpp"
#include "weftline_clap/badge.hpp"
#include "weftline_core/compositor.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/plugin.hpp"
#include "zorbel/snapshot.hpp"

inline weftline::EditorState zorbel_editor_state() {
  std::vector<float> defaults;
  for (const auto& spec : zorbel::INFO.params) defaults.push_back(spec.default_value);
  auto [ui_end, engine_end] = weftline_bridge::bridge_with_frame(defaults, weftline_bridge::LINK_CAPACITY, 0);
  return zorbel::INFO.state(std::make_unique<weftline_bridge::LinkEditorEnd>(std::move(ui_end)));
}

// How many pixels differ in their colour (alpha ignored).
inline std::size_t differing_pixels(const weftline_core::Pixmap& a,
                                    const weftline_core::Pixmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return std::size_t(-1);
  std::size_t count = 0;
  const auto pa = a.pixels();
  const auto pb = b.pixels();
  for (std::size_t i = 0; i < pa.size(); ++i) count += (pa[i] & 0xffffff) != (pb[i] & 0xffffff);
  return count;
}

// What a fresh editor shows at `scale`, drawn headless (as polyzorbel snapshot draws it).
inline weftline_core::Pixmap headless_editor(float scale) {
  zorbel::Snapshot snapshot;
  snapshot.scale = scale;
  return zorbel::render_snapshot(snapshot);
}

// The corner badge of the plug-in's window (version and build stamp) in pixels at `scale`: the
// headless snapshot has no badge, so this is the one place where the two may differ.
inline weftline_core::PixelRect badge_box(float scale) {
  const std::string text = weftline_clap::badge_text(zorbel::INFO.version);
  return weftline_core::Compositor::badge_rect(text, zorbel::FACEPLATE_HEIGHT).to_physical(scale);
}

// How many pixels differ in their colour outside `box`.
inline std::size_t differing_outside(const weftline_core::Pixmap& a, const weftline_core::Pixmap& b,
                                     const weftline_core::PixelRect& box) {
  if (a.width() != b.width() || a.height() != b.height()) return std::size_t(-1);
  std::size_t count = 0;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      const bool inside = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      count += !inside && (a.at(x, y) & 0xffffff) != (b.at(x, y) & 0xffffff);
    }
  }
  return count;
}

// The smallest rectangle holding every differing pixel; w = 0 when none differ.
inline weftline_core::PixelRect difference_box(const weftline_core::Pixmap& a,
                                               const weftline_core::Pixmap& b) {
  int32_t x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
  for (int32_t y = 0; y < a.height(); ++y) {
    for (int32_t x = 0; x < a.width(); ++x) {
      if ((a.at(x, y) & 0xffffff) == (b.at(x, y) & 0xffffff)) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
