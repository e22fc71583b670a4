// The "text/uri-list" of a file drop as local paths.
#include "weftline_host_native/uri_list.hpp"

#include <optional>

namespace weftline_host_native {
namespace {

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

std::optional<std::string> path_of(std::string_view uri) {
  constexpr std::string_view SCHEME = "file://";
  if (uri.substr(0, SCHEME.size()) != SCHEME) return std::nullopt;
  uri.remove_prefix(SCHEME.size());
  const std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;  // not on this machine
  uri.remove_prefix(slash);
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // Both digits must lie inside the string. An incomplete or non-hex escape, such as the end of
    // "100%", is copied literally. "%C3" gives 12 * 16 + 3 = 195, a single byte, so multi-byte
    // characters are rebuilt byte by byte.
    if (uri[i] == '%' && i + 2 < uri.size()) {
      const auto hi = hex_digit(uri[i + 1]);
      const auto lo = hex_digit(uri[i + 2]);
      if (hi && lo) {
        path.push_back(static_cast<char>(*hi * 16 + *lo));
        i += 2;
        continue;
      }
    }
    path.push_back(uri[i]);
  }
  return path;
}

}  // namespace

std::vector<std::string> paths_of_uri_list(std::string_view list) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    // Without a newline, end is npos and substr takes the whole rest; the next statement then
    // empties the list, which ends the loop.
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = path_of(line)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace weftline_host_native
