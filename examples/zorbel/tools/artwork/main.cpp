// zorbel_artwork: draws every picture of the synthesizer's editor at each stored scale.
//
// Regenerate the committed pictures from the repository root with
//   cmake --build build/release --target zorbel_artwork && build/release/bin/zorbel_artwork
//   assets/zorbel
// Each scale is drawn natively (vector drawing under the scale, never resized), so the 1.5x and 2x
// pictures are as sharp as the 1x ones.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "faceplate_art.hpp"
#include "icon.hpp"
#include "png_file.hpp"
#include "preview.hpp"
#include "sprites.hpp"
#include "zorbel/faceplate.hpp"
#include "zorbel/params.hpp"
#include "zorbel/skins.hpp"

namespace {

using artwork::Canvas;
using zorbel::ArtSize;

// One picture file per frame and scale.
struct Frame {
  // File name without the scale tag and extension, which main adds. It must be unique in the list,
  // because a second frame with the same stem would overwrite the first one's files.
  std::string stem;  // "knob_07", "faceplate"
  ArtSize size;
  // Run once per scale on a fresh canvas. It works in logical units, so the same function serves
  // every scale.
  std::function<void(Canvas&)> draw;
};

std::string numbered(std::string_view picture, std::size_t frame) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "_%02zu", frame);
  return std::string(picture) + digits;
}

// "@1x", "@1.5x", "@2x"
std::string scale_tag(float scale) {
  char text[16];
  // %g drops trailing zeros, so 1.0 becomes "@1x" and 1.5 becomes "@1.5x". The preview formats its
  // tags the same way and finds no picture if the two differ.
  std::snprintf(text, sizeof text, "@%gx", static_cast<double>(scale));
  return text;
}

// Builds the list of pictures without drawing anything; main runs the draw functions later. The
// lambdas therefore capture their loop variables by value, as those variables are gone by then.
std::vector<Frame> frames() {
  using namespace artwork;
  std::vector<Frame> out;
  const ArtSize plate{zorbel::FACEPLATE_WIDTH, zorbel::FACEPLATE_HEIGHT};
  out.push_back({"faceplate", plate, [](Canvas& c) { draw_faceplate(c, std::nullopt); }});
  const char* const pages[] = {"fx_chorus", "fx_delay", "fx_reverb"};
  for (uint16_t page = 0; page < 3; ++page) {
    // An effect page is stored as a whole faceplate at full plate size, differing from the plain
    // one only in the page index handed to draw_faceplate.
    out.push_back({pages[page], plate, [page](Canvas& c) { draw_faceplate(c, page); }});
  }
  for (std::size_t f = 0; f < zorbel::KNOB_FRAME_COUNT; ++f) {
    out.push_back({numbered("knob", f), zorbel::KNOB_SIZE, [f](Canvas& c) {
                     draw_knob(c, f, zorbel::KNOB_FRAME_COUNT, zorbel::KNOB_PERIOD);
                   }});
  }
  // Faders and selectors share one cap size, so a single travel value fits both slot lengths.
  const double travel = zorbel::CAP_SIZE.h;
  out.push_back(
      {"fader_85_00", zorbel::SLOT_85_SIZE, [travel](Canvas& c) { draw_slot(c, travel, false); }});
  out.push_back(
      {"fader_85_01", zorbel::SLOT_85_SIZE, [travel](Canvas& c) { draw_slot(c, travel, true); }});
  // The fader has three frames: plain groove, lit groove, cap. The selectors below have no lit
  // groove, so their cap is frame 1 instead of 2.
  out.push_back({"fader_85_02", zorbel::CAP_SIZE, [](Canvas& c) { draw_cap(c, false); }});
  for (const auto& [name, slot] : {std::pair{"selector_85", zorbel::SLOT_85_SIZE},
                                   std::pair{"selector_125", zorbel::SLOT_125_SIZE}}) {
    out.push_back({numbered(name, 0), slot, [travel](Canvas& c) { draw_slot(c, travel, false); }});
    out.push_back({numbered(name, 1), zorbel::CAP_SIZE, [](Canvas& c) { draw_cap(c, true); }});
  }
  out.push_back({"toggle_00", zorbel::TOGGLE_SIZE, [](Canvas& c) { draw_toggle(c, 0); }});
  // The two-way toggle skips the middle position: its frame 1 draws position 2, lever up. In the
  // three-way set below, the frame number is the position itself.
  out.push_back({"toggle_01", zorbel::TOGGLE_SIZE, [](Canvas& c) { draw_toggle(c, 2); }});
  for (int position = 0; position < 3; ++position) {
    out.push_back({numbered("toggle_3way", static_cast<std::size_t>(position)), zorbel::TOGGLE_SIZE,
                   [position](Canvas& c) { draw_toggle(c, position); }});
  }
  for (std::size_t on = 0; on < 2; ++on) {
    out.push_back({numbered("button", on), zorbel::BUTTON_SIZE,
                   [on](Canvas& c) { draw_button(c, on == 1); }});
    out.push_back({numbered("mod_matrix", on), zorbel::MATRIX_SIZE,
                   [on](Canvas& c) { draw_matrix_button(c, "Matrix", on == 1); }});
  }
  const char* const tabs[] = {"tab_chorus", "tab_delay", "tab_reverb"};
  for (uint16_t page = 0; page < 3; ++page) {
    // Frames: off, on, off-selected, on-selected.
    for (std::size_t f = 0; f < 4; ++f) {
      // The low bit of f is the lamp and the high bit the selection: f = 2 gives on = false and
      // selected = true.
      out.push_back({numbered(tabs[page], f), zorbel::TAB_SIZE, [page, f](Canvas& c) {
                       draw_tab(c, fx_page_title(page), f % 2 == 1, f >= 2);
                     }});
    }
  }
  return out;
}

}  // namespace

