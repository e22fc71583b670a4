// Tunings read through the product's reader, kept as state pairs and handed to the engine.
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "weftline/editor/tuning.hpp"
#include "weftline_core/utf8.hpp"
#include "weftline_model/message.hpp"

namespace weftline {
namespace {

constexpr std::string_view SCALE_NAME = "tuning.scale-file";
constexpr std::string_view SCALE_TEXT = "tuning.scale";
constexpr std::string_view MAP_NAME = "tuning.map-file";
constexpr std::string_view MAP_TEXT = "tuning.map";

}  // namespace

// Reads a whole tuning file as text. A path that is no regular file, a failed read, a text over
// the limit and whatever valid_utf8 rejects come back as errors; the error_code keeps the file
// check from throwing.
Result<std::string> read_tuning_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return weftline_model::error(weftline_model::fill("{}: not a file that can be read", path));
  }
  std::ifstream in(path, std::ios::binary);
  // One byte more than allowed is asked for, so a file that is too large shows itself without
  // being read in full.
  std::string text(MAX_TUNING_TEXT + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets both the fail and end-of-file flags, which is the normal
  // case; only a failure without end of file is an error.
  if (in.bad() || (!in && !in.eof())) {
    return weftline_model::error(weftline_model::fill("{}: cannot be read", path));
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > MAX_TUNING_TEXT) {
    return weftline_model::error(weftline_model::fill(
        "{}: larger than {} bytes, too large to keep with the project", path, MAX_TUNING_TEXT));
  }
  return weftline_core::valid_utf8(text);
}

void append_tuning_pairs(const TuningFiles& files, UiPairs& pairs) {
  pairs.emplace_back(SCALE_NAME, files.scale_name);
  pairs.emplace_back(SCALE_TEXT, files.scale_text);
  // The map is optional: its pairs are left out when both fields are empty, and tuning_files()
  // then leaves them at their defaults.
  if (files.map_name.empty() && files.map_text.empty()) return;
  pairs.emplace_back(MAP_NAME, files.map_name);
  pairs.emplace_back(MAP_TEXT, files.map_text);
}

// Gives nothing when none of the four keys occurs, so a state without a tuning differs from one
// with empty texts. Other keys are skipped, and for a repeated key the last value counts.
std::optional<TuningFiles> tuning_files(
    std::span<const std::pair<std::string, std::string>> pairs) {
  std::optional<TuningFiles> files;
  const std::array<std::pair<std::string_view, std::string TuningFiles::*>, 4> fields{{
      {SCALE_NAME, &TuningFiles::scale_name},
      {SCALE_TEXT, &TuningFiles::scale_text},
      {MAP_NAME, &TuningFiles::map_name},
      {MAP_TEXT, &TuningFiles::map_text},
  }};
  for (const auto& [key, value] : pairs) {
    for (const auto& [name, field] : fields) {
      if (key != name) continue;
      if (!files) files.emplace();
      (*files).*field = value;
    }
  }
  return files;
}

Result<Tuning> TuningSession::read(TuningFiles files) const {
  if (!reader_) return weftline_model::error("this product plays no other tunings");
  for (const auto& [name, text] : {std::pair{&files.scale_name, &files.scale_text},
                                   std::pair{&files.map_name, &files.map_text}}) {
    // Checked here as well as in read_tuning_file(), because these texts need not have come from
    // that function.
    if (text->size() > MAX_TUNING_TEXT) {
      return weftline_model::error(weftline_model::fill(
          "{}: larger than {} bytes, too large to keep with the project", *name, MAX_TUNING_TEXT));
    }
  }
  return reader_(std::move(files));
}

void TuningSession::play(std::optional<Tuning> tuning, weftline_bridge::EditorEnd& link) {
  current_ = std::move(tuning);
  // The pointer leads into current_, so the tuning must be stored first. Null is sent when there
  // is none.
  link.send_tuning(current_ ? &current_->keys : nullptr);
}

}  // namespace weftline
