// The live sound readings the editor keeps between ticks: meter ballistics and readings, the
// displayed scope window and the engine's telemetry words, refreshed once per view tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "weftline_bridge/telemetry.hpp"
#include "weftline_core/layout.hpp"
#include "weftline_core/telemetry.hpp"

namespace weftline {

using weftline_bridge::ENGINE_METER_SLOTS;
using weftline_bridge::ENGINE_VALUE_COUNT;
// The displayed scope window, out of the whole ring of weftline_bridge::SCOPE_LEN samples.
inline constexpr std::size_t SCOPE_WINDOW = 1024;

// What a meter shows: the plug-in's output peaks, or one of the engine's meter slots.
struct MeterSource {
  std::optional<uint32_t> engine_slot;  // none: the output

  static MeterSource output() { return {}; }
  static MeterSource engine(uint32_t slot) { return {slot}; }
  bool operator==(const MeterSource&) const = default;
};

struct MeterEntry {
  MeterSource source;
  weftline_core::Ballistics ballistics;
  weftline_core::MeterReading reading;  // the last one published
  uint64_t generation = 0;              // increased at every publication
  weftline_core::ControlId control;
};

// The latest telemetry frame's words, read as floats.
struct LiveFrame {
  std::vector<float> words;
  uint64_t counter = 0;  // increased at every new frame
};

struct EngineValues {
  std::array<float, ENGINE_VALUE_COUNT> values{};
  uint64_t counter = 0;  // increased whenever a value changed
};

// Main thread only; lives in the editor state, so readings survive closing the window.
struct Live {
  // One meter entry per meter control of the layout, in layout order, showing the output.
  explicit Live(const weftline_core::Layout& layout);

  // One view tick: polls the scope at most once per poll interval, takes the peaks and runs every
  // meter's ballistics. Readings and the snapshot are republished only when they visibly moved.
  void update(weftline_bridge::TelemetryReader& reader, double now_ms);
  // Whether update() at `now_ms` would change nothing: no scope poll due with new blocks, no new
  // frame, peak or engine value, no engine pair kept from the last update, and every meter
  // resting at silence with all its channels seen.
  bool at_rest(const weftline_bridge::TelemetryReader& reader, double now_ms) const;

  MeterEntry* meter(weftline_core::ControlId control);
  const MeterEntry* meter(weftline_core::ControlId control) const;
  // Points a meter control at another source and starts its ballistics afresh. A control without
  // a meter entry is a defect of the product's tables: the program stops.
  void set_meter_source(weftline_core::ControlId control, MeterSource source);
  // The louder channel of engine meter slot `source` at the last update (linear); none without a
  // reading.
  std::optional<float> engine_peak(unsigned source) const;

  std::optional<double> last_poll_ms;  // the last scope poll that brought new data
  std::vector<float> snapshot;         // the displayed window, up to SCOPE_WINDOW samples
  std::vector<MeterEntry> meters;
  LiveFrame frame;
  weftline_core::ScopeStyle scope_style;
  std::vector<float> scope_buffer;  // the whole ring, oldest first, refilled at each poll
  weftline_core::MeterStyle meter_style;
  uint64_t scope_generation = 0;  // increased whenever the snapshot changes
  // The pairs taken from the engine's meter slots 0-3 at the last update (linear).
  std::array<std::array<float, 2>, ENGINE_METER_SLOTS> engine_peaks{};
  EngineValues engine_values;
};

}  // namespace weftline
