// What the audio-thread shell asks of a product's engine.
#pragma once

#include <cstdint>
#include <span>

#include "weftline_bridge/expression.hpp"
#include "weftline_bridge/key_tuning.hpp"
#include "weftline_bridge/note.hpp"

namespace weftline_bridge {

// Receives one meter reading per slot; slots 0..3 reach the telemetry, higher ones are dropped.
class MeterSink {
 public:
  virtual void report(unsigned slot, float first, float second) noexcept = 0;

 protected:
  ~MeterSink() = default;
};

using Channels = std::span<const std::span<float>>;

// Implemented by products. Every call comes from one thread at a time: the audio thread, or the
// main thread inside activate while no audio runs. No operation may allocate, lock or throw.
class Engine {
 public:
  virtual ~Engine() = default;

  // audio thread
  virtual void note(const NoteEvent& event) noexcept = 0;
  // audio thread; value already clamped to the row's range, row below the row count
  virtual void set_param(uint32_t row, float value) noexcept = 0;
  // audio thread; value finite. Engines without per-note control ignore it.
  virtual void expression(const NoteExpression&) noexcept {}
  // audio thread; amount finite, row one the product marks modulatable
  virtual void param_mod(const ParamMod&) noexcept {}
  // audio thread; moves the notes that ended since the last call into `out` (as many as fit,
  // oldest first) and returns how many
  virtual uint32_t take_note_ends(std::span<NoteEnd> out) noexcept {
    (void)out;
    return 0;
  }
  // audio thread; 0, 1 or 2 channels of equal length, each overwritten
  virtual void process(Channels channels) noexcept = 0;
  // audio thread; silences voices and effect memories, keeps parameters
  virtual void reset() noexcept = 0;
  // audio thread; once per process call after rendering
  virtual void meters(MeterSink& sink) noexcept = 0;
  // audio thread; host tempo, or 120 when the host gives none
  virtual void set_tempo(double bpm) noexcept = 0;
  // audio thread, or the main thread inside activate; the pitch of every key from now on (held
  // notes follow), copied; null: the engine's own equal temperament. Products that play only
  // their own tuning ignore it.
  virtual void set_tuning(const KeyTuning* tuning) noexcept { (void)tuning; }
  // audio thread; whether the output is silence and stays so until the next note, parameter or
  // reset. The shell then leaves process calls out (the engine's time stands still meanwhile),
  // so a block it leaves out and one it renders must give the same output afterwards.
  virtual bool silent() const noexcept { return false; }
  // audio thread, or the main thread inside activate; how many frames the output may go on
  // sounding after the last note ends, for the current settings
  virtual uint32_t tail_frames() const noexcept { return 0; }
};

}  // namespace weftline_bridge
