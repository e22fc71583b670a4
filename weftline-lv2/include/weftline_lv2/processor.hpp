// The audio-thread part of an LV2 instance: turns run calls into engine calls.
#pragma once

#include <lv2/atom/atom.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "weftline_bridge/engine.hpp"
#include "weftline_bridge/mpe.hpp"
#include "weftline_lv2/host.hpp"
#include "weftline_lv2/ports.hpp"
#include "weftline_shell/link.hpp"

namespace weftline_lv2 {

class Processor {
 public:
  // Seeds the engine with every row's starting value and the key tuning from the link, then
  // resets it. Main thread.
  Processor(std::unique_ptr<weftline_bridge::Engine> engine, weftline_shell::Link link,
            weftline_shell::ParamTable table, std::vector<ControlPort> ports, const Urids& urids);
  Processor(const Processor&) = delete;
  Processor& operator=(const Processor&) = delete;

  // audio thread (connect_port may come from either thread, never during run)
  void connect(uint32_t port, void* data) noexcept;
  // audio thread. Control ports are read at the start of the block; a port that moved since the
  // last block sets its row at frame 0. MIDI and tempo events apply at their frames, the block
  // split into one engine call per distinct event time. A block without events or moved ports while
  // the engine is silent is not rendered: its outputs are silence and the engine's time stands
  // still.
  void run(uint32_t frames) noexcept;
  // Clears the engine's voices and tails (LV2 activate).
  void reset() noexcept {
    engine_->reset();
    mpe_.reset();
  }

  weftline_bridge::Engine& engine() noexcept { return *engine_; }

 private:
  // Returns how many rows moved.
  uint32_t read_control_ports() noexcept;
  void apply_event(const void* event_body, uint32_t type, uint32_t size) noexcept;

  std::unique_ptr<weftline_bridge::Engine> engine_;
  weftline_shell::Link link_;
  weftline_bridge::MpeInput mpe_;  // MIDI in the MPE dialect, per-channel state
  weftline_shell::ParamTable table_;
  std::vector<ControlPort> ports_;
  Urids urids_;
  // ---- host buffers ----
  const LV2_Atom_Sequence* events_ = nullptr;
  std::array<float*, 2> outputs_{};
  std::vector<const float*> controls_;  // one per entry of ports_
  // ---- what the ports said at the last block, bit for bit ----
  std::vector<float> seen_;
  double tempo_bpm_;
};

}  // namespace weftline_lv2
