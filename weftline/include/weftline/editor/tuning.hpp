// The editor's record of a tuning other than the product's equal temperament: the files it was
// read from, kept whole with the state so a project restores without them, and the key pitches
// they give, which travel to the engine over the link.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "weftline/editor/presets.hpp"  // UiPairs, Result
#include "weftline_bridge/engine_link.hpp"
#include "weftline_bridge/key_tuning.hpp"

namespace weftline {

// The longest tuning file kept with the state: the limit of a state pair's text.
inline constexpr std::size_t MAX_TUNING_TEXT = 65535;

struct TuningFiles {
  std::string scale_name;  // the file's name, for messages and the editor
  std::string scale_text;
  std::string map_name;  // name and text empty: the scale's default keyboard mapping
  std::string map_text;
  bool operator==(const TuningFiles&) const = default;
};

struct Tuning {
  TuningFiles files;
  std::string description;  // what the editor calls it
  weftline_bridge::KeyTuning keys;
};

// The product's reader of tuning files: the tuning, or what is wrong with them, one line each.
using TuningReader = std::function<Result<Tuning>(TuningFiles files)>;

// A tuning file's text as the state keeps it (bytes that are not UTF-8 replaced), or why it
// cannot be had: not a regular file, unreadable, or larger than MAX_TUNING_TEXT.
Result<std::string> read_tuning_file(const std::string& path);

// The files as pairs of the editor's part of the plug-in state, and back: none when the pairs
// hold no tuning pair at all.
void append_tuning_pairs(const TuningFiles& files, UiPairs& pairs);
std::optional<TuningFiles> tuning_files(std::span<const std::pair<std::string, std::string>> pairs);

class TuningSession {
 public:
  void set_reader(TuningReader reader) { reader_ = std::move(reader); }
  // Without a reader every tuning is refused, and a state's tuning pairs are passed over.
  bool can_read() const noexcept { return static_cast<bool>(reader_); }
  // Reads files into a tuning without playing it; files too large to keep with the state are
  // refused.
  Result<Tuning> read(TuningFiles files) const;
  // Plays `tuning` (none: the product's equal temperament) and hands it to the engine.
  void play(std::optional<Tuning> tuning, weftline_bridge::EditorEnd& link);
  const std::optional<Tuning>& current() const noexcept { return current_; }

 private:
  TuningReader reader_;
  std::optional<Tuning> current_;
};

}  // namespace weftline
