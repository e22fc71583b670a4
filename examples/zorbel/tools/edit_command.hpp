// polyzorbel edit: the editor in a window of its own, without audio.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace polyzorbel {

struct EditOptions {
  std::string plugin_path;
  std::optional<std::vector<float>> preset;  // one value per row, applied before the window opens
  double scale = 1.0;
};

// Opens the editor in a top-level window, prints every parameter change the host receives and
// returns when the window is closed. The exit status.
int cmd_edit(const EditOptions& options);

}  // namespace polyzorbel
