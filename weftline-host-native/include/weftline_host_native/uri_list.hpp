// The "text/uri-list" of a file drop as local paths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace weftline_host_native {

// The paths of the list's local "file:" URIs, percent escapes decoded; comments, other schemes and
// remote hosts are left out.
std::vector<std::string> paths_of_uri_list(std::string_view list);

}  // namespace weftline_host_native
