// Live sound displays: segmented level meters with falling levels and peak holds, and an
// oscilloscope triggered on rising zero crossings so that periodic waves stand still.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "weftline_core/geom.hpp"
#include "weftline_core/raster.hpp"
#include "weftline_core/widget.hpp"

namespace weftline_core {

inline constexpr float SILENT_DB = -std::numeric_limits<float>::infinity();

// A colour band of a meter: segments whose centre lies at or below `threshold_db` take `colour`,
// blending towards the next zone above it.
struct MeterZone {
  float threshold_db = 0.0f;
  Colour colour;
};

struct MeterStyle {
  Colour base = rgb8(20, 18, 19);  // what an unlit segment is dimmed towards
  double hold_time_ms = 1500.0;    // a peak hold stays put this long before it falls
  float floor_db = -48.0f;         // bottom of the lowest segment
  float top_db = 6.0f;             // top of the highest segment
  float gap = 1.0f;                // logical units between segments and between the two columns
  std::array<MeterZone, 3> zones = {{
      {-18.0f, rgb8(47, 196, 75)},
      {-6.0f, rgb8(242, 165, 26)},
      {0.0f, rgb8(226, 38, 46)},
  }};
  float dim = 0.18f;  // share of the zone colour in an unlit segment
  float level_fall_db_per_s = 24.0f;
  float hold_fall_db_per_s = 24.0f;
  uint16_t segments = 27;
};

struct ZeroLine {
  Colour colour;
  float width = 1.0f;  // logical units
};

struct ScopeStyle {
  std::optional<ZeroLine> zero_line;  // drawn over the trace when present
  Colour trace = rgb8(226, 38, 46);
  double poll_interval_ms = 0.0;  // the scope ring is read at most this often
  float range = 1.0f;             // sample value at the top and bottom of the window
  float trigger_level = 0.01f;    // a crossing counts only after a dip below -trigger_level
  float trace_width = 1.0f;       // logical units
};

// What a meter shows. Channels beyond `channels` are not lit.
struct MeterReading {
  uint64_t channels = 0;
  std::array<float, 2> level = {SILENT_DB, SILENT_DB};
  std::array<float, 2> hold = {SILENT_DB, SILENT_DB};
  bool operator==(const MeterReading&) const = default;
};

// Turns raw peaks, taken at irregular ticks, into a level that falls at a fixed rate and a peak
// hold that waits before it falls. Uses real elapsed time, so the tick rate changes only
// smoothness.
struct Ballistics {
  std::optional<double> last_time_ms;
  uint64_t channels = 0;  // the largest count seen; never decreases
  std::array<float, 2> level = {SILENT_DB, SILENT_DB};
  std::array<float, 2> hold = {SILENT_DB, SILENT_DB};
  std::array<double, 2> hold_time_ms = {0.0, 0.0};  // when each hold was last raised

  // Takes the linear peaks of `channels` channels (at most 2 count) at `now_ms`; true when the
  // visible reading moved by at least 0.05 dB or gained a channel.
  bool update(uint64_t channels, std::array<float, 2> peaks, const MeterStyle& style,
              double now_ms);
  MeterReading reading() const { return {channels, level, hold}; }
};

// The start of the `window` samples of `buffer` to display: the last rising zero crossing that
// follows a dip below -level and still has a whole window after it; the newest window when there
// is none; 0 when the buffer is no longer than the window.
std::size_t trigger(std::span<const float> buffer, std::size_t window, float level);

// The colour of a segment centred at `db`: the zones blended linearly between their thresholds.
Colour zone_colour(const MeterStyle& style, float db);

// Two columns of segments, lit up to the level and at the hold.
class Meter final : public Widget {
 public:
  explicit Meter(MeterStyle style,
                 std::shared_ptr<MeterReading> reading = std::make_shared<MeterReading>())
      : style_(style), reading_(std::move(reading)) {}

  // Paints inside `rect` only and paints nothing in the gaps. The control state is not used.
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

  const MeterStyle& style() const noexcept { return style_; }
  // Shared with whoever publishes readings.
  const std::shared_ptr<MeterReading>& reading() const noexcept { return reading_; }

 private:
  MeterStyle style_;
  std::shared_ptr<MeterReading> reading_;
};

// A trace of samples across the rectangle, over a transparent background (the faceplate shows).
class Scope final : public Widget {
 public:
  // A range below zero or not a number is a defect of the style: drawing with it stops the
  // program.
  explicit Scope(ScopeStyle style, std::shared_ptr<std::vector<float>> samples =
                                       std::make_shared<std::vector<float>>())
      : style_(style), samples_(std::move(samples)) {}

  // Paints inside `rect` only; no samples draw the idle trace, a straight line at zero. The
  // control state is not used.
  void draw(Pixmap& pixmap, const Rect& rect, const Transform& transform,
            const ControlState& state) override;

  const ScopeStyle& style() const noexcept { return style_; }
  const std::shared_ptr<std::vector<float>>& samples() const noexcept { return samples_; }

 private:
  ScopeStyle style_;
  std::shared_ptr<std::vector<float>> samples_;
};

}  // namespace weftline_core
