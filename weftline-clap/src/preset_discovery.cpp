// The preset provider: declares where the product's presets are and describes each one from its
// descriptive lines only, so a host can index many files quickly and without a window.
#include "weftline_clap/preset_discovery.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "weftline_host_native/preset_file.hpp"
#include "weftline_host_native/presets.hpp"
#include "weftline_model/message.hpp"
#include "weftline_presets/header.hpp"
#include "weftline_presets/library.hpp"

namespace weftline_clap {
namespace {

namespace fs = std::filesystem;
using weftline_presets::PresetHeader;

// The host's receiver, with every call checked for a missing function.
struct Receiver {
  // Borrowed for the length of one metadata call. The callback checks the host's pointer for null
  // before it builds a Receiver from it.
  const clap_preset_discovery_metadata_receiver_t& r;

  void error(const std::string& message) const {
    // The 0 stands in the place of an operating system error code: errors are reported by their
    // text alone.
    if (r.on_error) r.on_error(&r, 0, message.c_str());
  }
  bool begin(const std::string& name, const char* load_key) const {
    // False means that the host declined the preset or has no begin_preset. Callers then stop
    // going through the file and still answer true, because nothing failed.
    return r.begin_preset && r.begin_preset(&r, name.c_str(), load_key);
  }
  // Everything a preset is known by after begin.
  void describe(const char* plugin_id, uint32_t flags, const PresetHeader& header,
                std::optional<std::string_view> creator, clap_timestamp modified) const {
    // The id structure lives on this stack frame, so its pointer is good only until add_plugin_id
    // returns.
    const clap_universal_plugin_id_t id{"clap", plugin_id};
    if (r.add_plugin_id) r.add_plugin_id(&r, &id);
    if (r.set_flags) r.set_flags(&r, flags);
    // The view need not end in a zero, so it is copied into a string first. That temporary lives
    // until add_creator returns.
    if (creator && r.add_creator) r.add_creator(&r, std::string(*creator).c_str());
    if (header.comment && !header.comment->empty() && r.set_description) {
      r.set_description(&r, header.comment->c_str());
    }
    if (r.set_timestamps) r.set_timestamps(&r, CLAP_TIMESTAMP_UNKNOWN, modified);
    if (header.category && !header.category->empty() && r.add_feature) {
      r.add_feature(&r, header.category->c_str());
    }
  }
};

// An empty author counts as none, which lets the factory list fall back to the vendor. The view
// points into the header, so the header has to outlive it.
std::optional<std::string_view> creator_of(const PresetHeader& header) {
  if (!header.author || header.author->empty()) return std::nullopt;
  return *header.author;
}

// Only the text is lowered, so the suffix has to be given in lower case: "Pad.XYZ" ends with
// ".xyz", but ".XYZ" would match nothing. The size check keeps the start of the comparison inside
// the text.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(),
                    text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return a == ((b >= 'A' && b <= 'Z') ? b + 32 : b); });
}

// Gives whole seconds. A failed stat and a time at or before the epoch both count as unknown, so a
// file without a usable date can still be described.
clap_timestamp modified_time(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0 || st.st_mtim.tv_sec <= 0) return CLAP_TIMESTAMP_UNKNOWN;
  return static_cast<clap_timestamp>(st.st_mtim.tv_sec);
}

// One object behind the C interface: the host holds a pointer to clap_, and each callback that
// needs the object finds it again through provider_data. The product is held by reference and the
// indexer by pointer, so both have to stay valid while the provider uses them.
class Provider {
 public:
  Provider(const WeftlinePlugin& product,
           const clap_preset_discovery_provider_descriptor_t* descriptor,
           const clap_preset_discovery_indexer_t* indexer)
      : product_(product), indexer_(indexer) {
    // clap_ stores this object's own address, so a Provider has to stay where it was built. A copy
    // or a move would still point at the old object.
    clap_ = {descriptor, this, init_cb, destroy_cb, get_metadata_cb, get_extension_cb};
    // The user's presets are only known where the framework's own directory store keeps them.
    if (!product.preset_store) {
      if (auto store = weftline_host_native::DirStore::default_for(product.info->name)) {
        user_root_ = store->root().string();
      }
    }
  }
  const clap_preset_discovery_provider_t* clap() const { return &clap_; }

 private:
  static Provider* from(const clap_preset_discovery_provider_t* p) {
    return p ? static_cast<Provider*>(p->provider_data) : nullptr;
  }
  static bool init_cb(const clap_preset_discovery_provider_t* p) {
    Provider* self = from(p);
    // An exception must not cross the C interface into the host, so it becomes a plain failure.
    try {
      return self && self->init();
    } catch (...) {
      return false;
    }
  }
  // clap_ is part of the object, so the host's pointer is dead once this returns. A null provider
  // leaves the unique_ptr empty and frees nothing.
  static void destroy_cb(const clap_preset_discovery_provider_t* p) {
    std::unique_ptr<Provider> owned(
        from(p));  // created by the factory, owned by the host until now
  }
  static bool get_metadata_cb(const clap_preset_discovery_provider_t* p, uint32_t kind,
                              const char* location,
                              const clap_preset_discovery_metadata_receiver_t* receiver) {
    Provider* self = from(p);
    if (!self || !receiver) return false;
    try {
      return self->get_metadata(kind, location, Receiver{*receiver});
    } catch (const std::exception& e) {
      Receiver{*receiver}.error(e.what());
      return false;
    } catch (...) {
      return false;
    }
  }
  static const void* get_extension_cb(const clap_preset_discovery_provider_t*, const char*) {
    return nullptr;
  }

