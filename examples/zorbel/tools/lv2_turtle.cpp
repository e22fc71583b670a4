// Writes the LV2 bundle's Turtle for PolyZorbel from its tables (run by the build):
//   zorbel_lv2_turtle <bundle folder> <binary file name>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "weftline_lv2/turtle.hpp"
#include "zorbel/plugin.hpp"

namespace {

bool write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so the check below also catches a write that fails only then, such
  // as on a full disk, as well as a failed open.
  out.close();
  if (!out) {
    std::fprintf(stderr, "zorbel_lv2_turtle: could not write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zorbel_lv2_turtle <bundle folder> <binary file name>\n");
    return 2;
  }
  const std::filesystem::path bundle = argv[1];
  std::error_code error;
  // The error_code overload does not throw; if the folder can't be made, the first write fails to
  // open its file and reports it.
  std::filesystem::create_directories(bundle, error);
  const auto& product = zorbel::PLUGIN;
  // The chain stops at the first failed write, leaving earlier files in place.
  const bool written =
      write(bundle / "manifest.ttl", weftline_lv2::manifest_turtle(product, argv[2])) &&
      write(bundle / weftline_lv2::PLUGIN_TURTLE, weftline_lv2::plugin_turtle(product, argv[2])) &&
      write(bundle / weftline_lv2::PRESETS_TURTLE, weftline_lv2::presets_turtle(product));
  return written ? 0 : 1;
}
