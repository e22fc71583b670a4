// Proportional text: measuring and drawing a 20-character line from a warm glyph cache, and
// rasterising one glyph (the cost of each cache miss).
#include "weftline_text/text.hpp"

#include <benchmark/benchmark.h>

#include "weftline_text/jost_medium.hpp"

namespace {

using weftline_core::Pixmap;
using weftline_core::Transform;
using weftline_text::Face;
using weftline_text::Text;
using weftline_text::TextStyle;

// The warm benchmarks make one untimed call before the loop, so the timed calls find their glyphs
// in the cache that Text keeps. BM_RasteriseGlyph calls Face directly and bypasses that cache, so
// each iteration does the full work.
constexpr const char* LINE = "Glass Bells (Keys) 2";  // 20 characters, a preset field's worth

void BM_WidthWarm(benchmark::State& state) {
  const Face face(weftline_text::JOST_MEDIUM, 0);
  Text text;
  const float scale = static_cast<float>(state.range(0));
  // Same face, size and scale as the timed call; warming with other values could leave the loop to
  // pay for misses.
  text.width(face, LINE, 11.0f, scale);
  for (auto _ : state) benchmark::DoNotOptimize(text.width(face, LINE, 11.0f, scale));
}
BENCHMARK(BM_WidthWarm)->Arg(1)->Arg(2);

void BM_DrawWarm(benchmark::State& state) {
  const auto face = std::make_shared<const Face>(weftline_text::JOST_MEDIUM, 0);
  Text text;
  const double scale = static_cast<double>(state.range(0));
  // The pixmap grows with the transform, 200 by 24 at scale 1 and 400 by 48 at scale 2, so the
  // whole line stays inside it.
  Pixmap pixmap(static_cast<int32_t>(200 * scale), static_cast<int32_t>(24 * scale));
  const TextStyle style{face, {0.9f, 0.9f, 0.88f, 1.0f}, 11.0f};
  const Transform t = Transform::scale(scale);
  text.draw(pixmap, LINE, style, t, 4, 16);
  for (auto _ : state) benchmark::DoNotOptimize(text.draw(pixmap, LINE, style, t, 4, 16));
}
BENCHMARK(BM_DrawWarm)->Arg(1)->Arg(2);

// A line scrolled out of its list's clip: only cache look-ups.
void BM_DrawOutsideClip(benchmark::State& state) {
  const auto face = std::make_shared<const Face>(weftline_text::JOST_MEDIUM, 0);
  Text text;
  Pixmap pixmap(200, 24);
  const TextStyle style{face, {0.9f, 0.9f, 0.88f, 1.0f}, 11.0f};
  const weftline_core::Rect clip{0, 0, 200, 24};
  text.draw(pixmap, LINE, style, Transform::identity(), 4, 16);
  for (auto _ : state) {
    // The baseline at 90 lies far below the clip's bottom edge at 24, so 11-pixel text cannot
    // reach it.
    benchmark::DoNotOptimize(
        text.draw_clipped(pixmap, LINE, style, Transform::identity(), 4, 90, clip));
  }
}
BENCHMARK(BM_DrawOutsideClip);

void BM_RasteriseGlyph(benchmark::State& state) {
  const Face face(weftline_text::JOST_MEDIUM, 0);
  // Looked up once outside the loop, so only rasterising is timed.
  const uint32_t index = face.glyph_index(U'g');
  const float pixel_size = 11.0f * static_cast<float>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(face.rasterise(index, pixel_size));
}
BENCHMARK(BM_RasteriseGlyph)->Arg(1)->Arg(2);

}  // namespace
