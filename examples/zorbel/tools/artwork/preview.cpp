// The preview composition: the pictures read back from their files and drawn by the framework's
// own compositor and skinned widgets, exactly as the editor will show them.
#include "preview.hpp"

#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "weftline_core/assets.hpp"
#include "weftline_core/compositor.hpp"
#include "weftline_core/skin.hpp"
#include "weftline_core/widget_factory.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/skins.hpp"

namespace artwork {
namespace {

using weftline_core::Control;
using weftline_core::ControlState;
using weftline_core::Pixmap;
using weftline_core::Raster;
using weftline_core::RasterVariant;
using weftline_core::Skin;
using Tag = weftline_core::ControlKind::Tag;

// The files of one directory standing in for the embedded pictures: same skins, same layout.
class FilePictures {
 public:
  // Rebuilds the editor's layout around pictures from disk. The order matters: rasters first, then
  // the skins made from them, then the controls pointing at those skins, and last the layout that
  // refers to all of it.
  explicit FilePictures(std::filesystem::path dir) : dir_(std::move(dir)) {
    faceplate_ = raster("faceplate", zorbel::FACEPLATE);
    const char* const pages[] = {"fx_chorus", "fx_delay", "fx_reverb"};
    for (std::size_t p = 0; p < 3; ++p) {
      pages_.push_back(raster(pages[p], zorbel::PAGE_GROUPS[0].pages[p]));
    }
    for (const Skin* skin : zorbel::SKINS) {
      // References to map entries stay valid as more skins are added. Each skin's frames are
      // complete before the Skin is built from them.
      auto& frames = frames_[skin->name];
      for (std::size_t f = 0; f < skin->frames.size(); ++f) {
        char num[24];
        std::snprintf(num, sizeof num, "_%02zu", f);
        frames.push_back(raster(std::string(skin->name) + num, skin->frames[f]));
      }
      skins_.push_back(Skin{skin->name, frames, skin->sweep, skin->offset});
    }
    // A private copy, since the skin pointers are about to be changed.
    controls_.assign(zorbel::CONTROLS.begin(), zorbel::CONTROLS.end());
    for (Control& c : controls_) {
      if (c.skin == nullptr) continue;
      for (const Skin& s : skins_) {
        // Matches by name and redirects the pointer into skins_, which must not grow from here on,
        // as reallocation would leave these pointers dangling. A control whose skin is not in
        // SKINS keeps its original pointer.
        if (s.name == c.skin->name) c.skin = &s;
      }
    }
    group_ = zorbel::PAGE_GROUPS[0];
    group_.pages = pages_;
    layout_ = zorbel::LAYOUT;
    layout_.controls = controls_;
    // The layout now points at a member of this object. A copied or moved FilePictures would still
    // refer to the old one, so keep it in place for as long as its layout is used.
    layout_.groups = {&group_, 1};
  }

  const weftline_core::Layout& layout() const noexcept { return layout_; }
  const Raster& faceplate() const noexcept { return faceplate_; }

 private:
  // A raster like `like` whose variants are read from stem@<scale>x.png.
  Raster raster(const std::string& stem, const Raster& like) {
    auto& variants = variants_.emplace_back();
    for (const RasterVariant& v : like.variants) {
      char tag[16];
      std::snprintf(tag, sizeof tag, "@%gx", static_cast<double>(v.scale));
      std::ifstream in(dir_ / (stem + tag + ".png"), std::ios::binary);
      // Every scale listed for the picture must be on disk, even those the requested preview scale
      // does not need.
      if (!in) throw std::runtime_error("missing picture " + stem + tag);
      auto& bytes =
          bytes_.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      variants.push_back({v.scale, bytes});
    }
    // Built only after the loop, when the variants vector has stopped growing. Width and height
    // come from the existing raster, not from the file read.
    return Raster{0, variants, like.width, like.height};
  }

