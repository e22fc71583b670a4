// polyzorbel index: what a host's preset indexer receives from the plug-in.
#pragma once

#include <string>

namespace polyzorbel {

// Prints the file types, the locations and every preset with its metadata; errors reported for
// single files are printed too and do not fail the command.
int cmd_index(const std::string& plugin_path);

}  // namespace polyzorbel
