// A host's preset indexer: asks a plug-in library's preset providers where their presets are and
// collects everything they report about each one, crawling file locations as a DAW's browser does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "weftline_clap/abi.hpp"
#include "weftline_host/plugin.hpp"
#include "weftline_model/result.hpp"

namespace weftline_host {

struct DeclaredFileType {
  std::string name;
  std::string description;
  std::string extension;  // without the dot; empty: any
};

struct DeclaredLocation {
  uint32_t flags = 0;
  std::string name;
  uint32_t kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE;
  std::optional<std::string> location;  // a path; none for the plug-in itself
};

// One preset as the provider described it.
struct IndexedPreset {
  uint32_t location_kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE;
  std::optional<std::string> file;  // the file asked about; none inside the plug-in
  std::string name;
  std::optional<std::string> load_key;
  std::vector<std::string> plugin_ids;  // "abi:id"
  std::optional<uint32_t> flags;
  std::vector<std::string> creators;
  std::optional<std::string> description;
  clap_timestamp created = CLAP_TIMESTAMP_UNKNOWN;
  clap_timestamp modified = CLAP_TIMESTAMP_UNKNOWN;
  std::vector<std::string> features;
};

struct IndexError {
  std::optional<std::string> file;  // none: the plug-in location
  int32_t os_error = 0;
  std::string message;
};

struct PresetIndex {
  std::vector<DeclaredFileType> file_types;
  std::vector<DeclaredLocation> locations;
  std::vector<IndexedPreset> presets;
  std::vector<IndexError> errors;
  std::vector<std::string> failed_files;  // get_metadata answered false
};

// Indexes every provider of the library's preset discovery factory (or its draft id). A file
// location that is a directory is crawled for files with a declared extension, in name order;
// links are followed only to files inside that directory, never to directories. The message
// says why there is no index at all.
weftline_model::Result<PresetIndex> index_presets(const Library& library);

}  // namespace weftline_host
