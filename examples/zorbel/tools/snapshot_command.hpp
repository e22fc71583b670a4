// polyzorbel snapshot: the editor rendered headless into a PNG file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace polyzorbel {

struct SnapshotOptions {
  float scale = 1.0f;
  std::string page = "chorus";
  std::optional<std::string> preset;
  std::vector<std::string> params;  // NAME_OR_ID=VALUE
  std::optional<std::string> hover;  // a control's svg id
  std::optional<std::string> open;    // a panel to show open: "browser" or "matrix"
  std::string search;                 // the browser's search text
  std::string output;
};

// Writes the PNG and prints a line naming it; throws std::runtime_error with a user-facing text.
int cmd_snapshot(const SnapshotOptions& options);

}  // namespace polyzorbel
