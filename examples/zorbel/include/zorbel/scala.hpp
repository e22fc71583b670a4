// Scala tunings: scales (.scl) and keyboard mappings (.kbm) read from their text, and the pitch of
// every MIDI key they give together.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weftline_model/result.hpp"

namespace zorbel::scala {

// Larger files are not tunings; a scale of more notes than keys cannot be played either.
inline constexpr std::size_t MAX_FILE_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t MAX_NOTES = 1024;
// Notes further than this from the 1/1 are refused: the pitches they lead to are out of hearing.
inline constexpr double MAX_CENTS = 48000.0;
inline constexpr int KEY_COUNT = 128;
// Bounds of a keyboard mapping's sizes and degrees, and of its reference frequency.
inline constexpr int MAX_DEGREE = 65535;
inline constexpr double MAX_HZ = 1.0e6;

struct Scale {
  std::string description;
  // Degrees 1 to n in cents above the 1/1 (degree 0); the last one is the period the scale repeats
  // at, usually the octave.
  std::vector<double> cents;
};

struct KeyboardMap {
  int size = 0;  // keys in one repeat of `mapping`; 0: every key is the next scale degree
  int first_key = 0;
  int last_key = KEY_COUNT - 1;
  int middle_key = 60;  // plays the 1/1 (mapping[0])
  int reference_key = 60;
  double reference_hz = 261.6255653005986;  // middle C of equal temperament at A = 440 Hz
  int octave_degree = 0;                    // scale degrees one repeat moves by; 0: the scale's size
  // The scale degree of each key of a repeat; none: the key is silent. Missing entries at the
  // end are silent too.
  std::vector<std::optional<int>> mapping;
};

// Reads a scale, or says what is wrong with every malformed line as "{file}:{line}: {reason}",
// one a line. Comment lines start with "!"; after the description and the note count, each note
// is cents (with a ".") or a ratio ("3/2", "2"); text after a note is ignored.
weftline_model::Result<Scale> parse_scale(std::string_view text, std::string_view file);
// The same for a keyboard mapping: size, first and last key, middle key, reference key and its
// frequency, the formal octave's degree, then one entry a line (a degree or "x").
weftline_model::Result<KeyboardMap> parse_keyboard_map(std::string_view text,
                                                       std::string_view file);

// The frequency of every key in Hz: keys outside the map's range keep equal temperament at
// A = 440 Hz; keys the map leaves silent have none. An error when the reference key is silent.
using KeyFrequencies = std::array<std::optional<double>, KEY_COUNT>;
weftline_model::Result<KeyFrequencies> key_frequencies(const Scale& scale, const KeyboardMap& map);

}  // namespace zorbel::scala
