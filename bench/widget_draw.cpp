// Compositor and widget costs on a synthetic faceplate of 100 controls (knobs with a 52-frame
// skin, code-drawn faders, toggles and lamps): a full frame, one turned knob, an idle render.
// The real faceplate's frame benchmarks live beside this one.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "weftline_core/compositor.hpp"
#include "weftline_core/widget_factory.hpp"

namespace {

using namespace weftline_core;
using Tag = ControlKind::Tag;

// One static Bench encodes the knob pictures, lays out the controls and builds the compositor, and
// all three benchmarks share it. Each first calls frame_at, which sets the scale and renders once
// untimed, then times render after damaging everything, one control or nothing. Control states
// carry over from one benchmark to the next.
constexpr int CONTROLS = 100;
constexpr float KNOB = 29.0f;

// Cairo hands over the PNG in pieces, in order; closure is the byte vector from knob_frame, so
// appending rebuilds the stream.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// One knob frame at a scale: a shaded cap with a grip notch at `degrees` (frame 0: the pointer).
std::vector<uint8_t> knob_frame(int frame, float scale) {
  const int32_t side = pixel_length(KNOB, scale);
  Pixmap p(side, side);
  {
    // The inner block drops the drawing context before the surface is flushed and encoded.
    auto cr = p.context();
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), KNOB / 2, KNOB / 2);
    if (frame == 0) {
      // With the origin at the knob's centre and y pointing down, this bar runs from 12 to 5 units
      // above the centre.
      cairo_rectangle(cr.get(), -1, -12, 2, 7);
      cairo_set_source_rgb(cr.get(), 0.93, 0.93, 0.93);
    } else {
      // Frames 1 to 51 split a seventh of a turn (51.43 degrees) into steps of about 1.01: frame 1
      // is at 0 and frame 51 at 50.42, one step short of the next seventh.
      cairo_rotate(cr.get(), (frame - 1) * (360.0 / 7 / 51) * 3.14159265 / 180);
      cairo_arc(cr.get(), 0, 0, 12, 0, 6.2831853);
      cairo_set_source_rgb(cr.get(), 0.2, 0.2, 0.23);
    }
    cairo_fill(cr.get());
  }
  std::vector<uint8_t> bytes;
  cairo_surface_flush(p.surface());
  cairo_surface_write_to_png_stream(p.surface(), append, &bytes);
  return bytes;
}

// A flat faceplate decoded once per scale, as an embedded source would be after its first use.
class Plate final : public RasterSource {
 public:
  std::pair<float, float> size() const override { return {842, 448}; }
  std::shared_ptr<const Pixmap> faceplate(float scale) override {
    // The width alone tells whether the kept picture fits the scale. Only one is kept, so a new
    // scale replaces it, while callers still holding the old one keep it alive.
    if (!picture_ || picture_->width() != pixel_length(842, scale)) {
      Pixmap p(pixel_length(842, scale), pixel_length(448, scale));
      for (uint32_t& v : p.pixels()) v = pixel(32, 32, 36, 255);
      // The pixels were written directly, not through cairo, so the surface must be marked before
      // it is drawn from.
      p.mark_dirty();
      picture_ = std::make_shared<const Pixmap>(std::move(p));
    }
    return picture_;
  }

 private:
  std::shared_ptr<const Pixmap> picture_;
};

// The controls keep the address of skin, so a Bench must stay where it was built.
struct Bench {
  Bench() {
    for (int f = 0; f < 52; ++f) {
      // Three pictures per frame in scale order, so frame f starts at f * 3: frame 10 has entries
      // 30, 31 and 32. The next loop relies on this.
      for (float s : {1.0f, 1.5f, 2.0f}) pngs.push_back(knob_frame(f, s));
    }
    for (int f = 0; f < 52; ++f) {
      variants[f] = {{{1.0f, pngs[f * 3]}, {1.5f, pngs[f * 3 + 1]}, {2.0f, pngs[f * 3 + 2]}}};
      frames[f] = {0, variants[f], KNOB, KNOB};
    }
    skin = {"knob", frames, 290.0f, 360.0f / 7.0f};
    for (int i = 0; i < CONTROLS; ++i) {
      // The kinds repeat every four controls, 25 of each. Control 0 is a knob, which
      // BM_TurnedKnobScale2 depends on.
      const Tag tag = std::array{Tag::Knob, Tag::Fader, Tag::Toggle, Tag::Button}[i % 4];
      // Twenty columns 41 apart and five rows 85 apart: control 47 is in column 7, row 2, at x
      // 297, y 190. A fader of 84.81 just fits the row step.
      const Rect rect{10.0f + (i % 20) * 41.0f, 20.0f + (i / 20) * 85.0f,
                      tag == Tag::Fader ? 16 : KNOB, tag == Tag::Fader ? 84.81f : KNOB};
      controls.push_back({rect,
                          "c",
                          tag == Tag::Knob ? &skin : nullptr,
                          ControlKind::of(tag),
                          {static_cast<uint16_t>(i)},
                          {}});
    }
    layout = {controls, {}, 842, 448};
    std::vector<WidgetPtr> widgets;
    for (const Control& c : controls) widgets.push_back(widget_for(c, skins));
    compositor.emplace(Compositor::with_widgets(layout, std::move(widgets)));
    states.resize(CONTROLS);
  }
  Pixmap frame_at(float scale) {
    compositor->set_scale(scale);
    // Sized after set_scale, so the target matches the frame at the new scale.
    Pixmap target(compositor->frame_size().first, compositor->frame_size().second);
    compositor->render(target, plate, states);  // decodes every picture once
    return target;
  }

  std::vector<std::vector<uint8_t>> pngs;
  std::array<std::array<RasterVariant, 3>, 52> variants;
  std::array<Raster, 52> frames;
  Skin skin;
  std::vector<Control> controls;
  Layout layout;
  SkinCache skins;
  std::optional<Compositor> compositor;
  std::vector<ControlState> states;
  Plate plate;
};

// Built on the first call, which each benchmark makes before its loop, so the set-up is never
// timed.
Bench& bench() {
  static Bench b;
  return b;
}

void BM_FullFrame(benchmark::State& st) {
  Bench& b = bench();
  Pixmap target = b.frame_at(static_cast<float>(st.range(0)));
  for (auto _ : st) {
    // Needed in each iteration; without it this would be the same loop as BM_IdleRender.
    b.compositor->damage_all();
    benchmark::DoNotOptimize(b.compositor->render(target, b.plate, b.states).size());
  }
}
BENCHMARK(BM_FullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TurnedKnobScale2(benchmark::State& st) {
  Bench& b = bench();
  Pixmap target = b.frame_at(2.0f);
  int i = 0;
  for (auto _ : st) {
    // Sweeps 0.00 to 0.99 in steps of 0.01 and wraps, so the value differs from one iteration to
    // the next.
    b.states[0].value = static_cast<float>(i++ % 100) / 100.0f;
    b.compositor->damage_control(ControlId{0});
    benchmark::DoNotOptimize(b.compositor->render(target, b.plate, b.states).size());
  }
}
BENCHMARK(BM_TurnedKnobScale2)->Unit(benchmark::kMicrosecond);

void BM_IdleRender(benchmark::State& st) {
  Bench& b = bench();
  Pixmap target = b.frame_at(2.0f);
  for (auto _ : st) {
    // Nothing is damaged after the render in frame_at, so this is the cost of finding no work.
    benchmark::DoNotOptimize(b.compositor->render(target, b.plate, b.states).size());
  }
}
BENCHMARK(BM_IdleRender)->Unit(benchmark::kMicrosecond);

}  // namespace
