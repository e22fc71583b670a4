// The audio-thread part of an instance: turns CLAP process calls into engine calls.
#pragma once

#include <memory>

#include "weftline_bridge/engine.hpp"
#include "weftline_bridge/mpe.hpp"
#include "weftline_clap/abi.hpp"
#include "weftline_clap/link.hpp"
#include "weftline_clap/params.hpp"

namespace weftline_clap {

class Processor {
 public:
  // Seeds the engine with every row's starting value and the key tuning from the link, then
  // resets it. Main thread.
  Processor(std::unique_ptr<weftline_bridge::Engine> engine, Link link, const ParamIds& ids,
            ParamTable table);
  Processor(const Processor&) = delete;
  Processor& operator=(const Processor&) = delete;

  // audio thread. Returns null on success, else a static error text (the call then failed).
  // A block without events while the engine is silent is not rendered: its outputs are silence,
  // marked constant, and the engine's time stands still, as it does for a host that stops calling.
  const char* process(const clap_process_t& process) noexcept;
  // audio thread: whether the last block left the engine silent, so the host may stop calling
  // process until the next event
  bool asleep() const noexcept { return asleep_; }
  // audio thread: the host's parameter flush while active
  void flush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept;
  // audio thread
  void reset() noexcept {
    engine_->reset();
    mpe_.reset();
  }

  // Hands the link back to the main thread (deactivation); the processor is dropped right after.
  Link release_link() { return std::move(link_); }

  weftline_bridge::Engine& engine() noexcept { return *engine_; }

 private:
  void apply(const clap_event_header_t* event) noexcept;
  void apply_midi(const clap_event_header_t* event) noexcept;
  // Reports the notes whose voices ended to the host.
  void report_note_ends(const clap_output_events_t* out, uint32_t time) noexcept;

  std::unique_ptr<weftline_bridge::Engine> engine_;
  Link link_;
  const ParamIds& ids_;
  ParamTable table_;
  weftline_bridge::MpeInput mpe_;  // MIDI in the MPE dialect, per-channel state
  bool asleep_ = false;
};

}  // namespace weftline_clap
