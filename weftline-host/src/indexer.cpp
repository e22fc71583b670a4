// A host's preset indexer over a plug-in library's preset discovery factory.
#include "weftline_host/indexer.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace weftline_host {
namespace {

namespace fs = std::filesystem;

// Turns a C string that may be null into a std::string, as constructing one from null is
// undefined.
std::string text(const char* s) { return s ? s : ""; }

// Receives one provider's declarations.
struct Declarations {
  PresetIndex& index;

  // indexer_data is set to the Declarations object in index_presets, so this cast holds only for
  // indexers built there.
  static Declarations& of(const clap_preset_discovery_indexer_t* ix) {
    return *static_cast<Declarations*>(ix->indexer_data);
  }
  static bool filetype(const clap_preset_discovery_indexer_t* ix,
                       const clap_preset_discovery_filetype_t* t) {
    if (!t) return false;
    of(ix).index.file_types.push_back(
        {text(t->name), text(t->description), text(t->file_extension)});
    return true;
  }
  static bool location(const clap_preset_discovery_indexer_t* ix,
                       const clap_preset_discovery_location_t* l) {
    if (!l) return false;
    // A null path stays an empty optional rather than an empty string; index_presets relies on
    // this to skip a location that has no path.
    std::optional<std::string> where;
    if (l->location) where = l->location;
    of(ix).index.locations.push_back({l->flags, text(l->name), l->kind, where});
    return true;
  }
  static bool soundpack(const clap_preset_discovery_indexer_t*,
                        const clap_preset_discovery_soundpack_t*) {
    // Accepted so that a provider can carry on, but nothing is stored.
    return true;
  }
  static const void* extension(const clap_preset_discovery_indexer_t*, const char*) {
    return nullptr;
  }
};

// Receives the metadata of one location.
struct Collector {
  // One Collector serves one get_metadata call, while the index it writes to is shared by all of
  // them.
  PresetIndex& index;
  uint32_t kind;
  std::optional<std::string> file;
  // Needed because index.presets already holds presets from earlier calls. Without it, metadata
  // sent before the first begin would be written to the last preset of the previous file.
  bool open = false;  // a preset has begun

  static Collector& of(const clap_preset_discovery_metadata_receiver_t* r) {
    return *static_cast<Collector*>(r->receiver_data);
  }
  // The pointer leads into a vector that begin() grows, so each callback fetches it anew and none
  // may keep it.
  IndexedPreset* current() { return open ? &index.presets.back() : nullptr; }

