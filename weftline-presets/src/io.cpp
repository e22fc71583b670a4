// The file service's defaults, import file names and reading an import file.
#include "weftline_presets/io.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include "weftline_presets/text_file.hpp"
#include "weftline_model/message.hpp"
#include "weftline_model/unicode.hpp"

namespace weftline_presets {
namespace {

// The generic category reads the code as an errno value, so the same helper serves codes reported
// by the reader and the EISDIR and EILSEQ constants chosen below.
std::string system_text(int code) {
  return std::error_code(code, std::generic_category()).message();
}

}  // namespace

bool PresetIo::import_dropped(std::span<const uint32_t>) { return false; }

Status PresetIo::share(std::string_view) {
  return weftline_model::error(std::string(SHARE_UNAVAILABLE));
}

bool is_import_file(std::string_view name) {
  const std::string lower = weftline_model::to_lower(name);
  // Both endings need their own test, because "Pads.presetbank" does not end in ".preset". The dot
  // is part of each test, so a bare "preset" is refused.
  return lower.ends_with(".preset") || lower.ends_with(".presetbank");
}

Result<std::string> read_import_file(const std::string& path) {
  auto read = read_text_file(path, MAX_LIBRARY_BYTES);
  if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
  const TextFileFailure failure = std::get<TextFileFailure>(read);
  switch (failure.kind) {
    case TextFileFailure::Kind::System:
      return weftline_model::error(system_text(failure.code));
    case TextFileFailure::Kind::Directory:
      return weftline_model::error(system_text(EISDIR));
    case TextFileFailure::Kind::NotRegular:
      return weftline_model::error("not a regular file");
    case TextFileFailure::Kind::TooLarge:
      // The shift by 20 turns bytes back into the unit shown: 64 << 20 bytes gives "64 MB", so the
      // text follows the constant.
      return weftline_model::error(
          weftline_model::fill("the file is larger than {} MB", MAX_LIBRARY_BYTES >> 20));
    // Leaves the switch for the final return, which words it as an illegal byte sequence and also
    // gives the function a result on every path.
    case TextFileFailure::Kind::NotUtf8:
      break;
  }
  return weftline_model::error(system_text(EILSEQ));
}

std::string import_failed(std::string_view reason) {
  return weftline_model::fill("Couldn't import: {}", reason);
}

std::string export_failed(std::string_view reason) {
  return weftline_model::fill("Couldn't export: {}", reason);
}

}  // namespace weftline_presets
