// The state file of `polyzorbel play`: its place under the XDG state folder, reading and writing.
#include "state_file.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace polyzorbel {
namespace {

using weftline_model::Error;

constexpr const char* FOLDER = "poly-zorbel";
constexpr const char* FILE_NAME = "standalone.state";

Error os_error(const std::string& what, const fs::path& file, const std::error_code& ec) {
  return Error{what + " " + file.string() + ": " + ec.message()};
}

}  // namespace

std::optional<fs::path> standalone_state_path() {
  // Only absolute folders count: a relative one would move with the working directory.
  const auto absolute = [](const char* value) -> std::optional<fs::path> {
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
  };
  if (const auto state = absolute(std::getenv("XDG_STATE_HOME"))) {
    return *state / FOLDER / FILE_NAME;
  }
  if (const auto home = absolute(std::getenv("HOME"))) {
    return *home / ".local/state" / FOLDER / FILE_NAME;
  }
  return std::nullopt;
}

weftline_model::Result<std::optional<std::vector<uint8_t>>> read_state(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    if (ec) return os_error("cannot look for", file, ec);
    return std::optional<std::vector<uint8_t>>{};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{"cannot read " + file.string()};
  // One byte more than a chunk may have: a longer file fails to load as a state, as it should.
  std::vector<uint8_t> bytes(MAX_STATE_BYTES + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return Error{"cannot read " + file.string()};
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return std::optional<std::vector<uint8_t>>(std::move(bytes));
}

weftline_model::Status write_state(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return os_error("cannot make the folder of", file, ec);
  fs::path temporary = file;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return Error{"cannot write " + temporary.string()};
  }
  fs::rename(temporary, file, ec);
  if (ec) return os_error("cannot replace", file, ec);
  return {};
}

weftline_model::Result<fs::path> set_aside(const fs::path& file) {
  fs::path bad = file;
  bad += ".bad";
  std::error_code ec;
  fs::rename(file, bad, ec);
  if (ec) return os_error("cannot move aside", file, ec);
  return bad;
}

}  // namespace polyzorbel