  static void on_error(const clap_preset_discovery_metadata_receiver_t* r, int32_t os_error,
                       const char* msg) {
    Collector& c = of(r);
    // Independent of what get_metadata returns: a file can have an error here and still yield
    // presets.
    c.index.errors.push_back({c.file, os_error, text(msg)});
  }
  // Starts a new preset; the callbacks after it fill that one until the next begin. A file holding
  // three presets calls this three times, and all three get the same file but their own load key.
  static bool begin(const clap_preset_discovery_metadata_receiver_t* r, const char* name,
                    const char* key) {
    Collector& c = of(r);
    IndexedPreset preset;
    preset.location_kind = c.kind;
    preset.file = c.file;
    preset.name = text(name);
    if (key) preset.load_key = key;
    c.index.presets.push_back(std::move(preset));
    c.open = true;
    return true;
  }
  static void plugin_id(const clap_preset_discovery_metadata_receiver_t* r,
                        const clap_universal_plugin_id_t* id) {
    // Joined as abi:id, so abi "clap" and id "org.example.synth" give "clap:org.example.synth".
    // Ids sent before any begin are dropped.
    if (auto* p = of(r).current(); p && id)
      p->plugin_ids.push_back(text(id->abi) + ":" + text(id->id));
  }
  static void soundpack(const clap_preset_discovery_metadata_receiver_t*, const char*) {}
  static void flags(const clap_preset_discovery_metadata_receiver_t* r, uint32_t f) {
    // A repeated call replaces the flags, whereas creators and features add up.
    if (auto* p = of(r).current()) p->flags = f;
  }
  static void creator(const clap_preset_discovery_metadata_receiver_t* r, const char* s) {
    if (auto* p = of(r).current()) p->creators.push_back(text(s));
  }
  static void description(const clap_preset_discovery_metadata_receiver_t* r, const char* s) {
    if (auto* p = of(r).current()) p->description = text(s);
  }
  static void timestamps(const clap_preset_discovery_metadata_receiver_t* r, clap_timestamp c,
                         clap_timestamp m) {
    if (auto* p = of(r).current()) {
      p->created = c;
      p->modified = m;
    }
  }
  static void feature(const clap_preset_discovery_metadata_receiver_t* r, const char* s) {
    if (auto* p = of(r).current()) p->features.push_back(text(s));
  }
  static void extra(const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {}
};

// Runs one metadata query to its end. The collector and receiver live on this stack frame, so the
// provider may use them only during get_metadata.
void ask(const clap_preset_discovery_provider_t* provider, PresetIndex& index, uint32_t kind,
         const std::optional<std::string>& file) {
  Collector collector{index, kind, file};
  const clap_preset_discovery_metadata_receiver_t receiver{
      &collector,           Collector::on_error,    Collector::begin,
      Collector::plugin_id, Collector::soundpack,   Collector::flags,
      Collector::creator,   Collector::description, Collector::timestamps,
      Collector::feature,   Collector::extra};
  // The plug-in's own location is asked with a null path, and its failure is not listed because
  // there is no file to name. Presets begun before a failure stay in the index.
  if (!provider->get_metadata(provider, kind, file ? file->c_str() : nullptr, &receiver) && file) {
    index.failed_files.push_back(*file);
  }
}

bool has_declared_extension(const fs::path& file, const std::vector<DeclaredFileType>& types) {
  // extension() keeps the dot and only the last part: "bass.tar.gz" gives ".gz", so a declared
  // "gz" matches and "tar.gz" does not. The comparison is case-sensitive.
  const std::string ext = file.extension().string();
  return std::any_of(types.begin(), types.end(), [&](const DeclaredFileType& t) {
    // A type declared without an extension admits every file. With no types declared at all,
    // any_of is false and nothing is admitted.
    return t.extension.empty() || ext == "." + t.extension;
  });
}

// Whether `inner` is `outer` or lies below it (both canonical).
bool is_within(const fs::path& inner, const fs::path& outer) {
  // Compares whole path components, not characters: "/a/presets-old" is not within "/a/presets",
  // although the string starts the same way. If inner runs out first, as "/a" does against
  // "/a/presets", the answer is no.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// The files of a directory location, in name order: regular files, and links that resolve to
// regular files inside the directory. Directory links are never entered.
std::vector<std::string> crawl(const fs::path& root, const std::vector<DeclaredFileType>& types) {
  std::vector<std::string> files;
  std::error_code ec;
  // Link targets are compared in canonical form, so the root must be resolved as well. A root that
  // cannot be resolved gives an empty list.
  const fs::path canonical_root = fs::canonical(root, ec);
  if (ec) return files;
  // Walks the root as it was declared, so the returned paths keep that spelling.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  // The error_code overload does not throw on a failed step; the walk ends there and the files
  // found so far are kept.
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // Only skips the entry itself. A directory with another name is still entered, since the
    // iterator descends on increment.
    if (!has_declared_extension(p, types)) continue;
    std::error_code type_ec;
    // symlink_status describes the link, where status would follow it and hide that it is one.
    const fs::file_status link = it->symlink_status(type_ec);
    if (fs::is_symlink(link)) {
      // A dangling or looping link sets type_ec and is skipped below.
      const fs::path target = fs::canonical(p, type_ec);
      if (type_ec || !is_within(target, canonical_root) || !fs::is_regular_file(target, type_ec))
        continue;
    } else if (!fs::is_regular_file(link)) {
      continue;
    }
    files.push_back(p.string());
  }
  // Directory order is unspecified, so sorting keeps the index the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

weftline_model::Result<PresetIndex> index_presets(const Library& library) {
  const auto& entry = library.entry();
  const auto* factory = static_cast<const clap_preset_discovery_factory_t*>(
      entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
  if (!factory) {
    // Plug-ins built against the draft of this extension know the factory only by its compat id.
    factory = static_cast<const clap_preset_discovery_factory_t*>(
        entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT));
  }
  if (!factory) {
    return weftline_model::error(library.path() + " offers no preset discovery factory");
  }
  PresetIndex index;
  const uint32_t count = factory->count(factory);
  for (uint32_t i = 0; i < count; ++i) {
    const auto* desc = factory->get_descriptor(factory, i);
    // One provider without a descriptor or id fails the whole call; no partial index is returned.
    if (!desc || !desc->id) {
      return weftline_model::error(library.path() + ": preset provider " + std::to_string(i) +
                                   " has no descriptor");
    }
    // This and the indexer must outlive the provider, which was given their addresses; both stay
    // in scope until destroy at the end of the pass.
    Declarations declarations{index};
    const clap_preset_discovery_indexer_t indexer{CLAP_VERSION,
                                                  "weftline-host",
                                                  "weftline",
                                                  "",
                                                  "0.1.7",
                                                  &declarations,
                                                  Declarations::filetype,
                                                  Declarations::location,
                                                  Declarations::soundpack,
                                                  Declarations::extension};
    const auto* provider = factory->create(factory, &indexer, desc->id);
    if (!provider) {
      return weftline_model::error(std::string("the factory could not create preset provider ") +
                                   desc->id);
    }
    // All providers append to the same list, so this marks where the current one starts. If the
    // first declared two locations, the second begins at 2 and is not asked about the other's.
    const std::size_t first_location = index.locations.size();
    // Providers declare their file types and locations during init, so nothing can be crawled
    // before it succeeds.
    if (!provider->init(provider)) {
      provider->destroy(provider);
      return weftline_model::error(std::string("preset provider ") + desc->id +
                                   " failed to initialise");
    }
    for (std::size_t l = first_location; l < index.locations.size(); ++l) {
      // A copy, because the provider still holds the indexer and a declaration made during
      // get_metadata could reallocate the vector.
      const DeclaredLocation location = index.locations[l];
      if (location.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
        ask(provider, index, location.kind, std::nullopt);
        continue;
      }
      if (!location.location) continue;
      std::error_code ec;
      // The error_code forms do not throw. A path that is missing or cannot be examined is passed
      // over without an entry in failed_files.
      if (fs::is_directory(*location.location, ec)) {
        for (const auto& file : crawl(*location.location, index.file_types)) {
          ask(provider, index, location.kind, file);
        }
      } else if (fs::exists(*location.location, ec)) {
        ask(provider, index, location.kind, location.location);
      }
    }
    provider->destroy(provider);
  }
  return index;
}

}  // namespace weftline_host
