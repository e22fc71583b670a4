// The audio-thread part of an LV2 instance: turns run calls into engine calls.
#include "weftline_lv2/processor.hpp"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "weftline_bridge/note.hpp"
#include "weftline_shell/fpu.hpp"

namespace weftline_lv2 {
namespace {

// Renders a host block by cutting it at its event times. `connect` only stores the host's
// pointers; `run` then applies editor changes, the tempo and moved control ports at the start of
// the block, and walks the event sequence, rendering the frames before an event and then applying
// it. The sequence is walked once to count and once to apply, so that a quiet block can be
// recognised before anything is rendered. `tempo_bpm_` and `seen_` carry over from block to block.
constexpr double DEFAULT_TEMPO = 120.0;

// An atom's body padded to the next 64-bit boundary, as sequences and objects lay them out.
constexpr uint64_t padded(uint64_t size) noexcept { return (size + 7u) & ~uint64_t{7}; }

bool same_bits(float a, float b) noexcept {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Walks a sequence's events within the size its header gives; an event that would reach past it
// ends the walk. Events carry frame times; their times are clamped into the block.
template <typename Fn>
void for_each_event(const LV2_Atom_Sequence& seq, uint32_t frames, Fn&& fn) noexcept {
  const auto* body = reinterpret_cast<const uint8_t*>(&seq.body);
  const uint64_t total = seq.atom.size;
  // Offsets count from the body, whose own header comes first. A 3-byte MIDI event at 8 has a
  // 16-byte event header, so it ends at 27 and the next event starts at 32.
  uint64_t at = sizeof(LV2_Atom_Sequence_Body);
  while (at + sizeof(LV2_Atom_Event) <= total) {
    const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + at);
    const uint64_t end = at + sizeof(LV2_Atom_Event) + event->body.size;
    if (end > total) return;
    const int64_t time = event->time.frames;
    // An event at or past the block's end gets frame `frames`, so it applies after the last frame
    // is rendered.
    const uint32_t frame = time <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(time, frames));
    fn(frame, *event);
    at = padded(end);
  }
}

}  // namespace

// `controls_` is sized from the member `ports_`, since the parameter has been moved from by then.
// Its null entries mark ports the host has not connected.
Processor::Processor(std::unique_ptr<weftline_bridge::Engine> engine, weftline_shell::Link link,
                     weftline_shell::ParamTable table, std::vector<ControlPort> ports,
                     const Urids& urids)
    : engine_(std::move(engine)),
      link_(std::move(link)),
      table_(table),
      ports_(std::move(ports)),
      urids_(urids),
      controls_(ports_.size(), nullptr),
      tempo_bpm_(DEFAULT_TEMPO) {
  for (uint32_t row = 0; row < table_.size(); ++row) engine_->set_param(row, link_.seed(row));
  link_.seed_tuning(*engine_);
  // A port that first reads what its row already holds has not moved.
  seen_.reserve(ports_.size());
  for (const ControlPort& port : ports_) seen_.push_back(link_.seed(port.row));
  engine_->reset();
}

void Processor::connect(uint32_t port, void* data) noexcept {
  if (port == EVENTS_PORT) {
    events_ = static_cast<const LV2_Atom_Sequence*>(data);
  } else if (port == OUT_LEFT_PORT || port == OUT_RIGHT_PORT) {
    outputs_[port - OUT_LEFT_PORT] = static_cast<float*>(data);
  } else if (port >= FIRST_CONTROL_PORT && port - FIRST_CONTROL_PORT < controls_.size()) {
    // Port 5 goes to `controls_[2]`; a port number past the last control is ignored.
    controls_[port - FIRST_CONTROL_PORT] = static_cast<const float*>(data);
  }
}

uint32_t Processor::read_control_ports() noexcept {
  uint32_t moved = 0;
  for (std::size_t i = 0; i < ports_.size(); ++i) {
    if (controls_[i] == nullptr) continue;
    const float port = *controls_[i];
    if (same_bits(port, seen_[i])) continue;
    // Stored raw, before the NaN test and the clamp, so a value that stays out of range is not
    // sent again each block.
    seen_[i] = port;
    // A NaN carries no value; the port keeps its row where it was.
    if (std::isnan(port)) continue;
    const uint32_t row = ports_[i].row;
    const float value = table_[row].clamp(port);
    engine_->set_param(row, value);
    link_.publish_host(row, value);
    ++moved;
  }
  return moved;
}

