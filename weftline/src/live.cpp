// The live update of each view tick: scope poll and trigger, engine values, frames, peaks and the
// meters' ballistics.
#include "weftline/editor/live.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "weftline_core/defect.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

using weftline_bridge::SCOPE_LEN;
using weftline_core::ControlKind;

bool scope_poll_due(const Live& live, double now_ms) {
  return !live.last_poll_ms || now_ms - *live.last_poll_ms >= live.scope_style.poll_interval_ms;
}

// Engine values are compared by bits: a NaN the engine keeps reporting is not a change at every
// tick.
bool same_bits(const std::array<float, ENGINE_VALUE_COUNT>& a,
               const std::array<float, ENGINE_VALUE_COUNT>& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Reads the ring when the poll interval has passed; the snapshot is republished only when the
// triggered window differs, so an exactly periodic signal costs no repaint.
void poll_scope(Live& live, weftline_bridge::TelemetryReader& reader, double now_ms) {
  if (!scope_poll_due(live, now_ms)) return;
  if (!reader.scope(std::span<float, SCOPE_LEN>(live.scope_buffer.data(), SCOPE_LEN))) return;
  live.last_poll_ms = now_ms;
  const std::size_t start =
      weftline_core::trigger(live.scope_buffer, SCOPE_WINDOW, live.scope_style.trigger_level);
  const auto window = std::span<const float>(live.scope_buffer).subspan(start, SCOPE_WINDOW);
  if (std::equal(window.begin(), window.end(), live.snapshot.begin(), live.snapshot.end())) return;
  live.snapshot.assign(window.begin(), window.end());
  ++live.scope_generation;
}

void read_engine_values(Live& live, const weftline_bridge::TelemetryReader& reader) {
  const auto values = reader.engine_values();
  if (same_bits(values, live.engine_values.values)) return;
  live.engine_values.values = values;
  ++live.engine_values.counter;
}

void read_frame(Live& live, weftline_bridge::TelemetryReader& reader) {
  if (!reader.poll_frame()) return;
  const std::span<const uint32_t> words = reader.frame();
  live.frame.words.resize(words.size());
  std::transform(words.begin(), words.end(), live.frame.words.begin(), weftline_bridge::bits_float);
  ++live.frame.counter;
}

}  // namespace

Live::Live(const weftline_core::Layout& layout) : scope_buffer(SCOPE_LEN, 0.0f) {
  snapshot.reserve(SCOPE_WINDOW);
  for (const weftline_core::Control& control : layout.controls) {
    if (control.kind.tag != ControlKind::Tag::Meter) continue;
    MeterEntry entry;
    entry.control = control.id;
    meters.push_back(entry);
  }
}

void Live::update(weftline_bridge::TelemetryReader& reader, double now_ms) {
  poll_scope(*this, reader, now_ms);
  read_engine_values(*this, reader);
  read_frame(*this, reader);

  const weftline_bridge::Peaks output = reader.take_peaks();
  for (unsigned s = 0; s < ENGINE_METER_SLOTS; ++s) engine_peaks[s] = reader.take_engine_peaks(s);

  for (MeterEntry& entry : meters) {
    uint64_t channels = output.channels;
    std::array<float, 2> peaks = output.peak;
    if (entry.source.engine_slot) {
      // Engine meters are pairs; a slot the telemetry does not carry reads as silence.
      const uint32_t slot = *entry.source.engine_slot;
      channels = 2;
      peaks = slot < ENGINE_METER_SLOTS ? engine_peaks[slot] : std::array<float, 2>{};
    }
    if (entry.ballistics.update(channels, peaks, meter_style, now_ms)) {
      entry.reading = entry.ballistics.reading();
      ++entry.generation;
    }
  }
}

bool Live::at_rest(const weftline_bridge::TelemetryReader& reader, double now_ms) const {
  if ((scope_poll_due(*this, now_ms) && reader.scope_moved()) || reader.frame_or_peak_waiting())
    return false;
  if (!same_bits(reader.engine_values(), engine_values.values)) return false;
  // An update would take zeros and replace these.
  for (const std::array<float, 2>& pair : engine_peaks) {
    if (pair[0] != 0.0f || pair[1] != 0.0f) return false;
  }
  // A silent meter fed silence stays where it is; one that still falls or would gain a channel
  // does not.
  constexpr std::array<float, 2> SILENT = {weftline_core::SILENT_DB, weftline_core::SILENT_DB};
  const uint64_t output_channels = reader.channels();
  return std::all_of(meters.begin(), meters.end(), [&](const MeterEntry& entry) {
    const weftline_core::Ballistics& b = entry.ballistics;
    const uint64_t fed = entry.source.engine_slot ? 2 : output_channels;
    return b.channels >= fed && b.level == SILENT && b.hold == SILENT;
  });
}

MeterEntry* Live::meter(weftline_core::ControlId control) {
  auto it = std::find_if(meters.begin(), meters.end(),
                         [&](const MeterEntry& e) { return e.control == control; });
  return it == meters.end() ? nullptr : &*it;
}

const MeterEntry* Live::meter(weftline_core::ControlId control) const {
  return const_cast<Live&>(*this).meter(control);
}

void Live::set_meter_source(weftline_core::ControlId control, MeterSource source) {
  MeterEntry* entry = meter(control);
  if (!entry) {
    weftline_core::defect(
        weftline_model::fill("control {} is not a meter", weftline_core::to_string(control)));
  }
  entry->source = source;
  entry->ballistics = weftline_core::Ballistics{};
}

std::optional<float> Live::engine_peak(unsigned source) const {
  if (source >= ENGINE_METER_SLOTS) return std::nullopt;
  const auto [a, b] = engine_peaks[source];
  const float peak = std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
  if (std::isnan(peak)) return std::nullopt;
  return peak;
}

}  // namespace weftline
