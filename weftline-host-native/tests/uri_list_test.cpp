// Dropped file lists: local paths out of "text/uri-list".
#include "weftline_host_native/uri_list.hpp"

#include <gtest/gtest.h>

namespace {

// An empty host and localhost both count as local; the comment line, the other host and the https
// entry vanish. %20 becomes a space, while the malformed %zz and %4 stay as written.
TEST(UriList, LocalFilesOnlyWithEscapesDecoded) {
  const std::string list =
      "# from a file manager\r\n"
      "file:///home/ann/Pad.PRESET\r\n"
      "file://localhost/tmp/My%20Bank.presetbank\r\n"
      "file://other-host/tmp/far.preset\r\n"
      "https://example.org/x.preset\r\n"
      "file:///odd/%zz%4\n";
  EXPECT_EQ(
      weftline_host_native::paths_of_uri_list(list),
      (std::vector<std::string>{"/home/ann/Pad.PRESET", "/tmp/My Bank.presetbank", "/odd/%zz%4"}));
  EXPECT_TRUE(weftline_host_native::paths_of_uri_list("").empty());
}

}  // namespace