void Processor::apply_event(const void* body, uint32_t type, uint32_t size) noexcept {
  if (type == urids_.midi_event) {
    if (size == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(body);
    mpe_.feed(bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0).play(*engine_);
    return;
  }
  if ((type != urids_.atom_object && type != urids_.atom_blank) ||
      size < sizeof(LV2_Atom_Object_Body)) {
    return;
  }
  const auto* object = static_cast<const LV2_Atom_Object_Body*>(body);
  if (object->otype != urids_.time_position) return;
  const auto* bytes = static_cast<const uint8_t*>(body);
  // Properties follow the object's header, padded to 8 bytes: a float tempo at 8 ends at 8 + 16 +
  // 4 = 28, and the next property starts at 32.
  uint64_t at = sizeof(LV2_Atom_Object_Body);
  while (at + sizeof(LV2_Atom_Property_Body) <= size) {
    const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(bytes + at);
    const uint64_t end = at + sizeof(LV2_Atom_Property_Body) + property->value.size;
    if (end > size) return;
    if (property->key == urids_.time_bpm) {
      const void* value = bytes + at + sizeof(LV2_Atom_Property_Body);
      const uint32_t kind = property->value.type;
      const uint32_t bytes_of = property->value.size;
      double bpm = 0.0;
      if (kind == urids_.atom_float && bytes_of >= sizeof(float)) {
        bpm = *static_cast<const float*>(value);
      } else if (kind == urids_.atom_double && bytes_of >= sizeof(double)) {
        bpm = *static_cast<const double*>(value);
      } else if (kind == urids_.atom_int && bytes_of >= sizeof(int32_t)) {
        bpm = *static_cast<const int32_t*>(value);
      } else if (kind == urids_.atom_long && bytes_of >= sizeof(int64_t)) {
        bpm = static_cast<double>(*static_cast<const int64_t*>(value));
      }
      // A tempo of another type leaves `bpm` at 0 and is dropped here, so the last good tempo
      // stays.
      if (std::isfinite(bpm) && bpm > 0.0) {
        tempo_bpm_ = bpm;
        engine_->set_tempo(bpm);
      }
    }
    at = padded(end);
  }
}

// audio thread
void Processor::run(uint32_t n) noexcept {
  weftline_shell::DenormalGuard denormals;

  // Goes before the control ports, so a port that moved in this block has the last word on its
  // row.
  link_.deliver_editor_changes(table_, nullptr, engine_.get());
  engine_->set_tempo(tempo_bpm_);
  const uint32_t moved = read_control_ports();

  const bool sequence = events_ != nullptr && events_->atom.type == urids_.atom_sequence;
  uint32_t count = 0;
  if (sequence) for_each_event(*events_, n, [&](uint32_t, const LV2_Atom_Event&) { ++count; });

  const uint32_t used = (outputs_[0] != nullptr ? 1u : 0u) + (outputs_[1] != nullptr ? 1u : 0u);
  std::array<float*, 2> channel_ptrs{};
  {
    uint32_t c = 0;
    for (float* out : outputs_) {
      // Connected outputs are packed to the front: with only the right one connected, it becomes
      // the engine's single channel 0.
      if (out != nullptr) channel_ptrs[c++] = out;
    }
  }
  auto apply_all = [&](auto&& before_each) {
    if (!sequence) return;
    for_each_event(*events_, n, [&](uint32_t frame, const LV2_Atom_Event& event) {
      before_each(frame);
      apply_event(&event + 1, event.body.type, event.body.size);
    });
  };
  // With no output nothing is rendered, but the events still apply, so notes and tempo changes are
  // not lost.
  if (used == 0) {
    apply_all([](uint32_t) {});
    return;
  }
  // These zeros are the output when the block is skipped below.
  for (uint32_t c = 0; c < used; ++c) std::fill_n(channel_ptrs[c], n, 0.0f);

  std::array<std::span<float>, 2> whole{};
  for (uint32_t c = 0; c < used; ++c) whole[c] = std::span<float>(channel_ptrs[c], n);
  const weftline_bridge::Channels channels(whole.data(), used);
  if (count == 0 && moved == 0 && engine_->silent()) {
    link_.write_telemetry(*engine_, channels, used);
    return;
  }

  // One engine call per distinct event time: events sharing a time apply together, then the
  // frames up to the next time are rendered.
  std::array<std::span<float>, 2> slices{};
  uint32_t rendered = 0;
  auto render_to = [&](uint32_t to) {
    // Covers equal times and times already passed. With 64 frames and events at 0, 16, 16 and 40,
    // the engine gets 16, 24 and 24 frames.
    if (rendered >= to) return;
    for (uint32_t c = 0; c < used; ++c) {
      slices[c] = std::span<float>(channel_ptrs[c] + rendered, to - rendered);
    }
    engine_->process(weftline_bridge::Channels(slices.data(), used));
    rendered = to;
  };
  // An event listed out of order never makes the block render frames twice.
  apply_all([&](uint32_t frame) { render_to(frame); });
  // Renders what follows the last event, or the whole block when there are no events but a port
  // moved or the engine still sounds.
  render_to(n);
  link_.write_telemetry(*engine_, channels, used);
}

}  // namespace weftline_lv2
