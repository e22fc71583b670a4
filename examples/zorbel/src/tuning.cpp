// Scala scales and keyboard mappings turned into the key pitches the engine plays.
#include "zorbel/tuning.hpp"

#include <cmath>
#include <limits>

#include "weftline_model/message.hpp"
#include "zorbel/scala.hpp"

namespace zorbel {

// Parses the scale and the optional keyboard map, computes a frequency per key and converts it to
// a fractional MIDI note. Any failure returns an error text instead of a tuning.
weftline::Result<weftline::Tuning> read_tuning(weftline::TuningFiles files) {
  const auto scale = scala::parse_scale(files.scale_text, files.scale_name);
  const bool has_map = !files.map_name.empty() || !files.map_text.empty();
  // Without a map a default KeyboardMap stands in, so the steps below need no special case.
  const auto map = has_map ? scala::parse_keyboard_map(files.map_text, files.map_name)
                           : weftline::Result<scala::KeyboardMap>(scala::KeyboardMap{});
  if (!scale || !map) {
    // Both files are parsed before this point, so two bad files give two lines in one message.
    std::string problems = scale ? std::string() : scale.error();
    if (!map) problems += (problems.empty() ? "" : "\n") + map.error();
    return weftline_model::error(std::move(problems));
  }
  const auto hz = scala::key_frequencies(*scale, *map);
  if (!hz) {
    return weftline_model::error(
        weftline_model::fill("{}: {}", has_map ? files.map_name : files.scale_name, hz.error()));
  }
  weftline::Tuning tuning;
  for (int key = 0; key < scala::KEY_COUNT; ++key) {
    const auto& f = (*hz)[key];
    // 440 Hz gives 69 and 880 Hz gives 81. A key without a frequency becomes NaN.
    tuning.keys.note[key] =
        f ? 69.0 + 12.0 * std::log2(*f / 440.0) : std::numeric_limits<double>::quiet_NaN();
  }
  // A view into scale, trimmed without copying; the text is copied when it is stored.
  std::string_view description = scale->description;
  const auto first = description.find_first_not_of(" \t");
  description = first == std::string_view::npos ? std::string_view{} : description.substr(first);
  while (!description.empty() && (description.back() == ' ' || description.back() == '\t')) {
    description.remove_suffix(1);
  }
  tuning.description = description.empty() ? files.scale_name : std::string(description);
  if (has_map) tuning.description += " / " + files.map_name;
  // Moved last, because the names are still read above.
  tuning.files = std::move(files);
  return tuning;
}

}  // namespace zorbel