  bool init() {
    const auto& ix = *indexer_;
    // Both functions are checked before either is called, so a host that lacks one gets no partial
    // declarations.
    if (!ix.declare_filetype || !ix.declare_location) return false;
    const clap_preset_discovery_filetype_t preset{"preset", "One preset", PRESET_FILE_EXTENSION};
    // The extension constants carry no leading dot; get_metadata adds one when it compares a path.
    const clap_preset_discovery_filetype_t library{"presetbank", "A library of presets",
                                                   LIBRARY_FILE_EXTENSION};
    if (!ix.declare_filetype(&ix, &preset) || !ix.declare_filetype(&ix, &library)) return false;
    const clap_preset_discovery_location_t factory{CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT,
                                                   "Factory presets",
                                                   CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
    if (!ix.declare_location(&ix, &factory)) return false;
    // Without a user directory, only the factory presets are declared and init still succeeds.
    if (!user_root_.empty()) {
      const clap_preset_discovery_location_t user{
          CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "User presets",
          CLAP_PRESET_DISCOVERY_LOCATION_FILE, user_root_.c_str()};
      if (!ix.declare_location(&ix, &user)) return false;
    }
    return true;
  }

  // The plug-in kind needs no location, the file kind needs a path, and other kinds are refused.
  // For a file, the extension alone decides both the size limit for reading and whether the text
  // is treated as a library or as one preset.
  bool get_metadata(uint32_t kind, const char* location, const Receiver& out) const {
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) return factory_metadata(out);
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE || !location) return false;
    const bool is_library =
        ends_with_ignoring_case(location, std::string(".") + LIBRARY_FILE_EXTENSION);
    const auto text = weftline_host_native::read_preset_file(
        location,
        is_library ? weftline_presets::MAX_LIBRARY_BYTES : weftline_presets::MAX_PRESET_BYTES);
    if (!text) {
      out.error(text.error());
      return false;
    }
    const clap_timestamp modified = modified_time(location);
    if (is_library) return library_metadata(location, *text, modified, out);
    const auto header = weftline_presets::read_preset_header(*text);
    if (!header) {
      out.error(weftline_model::fill("{}: {}", location, header.error()));
      return false;
    }
    // A file holding one preset needs no load key: the path says it all.
    if (!out.begin(header->name, nullptr)) return true;
    out.describe(product_.id, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, *header, creator_of(*header),
                 modified);
    return true;
  }

  bool factory_metadata(const Receiver& out) const {
    // A factory preset with an unreadable header is reported and skipped. The call still answers
    // true, even if no preset was described.
    for (const auto& preset : product_.info->factory) {
      auto header = weftline_presets::read_preset_header(preset.text);
      if (!header) {
        out.error(weftline_model::fill("factory preset {}/{}: {}", preset.category, preset.name,
                                       header.error()));
        continue;
      }
      // The list's category is the one the editor's browser files it under.
      header->category = std::string(preset.category);
      // The host hands this key back when it loads the preset, and load_factory builds the same
      // "category/name" text to find it, so the two formats have to change together. Category
      // "Bass" and name "Deep" give "Bass/Deep".
      const std::string key = weftline_model::fill("{}/{}", preset.category, preset.name);
      if (!out.begin(std::string(preset.name), key.c_str())) return true;
      const auto creator = creator_of(*header).value_or(product_.info->vendor);
      out.describe(product_.id, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, *header, creator,
                   CLAP_TIMESTAMP_UNKNOWN);
    }
    return true;
  }

  bool library_metadata(const char* path, std::string_view text, clap_timestamp modified,
                        const Receiver& out) const {
    // A library that cannot be parsed as a whole fails the call, unlike a single bad entry further
    // down.
    const auto library = weftline_presets::parse_library(text);
    if (!library) {
      out.error(weftline_model::fill("{}: {}", path, library.error()));
      return false;
    }
    for (const auto& entry : library->presets) {
      // load_from_library compares its key with this same shown path and takes the first match, so
      // the key has to stay in this form.
      const std::string key = entry.path.shown();
      const auto header = weftline_presets::read_preset_header(entry.text);
      if (!header) {
        // One broken preset does not hide the others.
        out.error(weftline_model::fill("{}: \u201c{}\u201d: {}", path, key, header.error()));
        continue;
      }
      if (!out.begin(header->name, key.c_str())) return true;
      out.describe(product_.id, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, *header, creator_of(*header),
                   modified);
    }
    return true;
  }

  clap_preset_discovery_provider_t clap_{};
  const WeftlinePlugin& product_;
  const clap_preset_discovery_indexer_t* indexer_;
  std::string user_root_;  // empty: no user directory
};

}  // namespace

// The id is derived from the plug-in's, so "a.b" gives "a.b.presets".
std::string preset_provider_id(const WeftlinePlugin& product) {
  return std::string(product.id) + ".presets";
}

const clap_preset_discovery_provider_t* create_preset_provider(
    const WeftlinePlugin& product, const clap_preset_discovery_provider_descriptor_t* descriptor,
    const clap_preset_discovery_indexer_t* indexer) {
  // init uses the indexer without testing it, so a missing one is refused here.
  if (!indexer) return nullptr;
  auto provider = std::make_unique<Provider>(product, descriptor, indexer);
  // After release only the destroy callback frees the provider, so a caller that drops this
  // pointer without calling destroy leaks it.
  return provider.release()->clap();  // owned by the host until destroy
}

}  // namespace weftline_clap
