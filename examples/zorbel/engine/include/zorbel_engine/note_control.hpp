// Per-note control of the voices: which note each voice plays, that note's expressions, the
// host's per-voice and global parameter modulation, and the notes whose voices have all ended.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "weftline_bridge/expression.hpp"
#include "zorbel_engine/allocation.hpp"
#include "zorbel_engine/panel.hpp"

namespace zorbel_engine {

// Brightness moves the low-pass cutoff this many octaves either way of its centre (0.5): from
// muffled to open without leaving the filter's musical range.
inline constexpr double BRIGHTNESS_OCTAVES = 3.0;
// Tuning beyond the expression's own range is clamped to it.
inline constexpr double MAX_TUNING_ST = 120.0;
inline constexpr double MAX_VOLUME = 4.0;

// The expressions of the note a voice plays, in the units the voice adds them in.
struct VoiceExpression {
  double tuning_st = 0.0;        // added to Pitch
  double pan = 0.0;              // added to Pan, -1..1
  double brightness_oct = 0.0;   // added to Low Pass, octaves of travel
  double volume = 1.0;           // gain on the voice's output
  double expression = 0.0;       // the voice's own Mod Wheel, 0..1
  bool moved = false;            // tuning, pan or brightness left its default
  bool loud = false;             // volume left 1
  bool expressive = false;       // expression was set
};

class NoteControl {
 public:
  using VoiceMask = Allocation::VoiceMask;
  static constexpr int MAX_PENDING_ENDS = 128;

  // Every voice free, nothing modulated, no end waiting.
  void reset() noexcept;

  // The voices of the notes `to` addresses (only voices that play a note).
  VoiceMask matching(const weftline_bridge::NoteAddress& to) const noexcept;
  // The voices a new note on `channel` may retrigger as the same note: free ones and those of
  // the same channel, unless both notes carry ids and they differ.
  VoiceMask same_note(int16_t channel, int32_t note_id) const noexcept;

  // The voices in `m` now play a new note: notes they leave behind end when no other voice
  // plays them, and each voice's expressions and modulation start afresh.
  void start(const Members& m, int32_t note_id, int16_t channel, int16_t key) noexcept;
  // Voices the allocation has freed, and released or stolen ones fallen idle, end their notes.
  void retire_silent(const Allocation& alloc, const VoiceTable& t) noexcept;
  // Every voice fell silent at once (reset).
  void retire_all() noexcept;

  // An expression for the voices in `voices`, value finite.
  void express(VoiceMask voices, weftline_bridge::Expression kind, double value) noexcept;
  // A modulation amount for VOICE_MOD_ROWS[index]: every voice without its own, or own ones.
  void modulate_all(int index, double amount) noexcept;
  void modulate(VoiceMask voices, int index, double amount) noexcept;

  // Whether voice v hears any modulation.
  bool modulated(int v) const noexcept { return (own_mask_[v] | global_mask_) != 0; }
  // The panel as voice v hears it: `panel` with its modulation added, clamped to each row.
  void modulated_panel(int v, PanelParams& panel) const noexcept;

  const VoiceExpression& expression(int v) const noexcept { return expr_[v]; }
  // Whether some voice's volume left 1 since its note began.
  bool any_loud() const noexcept { return loud_mask_ != 0; }

  // Moves ended notes into `out`, oldest first.
  uint32_t take_ends(std::span<weftline_bridge::NoteEnd> out) noexcept;

  // state
  bool playing(int v) const noexcept { return tag_[v].serial != 0; }

 private:
  struct Tag {
    uint64_t serial = 0;  // 0: no note
    int32_t note_id = weftline_bridge::NO_NOTE_ID;
    int16_t channel = -1;
    int16_t key = -1;
  };
  void retire(int v) noexcept;

  std::array<Tag, VOICES> tag_{};
  uint64_t serial_ = 0;
  std::array<VoiceExpression, VOICES> expr_{};
  VoiceMask loud_mask_ = 0;

  // modulation, offsets in each row's units
  std::array<std::array<double, VOICE_MOD_COUNT>, VOICES> own_{};
  std::array<uint16_t, VOICES> own_mask_{};
  std::array<double, VOICE_MOD_COUNT> global_{};
  uint16_t global_mask_ = 0;

  // ended notes, a ring
  std::array<weftline_bridge::NoteEnd, MAX_PENDING_ENDS> ends_{};
  uint32_t end_first_ = 0;
  uint32_t end_count_ = 0;
};
static_assert(VOICE_MOD_COUNT <= 16, "modulation masks are 16 bits");

}  // namespace zorbel_engine
