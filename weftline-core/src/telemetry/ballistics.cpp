// Meter ballistics and the scope trigger: the pure arithmetic behind the live displays.
#include <algorithm>
#include <cmath>

#include "weftline_core/telemetry.hpp"

namespace weftline_core {
namespace {

// Smallest change a meter shows: below this a redraw would not move a visible edge.
constexpr float VISIBLE_DB = 0.05f;

// Minus infinity staying minus infinity gives a NaN difference: not a move.
bool moved(float before, float after) {
  const float d = after - before;
  return !std::isnan(d) && std::fabs(d) >= VISIBLE_DB;
}

}  // namespace

bool Ballistics::update(uint64_t n, std::array<float, 2> peaks, const MeterStyle& style,
                        double now_ms) {
  // A clock that steps back must not raise a falling level, so elapsed time never goes negative.
  const double dt_s = last_time_ms ? std::max(0.0, (now_ms - *last_time_ms) / 1000.0) : 0.0;
  last_time_ms = now_ms;

  const uint64_t m = std::min<uint64_t>(n, 2);
  const uint64_t old_channels = channels;
  channels = std::max(channels, m);
  if (channels == 0) return false;

  const std::array<float, 2> old_level = level;
  const std::array<float, 2> old_hold = hold;
  const float gone_db = style.floor_db - 1.0f;
  for (uint64_t c = 0; c < channels; ++c) {
    // Silence is minus infinity without asking log10, whose pole error path (errno) is slow.
    float r = peaks[c] == 0.0f ? -INFINITY : 20.0f * std::log10(peaks[c]);
    // An infinite sample would pin level and hold at +inf for good (inf minus any fall is inf):
    // it reads as the top of the meter, which lights everything and then falls like any peak.
    if (std::isinf(r) && r > 0.0f) r = style.top_db;
    const float fallen = static_cast<float>(level[c] - style.level_fall_db_per_s * dt_s);
    level[c] = r > fallen ? r : fallen;  // a NaN peak leaves the fallen level
    if (r >= hold[c]) {
      hold[c] = r;
      hold_time_ms[c] = now_ms;
    } else if (now_ms - hold_time_ms[c] > style.hold_time_ms) {
      // Falls only for the part of this tick that lies past the hold time.
      const double past_s = (now_ms - hold_time_ms[c] - style.hold_time_ms) / 1000.0;
      const float dropped =
          static_cast<float>(hold[c] - style.hold_fall_db_per_s * std::min(dt_s, past_s));
      hold[c] = std::max(level[c], dropped);
    }
    if (level[c] < gone_db) level[c] = SILENT_DB;
    if (hold[c] < gone_db) hold[c] = SILENT_DB;
  }

  if (old_channels < m) return true;
  for (std::size_t c = 0; c < 2; ++c) {
    if (moved(old_level[c], level[c]) || moved(old_hold[c], hold[c])) return true;
  }
  return false;
}

std::size_t trigger(std::span<const float> buffer, std::size_t window, float level) {
  const std::size_t count = buffer.size();
  if (count <= window) return 0;
  const std::size_t newest = count - window;
  std::size_t found = newest;
  bool armed = false;
  for (std::size_t i = 1; i <= newest; ++i) {
    if (buffer[i - 1] < -level) armed = true;
    if (armed && buffer[i - 1] < 0.0f && buffer[i] >= 0.0f) {
      found = i;
      armed = false;
    }
  }
  return found;
}

}  // namespace weftline_core
