// Bounded reading of preset and library files named from outside.
#include "weftline_host_native/preset_file.hpp"

#include <utility>

#include "file_ops.hpp"
#include "weftline_model/message.hpp"

namespace weftline_host_native {

using weftline_model::Error;

weftline_model::Result<std::string> read_preset_file(const std::filesystem::path& file,
                                               std::size_t max_bytes) {
  using Kind = weftline_presets::TextFileFailure::Kind;
  // The result is a variant: either the text, which is moved out to the caller, or a failure to be
  // put into words below.
  auto read = weftline_presets::read_text_file(file, max_bytes);
  if (auto* text = std::get_if<std::string>(&read)) return std::move(*text);
  // Each message starts with the path, as in "/tmp/a.scl: not UTF-8 text".
  const auto failed = [&](std::string_view why) {
    return Error{weftline_model::fill("{}: {}", file.string(), why)};
  };
  const weftline_presets::TextFileFailure failure =
      std::get<weftline_presets::TextFileFailure>(read);
  switch (failure.kind) {
    case Kind::System:
      return failed(detail::describe({failure.code, std::generic_category()}));
    case Kind::Directory:
    case Kind::NotRegular:
      return failed("not a regular file");
    case Kind::TooLarge:
      return failed(weftline_model::fill("larger than {} bytes", max_bytes));
    case Kind::NotUtf8:
      // The last kind leaves the switch so that the function ends in a return. A kind added later
      // without its own case would also be reported as not UTF-8.
      break;
  }
  return failed("not UTF-8 text");
}

}  // namespace weftline_host_native
