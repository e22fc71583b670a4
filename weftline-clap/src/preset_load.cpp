// "clap.preset-load": a host's sound browser loads a preset the way the editor's own browser does:
// one undoable change through the editor state, the preset's name and place recorded, and every
// value passed on to the host. Paths from the host are only ever read.
#include <filesystem>

#include "weftline_clap/instance.hpp"
#include "weftline_clap/preset_discovery.hpp"
#include "weftline_host_native/preset_file.hpp"
#include "weftline_host_native/presets.hpp"
#include "weftline_model/message.hpp"
#include "weftline_presets/library.hpp"

namespace weftline_clap {
namespace {

namespace fs = std::filesystem;
using weftline::EditorState;
using weftline_model::Status;
using weftline_model::Preset;
using weftline_presets::Place;

Status failed(std::string message) { return weftline_model::error(std::move(message)); }

// A stored preset (factory or user) as the browser loads it: the store's name wins over the
// text's own, and the session remembers where it came from.
Status load_stored(EditorState& state, std::string_view text, std::string name, Place place) {
  weftline_model::Result<Preset> parsed = Preset::parse(text);
  if (!parsed) return failed(weftline_model::fill("\u201c{}\u201d: {}", name, parsed.error()));
  parsed->name = std::move(name);
  state.load_preset(*parsed);
  state.session().place = std::move(place);
  return Status::success();
}

// "category/name" of a factory preset.
Status load_factory(EditorState& state, std::string_view key) {
  if (const auto& setup = state.session().presets) {
    for (const auto& f : setup->factory) {
      if (key == weftline_model::fill("{}/{}", f.category, f.name)) {
        return load_stored(state, f.text, std::string(f.name),
                           Place::factory(std::string(f.category)));
      }
    }
  }
  return failed(weftline_model::fill("no factory preset \u201c{}\u201d", key));
}

// The user folder a preset file lies in, when it is one of the store's own files: the top level
// (an empty folder) or one folder below it.
std::optional<std::optional<std::string>> user_folder(const WeftlinePlugin& product,
                                                      const fs::path& file) {
  if (product.preset_store) return std::nullopt;
  const auto store = weftline_host_native::DirStore::default_for(product.info->name);
  if (!store) return std::nullopt;
  std::error_code ec;
  const fs::path root = fs::canonical(store->root(), ec);
  if (ec) return std::nullopt;
  const fs::path dir = fs::canonical(file, ec).parent_path();
  if (ec) return std::nullopt;
  if (dir == root) return std::optional<std::string>{};
  if (dir.parent_path() == root) return std::optional<std::string>{dir.filename().string()};
  return std::nullopt;
}

Status load_file(const WeftlinePlugin& product, EditorState& state, const fs::path& file) {
  const auto text =
      weftline_host_native::read_preset_file(file, weftline_presets::MAX_PRESET_BYTES);
  if (!text) return failed(text.error());
  if (const auto folder = user_folder(product, file); folder && file.extension() == ".preset") {
    return load_stored(state, *text, file.stem().string(), Place::user(*folder));
  }
  // Any other file is a preset from outside, loaded as an imported one.
  const auto name = state.import_preset_text(*text);
  if (!name) return failed(weftline_model::fill("{}: {}", file.string(), name.error()));
  return Status::success();
}

// A preset inside a library file, by its section's path ("name" or "folder/name").
Status load_from_library(EditorState& state, const fs::path& file, std::string_view key) {
  const auto text =
      weftline_host_native::read_preset_file(file, weftline_presets::MAX_LIBRARY_BYTES);
  if (!text) return failed(text.error());
  const auto library = weftline_presets::parse_library(*text);
  if (!library) return failed(weftline_model::fill("{}: {}", file.string(), library.error()));
  if (const auto& app = state.session().app_version) {
    if (Status accepted = app->accepts(library->product, library->version); !accepted) {
      return failed(weftline_model::fill("{}: {}", file.string(), accepted.error()));
    }
  }
  for (const auto& entry : library->presets) {
    if (entry.path.shown() != key) continue;
    const auto name = state.import_preset_text(entry.text);
    if (!name) return failed(weftline_model::fill("\u201c{}\u201d: {}", key, name.error()));
    return Status::success();
  }
  return failed(weftline_model::fill("no preset \u201c{}\u201d in {}", key, file.string()));
}

Status load(Instance& self, EditorState& state, uint32_t kind, const char* location,
            const char* key) {
  if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
    if (!key) return failed("a preset of the plug-in needs a load key");
    return load_factory(state, key);
  }
  if (kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE) return failed("unknown location kind");
  if (!location) return failed("a file location needs a path");
  const fs::path file(location);
  std::string extension = file.extension().string();
  for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (extension == std::string(".") + LIBRARY_FILE_EXTENSION) {
    if (!key) return failed("a preset inside a library needs a load key");
    return load_from_library(state, file, key);
  }
  return load_file(self.product(), state, file);
}

const clap_host_preset_load_t* host_preset_load(const clap_host_t* host) {
  if (const auto* ext = host_extension<clap_host_preset_load_t>(host, CLAP_EXT_PRESET_LOAD))
    return ext;
  return host_extension<clap_host_preset_load_t>(host, CLAP_EXT_PRESET_LOAD_COMPAT);
}

bool from_location(const clap_plugin_t* plugin, uint32_t kind, const char* location,
                   const char* key) {
  return guarded(plugin, false, [&](Instance& self) {
    if (!self.initialised()) {
      self.report(CLAP_LOG_HOST_MISBEHAVING, "clap.preset-load called before init");
      return false;
    }
    MainThread& main = self.main();
    Status status = Status::success();
    {
      auto state = main.editor.write();
      status = state ? load(self, *state, kind, location, key) : failed("editor state is busy");
    }
    const auto* host = host_preset_load(main.host);
    if (!status) {
      if (host && host->on_error)
        host->on_error(main.host, kind, location, key, 0, status.error().c_str());
      else
        self.report(CLAP_LOG_ERROR, status.error());
      return false;
    }
    // The values went to the link; a host that is not processing collects them by a flush.
    main.request_flush_if_wanted(self.shared());
    if (host && host->loaded) host->loaded(main.host, kind, location, key);
    return true;
  });
}

}  // namespace

const clap_plugin_preset_load_t PRESET_LOAD_EXTENSION{from_location};

}  // namespace weftline_clap