  std::filesystem::path dir_;
  // Deques: the spans into them must stay valid as more pictures are read.
  std::deque<std::vector<uint8_t>> bytes_;
  std::deque<std::vector<RasterVariant>> variants_;
  Raster faceplate_;
  std::vector<Raster> pages_;
  std::map<std::string_view, std::vector<Raster>> frames_;
  std::vector<Skin> skins_;
  std::vector<Control> controls_;
  weftline_core::PageGroup group_;
  weftline_core::Layout layout_;
};

// Varied values so every kind shows a few positions; tabs show their page and their switch.
std::vector<ControlState> varied_states(const weftline_core::Layout& layout, uint16_t fx_page) {
  // State i belongs to control i of the layout; write_preview creates its widgets in the same
  // order.
  std::vector<ControlState> states(layout.controls.size());
  for (std::size_t i = 0; i < states.size(); ++i) {
    const Control& c = layout.controls[i];
    ControlState& s = states[i];
    // Steps through the range and wraps at 1: controls 0 to 3 get 0.13, 0.50, 0.87 and 0.24.
    s.value = static_cast<float>(std::fmod(0.13 + 0.37 * static_cast<double>(i), 1.0));
    if (c.kind.tag == Tag::Selector) {
      const uint16_t steps = c.rect.h > 100 ? 5 : (c.name == "width" ? 16 : 3);
      s.steps = steps;
      // Snaps to the nearest step. With 3 steps, 0.87 becomes round(1.74) / 2 = 1.0 and 0.24
      // becomes 0. The smallest step count is 3, so the divisor is never zero.
      s.value = std::round(s.value * (steps - 1)) / static_cast<float>(steps - 1);
    }
    if (c.kind.tag == Tag::Tab) {
      s.selected = c.kind.slot == fx_page ? 1 : 0;
      // Replaces the varied value: the tab of slot 1 is off and the others are on, so both lamp
      // states can be seen.
      s.value = c.kind.slot == 1 ? 0.0f : 1.0f;
    }
  }
  return states;
}

}  // namespace

std::string write_preview(const std::filesystem::path& dir, float scale, uint16_t fx_page,
                          const std::filesystem::path& out, const Crop* crop) {
  // Declared first so that it is destroyed last: the layout, widgets and compositor below refer to
  // its data.
  const FilePictures pictures(dir);
  const auto& layout = pictures.layout();
  weftline_core::SkinCache skins;
  std::vector<weftline_core::WidgetPtr> widgets;
  for (const Control& c : layout.controls) widgets.push_back(weftline_core::widget_for(c, skins));
  auto compositor = weftline_core::Compositor::with_widgets(layout, std::move(widgets));
  // Scale and page are set before the frame size is read and the pixmap allocated.
  compositor.set_scale(scale);
  compositor.show_page(0, fx_page);
  weftline_core::EmbeddedRaster plate(pictures.faceplate(), weftline_core::FACEPLATE_FILL);
  const auto [w, h] = compositor.frame_size();
  Pixmap frame(w, h);
  compositor.render(frame, plate, varied_states(layout, fx_page));

  if (crop == nullptr) return weftline_core::write_png(frame, out.string());
  // Rounds to device pixels before magnifying, so the output holds whole pixel blocks: a width of
  // 40.3 at scale 1.5 is 60 pixels, or 240 at zoom 4.
  const int cw = static_cast<int>(std::lround(crop->w * scale)) * crop->zoom;
  const int ch = static_cast<int>(std::lround(crop->h * scale)) * crop->zoom;
  Pixmap part(cw, ch);
  auto pc = part.context();
  cairo_scale(pc.get(), crop->zoom, crop->zoom);
  // The origin is rounded to a whole device pixel too; a fraction would shift the blocks off the
  // output's edges.
  cairo_set_source_surface(pc.get(), frame.surface(), -std::lround(crop->x * scale),
                           -std::lround(crop->y * scale));
  // The filter belongs to the source pattern, so it has to be set after cairo_set_source_surface,
  // which installs a new one. Nearest keeps the magnified pixels hard-edged.
  cairo_pattern_set_filter(cairo_get_source(pc.get()), CAIRO_FILTER_NEAREST);
  cairo_paint(pc.get());
  return weftline_core::write_png(part, out.string());
}

}  // namespace artwork
