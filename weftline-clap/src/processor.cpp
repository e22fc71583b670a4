// The audio-thread part of an instance: turns CLAP process calls into engine calls.
#include "weftline_clap/processor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "weftline_clap/notes.hpp"
#include "weftline_shell/fpu.hpp"

namespace weftline_clap {
namespace {

// Renders audio blocks, split at event times so that an event takes effect on its own frame.
// process delivers editor changes, checks and prepares the buffers, then alternates between
// applying the events of one time and rendering up to the next. Events go through apply, which
// flush also uses without rendering. Finished notes are reported to the host after the events and
// any rendering.
constexpr double DEFAULT_TEMPO = 120.0;

double host_tempo(const clap_event_transport_t* transport) noexcept {
  // NaN, infinity, zero and negative tempos fall through to the default, as does a missing
  // transport.
  if (transport && (transport->flags & CLAP_TRANSPORT_HAS_TEMPO) && std::isfinite(transport->tempo) &&
      transport->tempo > 0.0) {
    return transport->tempo;
  }
  return DEFAULT_TEMPO;
}

// Events the host listed, tolerating a missing list and missing entries.
struct InputEvents {
  const clap_input_events_t* list;
  uint32_t count;

  // count is computed from list, so list has to be declared first. An unusable list gives a count
  // of 0, which keeps the loops from calling at on a null list.
  explicit InputEvents(const clap_input_events_t* in) noexcept
      : list(in && in->size && in->get ? in : nullptr), count(list ? list->size(list) : 0) {}
  const clap_event_header_t* at(uint32_t i) const noexcept { return list->get(list, i); }
};

}  // namespace

Processor::Processor(std::unique_ptr<weftline_bridge::Engine> engine, Link link, const ParamIds& ids,
                     ParamTable table)
    : engine_(std::move(engine)), link_(std::move(link)), ids_(ids), table_(table) {
  // Every row and the tuning are set before the reset, so that it happens with the link's values
  // in place.
  for (uint32_t row = 0; row < table_.size(); ++row) engine_->set_param(row, link_.seed(row));
  link_.seed_tuning(*engine_);
  engine_->reset();
}

void Processor::apply(const clap_event_header_t* event) noexcept {
  // Raw MIDI is picked out first, so it reaches the MPE translator and is not offered to the
  // converters below.
  if (event && event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_MIDI) {
    apply_midi(event);
  } else if (const auto note = to_note_event(event)) {
    engine_->note(*note);
  } else if (const auto pv = param_value(event, ids_, table_)) {
    engine_->set_param(pv->row, pv->value);
    // A value from the host is published to the link as well as set in the engine. Modulation goes
    // to the engine only.
    link_.publish_host(pv->row, pv->value);
  } else if (const auto expression = to_expression(event)) {
    engine_->expression(*expression);
  } else if (const auto mod = param_mod(event, ids_, table_)) {
    engine_->param_mod(*mod);
  }
}

// MIDI passes through the MPE translator, which leaves plain MIDI as it is.
void Processor::apply_midi(const clap_event_header_t* event) noexcept {
  // The size is checked before the cast, because a shorter event would be read past its end.
  if (event->size < sizeof(clap_event_midi_t)) return;
  const auto* m = reinterpret_cast<const clap_event_midi_t*>(event);
  if (m->port_index != 0) return;
  mpe_.feed(m->data[0], m->data[1], m->data[2]).play(*engine_);
}

void Processor::report_note_ends(const clap_output_events_t* out, uint32_t time) noexcept {
  std::array<weftline_bridge::NoteEnd, 16> ends;
  for (;;) {
    // A full array may mean that more ends are waiting, so the loop goes on until a round comes
    // back short: 40 ends take rounds of 16, 16 and 8, and 32 take 16, 16 and 0.
    const uint32_t n = engine_->take_note_ends(ends);
    for (uint32_t k = 0; k < n; ++k) push_note_end(out, ends[k], time);
    if (n < ends.size()) return;
  }
}

// audio thread
const char* Processor::process(const clap_process_t& p) noexcept {
  weftline_shell::DenormalGuard denormals;

  // This comes before the buffer checks, so editor changes are delivered even when the block ends
  // in an error.
  link_.deliver_editor_changes(table_, p.out_events, engine_.get());
  engine_->set_tempo(host_tempo(p.transport));

  const uint32_t n = p.frames_count;
  clap_audio_buffer_t* out =
      (p.audio_outputs && p.audio_outputs_count > 0) ? &p.audio_outputs[0] : nullptr;
  const clap_audio_buffer_t* in =
      (p.audio_inputs && p.audio_inputs_count > 0) ? &p.audio_inputs[0] : nullptr;
  // Only buffers offered solely as 64-bit are refused; where both formats are present, the 32-bit
  // one is used.
  if ((out && !out->data32 && out->data64) || (in && !in->data32 && in->data64)) {
    return "expected f32 audio";
  }

  std::array<float*, 2> channel_ptrs{};
  uint32_t used = 0;
  if (out) {
    used = std::min<uint32_t>(out->channel_count, 2);
    if (used > 0 && !out->data32) return "audio output port without channel buffers";
    for (uint32_t c = 0; c < used; ++c) {
      channel_ptrs[c] = out->data32[c];
      if (!channel_ptrs[c]) return "audio output channel without a buffer";
    }
    // Input is copied to the output unless both are the same buffer, and a channel without input
    // is cleared. Mono input into a stereo output fills channel 0 and clears channel 1.
    for (uint32_t c = 0; c < used; ++c) {
      const float* source = (in && in->data32 && c < in->channel_count) ? in->data32[c] : nullptr;
      if (source && source != channel_ptrs[c]) {
        std::memcpy(channel_ptrs[c], source, sizeof(float) * n);
      } else if (!source) {
        std::fill_n(channel_ptrs[c], n, 0.0f);
      }
    }
    // Drops the old constant marks of the channels in use, since their content is about to change:
    // with two channels the mask is (1 << 2) - 1 = 3, bits 0 and 1.
    out->constant_mask &= ~uint64_t{(1u << used) - 1u};
  }

  const InputEvents events(p.in_events);
  // For an empty block, n - 1 would wrap round to a huge frame number.
  const uint32_t last_frame = n > 0 ? n - 1 : 0;
  if (!out) {
    for (uint32_t i = 0; i < events.count; ++i) apply(events.at(i));
    report_note_ends(p.out_events, last_frame);
    asleep_ = false;
    return nullptr;
  }

  std::array<std::span<float>, 2> whole{};
  for (uint32_t c = 0; c < used; ++c) whole[c] = std::span<float>(channel_ptrs[c], n);
  const weftline_bridge::Channels channels(whole.data(), used);
  // Nothing can sound in this block, so the engine call is skipped. The buffers are cleared again
  // because input may have been copied into them.
  if (events.count == 0 && engine_->silent()) {
    for (const std::span<float> channel : channels) std::fill(channel.begin(), channel.end(), 0.0f);
    out->constant_mask |= uint64_t{(1u << used) - 1u};
    link_.write_telemetry(*engine_, channels, used);
    report_note_ends(p.out_events, last_frame);
    asleep_ = true;
    return nullptr;
  }

  // One engine call per distinct event time: each batch holds the events sharing a time and renders
  // up to the next batch's time.
  std::array<std::span<float>, 2> slices{};
  auto render = [&](uint32_t from, uint32_t to) {
    // Event times at or past the end of the block are cut to n, so such events are applied without
    // frames rendered past the buffer.
    to = std::min(to, n);
    if (from >= to) return;
    for (uint32_t c = 0; c < used; ++c) slices[c] = std::span<float>(channel_ptrs[c] + from, to - from);
    engine_->process(weftline_bridge::Channels(slices.data(), used));
  };
  uint32_t i = 0;
  auto next_time = [&]() -> uint32_t {
    while (i < events.count) {
      if (const auto* e = events.at(i)) return e->time;
      ++i;
    }
    return n;
  };
  auto apply_batch = [&](uint32_t time) {
    while (i < events.count) {
      const auto* e = events.at(i);
      if (e && e->time != time) break;
      apply(e);
      ++i;
    }
  };

  uint32_t batch_start = 0;
  apply_batch(0);
  for (;;) {
    const uint32_t batch_end = next_time();
    render(batch_start, batch_end);
    // Tested after rendering, so the stretch behind the last event is still rendered. With 64
    // frames and events at 0, 16, 16 and 40, the calls cover 0 to 16, 16 to 40 and 40 to 64.
    if (i >= events.count) break;
    // A host that lists events out of order never makes us render frames twice.
    batch_start = std::max(batch_start, batch_end);
    apply_batch(batch_end);
  }

  asleep_ = engine_->silent();
  if (asleep_) {
    // The engine can fall silent during a block that still holds a tail, so the samples themselves
    // decide whether a channel is marked constant. For an empty block the comparison never runs,
    // so front is not called on an empty span.
    for (uint32_t c = 0; c < used; ++c) {
      const std::span<const float> samples = whole[c];
      const bool constant = std::all_of(samples.begin(), samples.end(),
                                        [&](float x) { return x == samples.front(); });
      if (constant) out->constant_mask |= uint64_t{1} << c;
    }
  }
  link_.write_telemetry(*engine_, channels, used);
  report_note_ends(p.out_events, last_frame);
  return nullptr;
}

// audio thread
void Processor::flush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept {
  weftline_shell::DenormalGuard denormals;
  link_.deliver_editor_changes(table_, out, engine_.get());
  const InputEvents events(in);
  for (uint32_t i = 0; i < events.count; ++i) apply(events.at(i));
  // A flush renders no frames, so note ends are reported at time 0 and event times play no part.
  report_note_ends(out, 0);
}

}  // namespace weftline_clap
