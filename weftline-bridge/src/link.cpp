// The shared block of the UI-engine link and its two ends.
#include "weftline_bridge/link.hpp"

#include <algorithm>
#include <array>
#include <boost/lockfree/spsc_queue.hpp>
#include <stdexcept>

namespace weftline_bridge {

// Three tuning slots passed round without a lock: the editor end owns one and fills it, the
// audio end owns one and reads it, and the third is the newest complete one, swapped in by the
// editor and taken by the audio end. Neither end ever waits or sees a half-written table.
struct TuningSlots {
  struct Slot {
    bool on = false;
    KeyTuning keys;
  };
  static constexpr uint8_t FRESH = 4;  // with the shared index: the editor swapped since a take
  std::array<Slot, 3> slots{};
  std::atomic<uint8_t> shared{1};
};

struct LinkBlock {
  LinkBlock(std::span<const float> defaults, std::size_t capacity)
      : editor_values(defaults.size()),
        host_values(defaults.size()),
        changed((defaults.size() + 63) / 64),
        queue(capacity) {
    for (std::size_t r = 0; r < defaults.size(); ++r) {
      editor_values[r].store(float_bits(defaults[r]), std::memory_order_relaxed);
      host_values[r].store(float_bits(defaults[r]), std::memory_order_relaxed);
    }
  }

  std::size_t rows() const noexcept { return editor_values.size(); }

  std::vector<std::atomic<uint32_t>> editor_values;
  std::vector<std::atomic<uint32_t>> host_values;
  std::vector<std::atomic<uint64_t>> changed;  // bit r: host value r changed since the last poll
  std::atomic<uint64_t> dropped{0};
  std::atomic<bool> overflowed{false};
  std::atomic<bool> loaded{false};
  // Runtime-sized: the storage is allocated here and holds exactly `capacity` events.
  boost::lockfree::spsc_queue<EngineEvent> queue;
  TuningSlots tuning;
};

// ---- editor end ----

LinkEditorEnd::LinkEditorEnd(std::shared_ptr<LinkBlock> block, TelemetryReader reader)
    : block_(std::move(block)), reader_(std::move(reader)) {}

std::size_t LinkEditorEnd::rows() const noexcept { return block_->rows(); }

uint64_t LinkEditorEnd::dropped_events() const noexcept { return block_->dropped.load(); }

void LinkEditorEnd::send(const EngineEvent& event) {
  if (const auto* value = std::get_if<ParamValue>(&event); value && value->row < rows())
    block_->editor_values[value->row].store(float_bits(value->value), std::memory_order_relaxed);
  if (!block_->queue.push(event)) {
    block_->dropped.fetch_add(1);
    block_->overflowed.store(true);
  }
}

void LinkEditorEnd::poll_host(HostValueSink& sink) {
  for (std::size_t w = 0; w < block_->changed.size(); ++w) {
    // Nearly always nothing changed: a plain load spares the exclusive claim on the line that
    // the exchange would make at every editor tick.
    if (block_->changed[w].load(std::memory_order_relaxed) == 0) continue;
    uint64_t bits = block_->changed[w].exchange(0);
    while (bits != 0) {
      const auto row = static_cast<uint32_t>(w * 64 + std::countr_zero(bits));
      bits &= bits - 1;
      sink.changed(row, bits_float(block_->host_values[row].load(std::memory_order_relaxed)));
    }
  }
}

bool LinkEditorEnd::host_values_pending() const {
  return std::any_of(
      block_->changed.begin(), block_->changed.end(),
      [](const std::atomic<uint64_t>& w) { return w.load(std::memory_order_relaxed) != 0; });
}

void LinkEditorEnd::load(std::span<const float> values) {
  const std::size_t n = std::min(values.size(), rows());
  for (std::size_t r = 0; r < n; ++r)
    block_->editor_values[r].store(float_bits(values[r]), std::memory_order_relaxed);
  block_->loaded.store(true);
}

void LinkEditorEnd::send_tuning(const KeyTuning* tuning) {
  TuningSlots::Slot& slot = block_->tuning.slots[tuning_slot_];
  slot.on = tuning != nullptr;
  if (tuning != nullptr) slot.keys = *tuning;
  const uint8_t before =
      block_->tuning.shared.exchange(tuning_slot_ | TuningSlots::FRESH, std::memory_order_acq_rel);
  tuning_slot_ = static_cast<uint8_t>(before & ~TuningSlots::FRESH);
}

// ---- audio end ----

EngineEnd::EngineEnd(std::shared_ptr<LinkBlock> block, std::span<const float> defaults,
                     TelemetryTap tap)
    : block_(std::move(block)), current_(defaults.begin(), defaults.end()), tap_(std::move(tap)) {
  if (current_.size() != block_->rows())
    throw std::invalid_argument("engine end and link block disagree on the row count");
}

float EngineEnd::seed(uint32_t row) const noexcept {
  return block_->loaded.load() ? editor_value(row) : current_[row];
}

void EngineEnd::publish_host(uint32_t row, float value) noexcept {
  if (row >= rows()) return;
  current_[row] = value;
  block_->host_values[row].store(float_bits(value), std::memory_order_relaxed);
  block_->changed[row / 64].fetch_or(uint64_t{1} << (row % 64));
}

float EngineEnd::editor_value(uint32_t row) const noexcept {
  return bits_float(block_->editor_values[row].load(std::memory_order_relaxed));
}

bool EngineEnd::take_loaded() noexcept { return block_->loaded.exchange(false); }

bool EngineEnd::take_overflowed() noexcept { return block_->overflowed.exchange(false); }

bool EngineEnd::pop(EngineEvent& event) noexcept { return block_->queue.pop(event); }

void EngineEnd::discard_queued() noexcept {
  EngineEvent dropped;
  while (block_->queue.pop(dropped)) {
  }
}

bool EngineEnd::take_tuning() noexcept {
  std::atomic<uint8_t>& shared = block_->tuning.shared;
  if ((shared.load(std::memory_order_relaxed) & TuningSlots::FRESH) == 0) return false;
  tuning_slot_ = static_cast<uint8_t>(shared.exchange(tuning_slot_, std::memory_order_acq_rel) &
                                      ~TuningSlots::FRESH);
  return true;
}

const KeyTuning* EngineEnd::tuning() const noexcept {
  const TuningSlots::Slot& slot = block_->tuning.slots[tuning_slot_];
  return slot.on ? &slot.keys : nullptr;
}

Bridge bridge_with_frame(std::span<const float> defaults, std::size_t capacity,
                         uint32_t frame_words) {
  auto block = std::make_shared<LinkBlock>(defaults, capacity);
  Telemetry telemetry = telemetry_with_frame(frame_words);
  return Bridge{LinkEditorEnd(block, std::move(telemetry.reader)),
                EngineEnd(block, defaults, std::move(telemetry.tap))};
}

}  // namespace weftline_bridge
