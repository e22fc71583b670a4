// The preview composition: sprites placed the way the skinned widgets place them.
#include "preview.hpp"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "weftline_core/raster.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/skins.hpp"

namespace artwork {
namespace {

using weftline_core::Pixmap;
using weftline_core::Rect;
using Tag = weftline_core::ControlKind::Tag;

struct Loader {
  std::filesystem::path dir;
  float scale;
  Pixmap load(const std::string& stem) const {
    char tag[16];
    std::snprintf(tag, sizeof tag, "@%gx", static_cast<double>(scale));
    std::ifstream in(dir / (stem + tag + ".png"), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto result = weftline_core::decode_png(bytes);
    if (auto* p = std::get_if<Pixmap>(&result)) return std::move(*p);
    throw std::runtime_error("cannot read " + stem);
  }
  Pixmap frame(std::string_view skin, std::size_t f) const {
    char num[8];
    std::snprintf(num, sizeof num, "_%02zu", f);
    return load(std::string(skin) + num);
  }
};

// A sprite at logical (x, y), optionally turned about (cx, cy) by `degrees`.
void put(cairo_t* cr, const Pixmap& p, float scale, double x, double y, double degrees = 0,
         double cx = 0, double cy = 0) {
  cairo_save(cr);
  if (degrees != 0) {
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, degrees * 3.14159265358979 / 180);
    cairo_translate(cr, -cx, -cy);
  }
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);
  cairo_set_source_surface(cr, p.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

std::string write_preview(const std::filesystem::path& dir, float scale, uint16_t fx_page,
                          const std::filesystem::path& out, const Crop* crop) {
  const Loader L{dir, scale};
  const char* const pages[] = {"fx_chorus", "fx_delay", "fx_reverb"};
  Pixmap plate = L.load("faceplate");
  const Pixmap page = L.load(pages[fx_page]);
  auto cr_ptr = plate.context();
  cairo_t* cr = cr_ptr.get();
  // The effect area from the page's picture.
  const Rect g = zorbel::PAGE_GROUPS[0].rect;
  cairo_save(cr);
  cairo_rectangle(cr, std::floor(g.x * scale), std::floor(g.y * scale),
                  std::ceil((g.x + g.w) * scale) - std::floor(g.x * scale),
                  std::ceil((g.y + g.h) * scale) - std::floor(g.y * scale));
  cairo_clip(cr);
  cairo_set_source_surface(cr, page.surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_scale(cr, scale, scale);

  int n = 0;
  for (const auto& c : zorbel::CONTROLS) {
    if (c.page && c.page->page != fx_page) continue;
    const Rect& r = c.rect;
    const double v = std::fmod(0.13 + 0.37 * n++, 1.0);  // varied values
    switch (c.kind.tag) {
      case Tag::Knob: {
        const double a = (v - 0.5) * zorbel::KNOB_SWEEP;
        double rr = std::fmod(a, zorbel::KNOB_PERIOD);
        if (rr < 0) rr += zorbel::KNOB_PERIOD;
        const auto e =
            (static_cast<std::size_t>(std::lround(rr / zorbel::KNOB_PERIOD * 51)) % 51) + 1;
        put(cr, L.frame("knob", e), scale, r.x, r.y);
        put(cr, L.frame("knob", 0), scale, r.x, r.y, a, r.x + r.w / 2, r.y + r.h / 2);
        break;
      }
      case Tag::Fader:
      case Tag::Selector: {
        const bool fader = c.kind.tag == Tag::Fader;
        const std::string skin = fader ? "fader_85" : r.h > 100 ? "selector_125" : "selector_85";
        const double m = std::min(0.6 * r.w, 0.25 * r.h);
        double vv = v;
        if (!fader) {
          const int steps = c.name == "width"    ? 16
                            : c.name == "select" ? 6
                            : c.name == "dist"   ? 3
                                                 : 5;
          vv = std::round(v * (steps - 1)) / (steps - 1);
        }
        const double yc = r.y + (1 - vv) * std::max(1.0, r.h - m);
        put(cr, L.frame(skin, 0), scale, r.x, r.y);
        if (fader) {
          const Pixmap lit = L.frame(skin, 1);
          cairo_save(cr);
          cairo_rectangle(cr, r.x, yc + m / 2, r.w, r.y + r.h - (yc + m / 2));
          cairo_clip(cr);
          put(cr, lit, scale, r.x, r.y);
          cairo_restore(cr);
        }
        put(cr, L.frame(skin, fader ? 2 : 1), scale, r.x, yc);
        break;
      }
      case Tag::Toggle: {
        const bool three = c.name == "tuning";
        const std::size_t f = three ? static_cast<std::size_t>(n % 3) : (v >= 0.5 ? 1 : 0);
        put(cr, L.frame(three ? "toggle_3way" : "toggle", f), scale, r.x, r.y);
        break;
      }
      case Tag::Button:
        put(cr, L.frame(c.name == "matrix" ? "mod_matrix" : "button", v >= 0.5 ? 1 : 0), scale, r.x,
            r.y);
        break;
      case Tag::Tab: {
        const char* const tabs[] = {"tab_chorus", "tab_delay", "tab_reverb"};
        const std::size_t f = (c.kind.slot != 1 ? 1 : 0) + (c.kind.slot == fx_page ? 2 : 0);
        put(cr, L.frame(tabs[c.kind.slot], f), scale, r.x, r.y);
        break;
      }
      default:
        break;
    }
  }
  if (crop == nullptr) return weftline_core::write_png(plate, out.string());
  const int w = static_cast<int>(std::lround(crop->w * scale)) * crop->zoom;
  const int h = static_cast<int>(std::lround(crop->h * scale)) * crop->zoom;
  Pixmap part(w, h);
  auto pc = part.context();
  cairo_scale(pc.get(), crop->zoom, crop->zoom);
  cairo_set_source_surface(pc.get(), plate.surface(), -std::lround(crop->x * scale),
                           -std::lround(crop->y * scale));
  cairo_pattern_set_filter(cairo_get_source(pc.get()), CAIRO_FILTER_NEAREST);
  cairo_paint(pc.get());
  return weftline_core::write_png(part, out.string());
}

}  // namespace artwork