// Picks the mode from the argument count and the first argument. Exit status is 0 on success, 1
// when a picture could not be written and 2 for a command line that fits no mode.
int main(int argc, char** argv) {
  if ((argc == 6 || argc == 11) && std::string(argv[1]) == "--preview") {
    // zorbel_artwork --preview <picture directory> <scale> <fx page> <out.png> [x y w h zoom]
    artwork::Crop crop;
    // argc counts the program name, so 11 means the five preview arguments are followed by the
    // five crop values. With 6, the crop stays unused and a null pointer asks for the whole frame.
    if (argc == 11) {
      crop = {std::stod(argv[6]), std::stod(argv[7]), std::stod(argv[8]), std::stod(argv[9]),
              std::stoi(argv[10])};
    }
    const std::string error = artwork::write_preview(argv[2], std::stof(argv[3]),
                                                     static_cast<uint16_t>(std::stoi(argv[4])),
                                                     argv[5], argc == 11 ? &crop : nullptr);
    if (!error.empty()) std::fprintf(stderr, "zorbel_artwork: %s\n", error.c_str());
    return error.empty() ? 0 : 1;
  }
  if (argc == 4 && std::string(argv[1]) == "--icon") {
    // zorbel_artwork --icon <pixels> <out.png>: the application icon, square
    const int pixels = std::stoi(argv[2]);
    const std::filesystem::path path = argv[3];
    std::filesystem::create_directories(path.parent_path());
    const artwork::Font font;
    // The icon is laid out in fixed logical units; the requested pixel size enters only through
    // the scale.
    Canvas canvas(font, artwork::ICON_UNITS, artwork::ICON_UNITS, pixels / artwork::ICON_UNITS);
    artwork::draw_icon(canvas);
    const std::string error = artwork::write_rgba_png(canvas.pixmap(), path.string());
    if (!error.empty()) std::fprintf(stderr, "zorbel_artwork: %s: %s\n", path.c_str(), error.c_str());
    return error.empty() ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: zorbel_artwork <output directory>\n"
                 "       zorbel_artwork --preview <picture directory> <scale> <fx page> <out.png> "
                 "[x y w h zoom]\n"
                 "       zorbel_artwork --icon <pixels> <out.png>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  // One font is shared by every canvas of the run.
  const artwork::Font font;
  std::size_t count = 0;
  for (const Frame& frame : frames()) {
    for (const float scale : zorbel::ART_SCALES) {
      // The logical size stays the same for all scales of a frame. A new canvas per picture keeps
      // drawing state from leaking into the next one.
      Canvas canvas(font, frame.size.w, frame.size.h, scale);
      frame.draw(canvas);
      const auto path = dir / (frame.stem + scale_tag(scale) + ".png");
      const std::string error = artwork::write_rgba_png(canvas.pixmap(), path.string());
      // The first failure ends the run. Pictures written before it stay on disk, so the directory
      // can then hold a mix of new and old files.
      if (!error.empty()) {
        std::fprintf(stderr, "zorbel_artwork: %s: %s\n", path.c_str(), error.c_str());
        return 1;
      }
      ++count;
    }
  }
  std::printf("zorbel_artwork: wrote %zu pictures to %s\n", count, dir.c_str());
  return 0;
}
