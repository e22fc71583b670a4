// Filling message templates.
#include "weftline_model/message.hpp"

namespace weftline_model {

std::string fill_args(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  auto arg = args.begin();
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    const std::size_t hole = pattern.find("{}", pos);
    // Spare holes stay in the text as written, and spare arguments are dropped.
    if (hole == std::string_view::npos || arg == args.end()) break;
    out.append(pattern, pos, hole - pos);
    out.append(*arg++);
    // The search goes on in the pattern only, so braces inside an inserted argument are never
    // filled.
    pos = hole + 2;
  }
  out.append(pattern.substr(pos));
  return out;
}

}  // namespace weftline_model
