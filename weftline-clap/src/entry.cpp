// The exported CLAP entry and the plug-in factory with its single descriptor.
#include "weftline_clap/entry.hpp"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "weftline_clap/instance.hpp"
#include "weftline_clap/preset_discovery.hpp"
#include "weftline_clap/report.hpp"

namespace weftline_clap {
namespace {

// Declared ahead of EntryState because its factory tables take these addresses, while the
// definitions further down call state() and so need the finished type.
uint32_t factory_count(const clap_plugin_factory_t*);
const clap_plugin_descriptor_t* factory_descriptor(const clap_plugin_factory_t*, uint32_t);
const clap_plugin_t* factory_create(const clap_plugin_factory_t*, const clap_host_t*, const char*);
uint32_t discovery_count(const clap_preset_discovery_factory_t*);
const clap_preset_discovery_provider_descriptor_t* discovery_descriptor(const clap_preset_discovery_factory_t*,
                                                                        uint32_t);
const clap_preset_discovery_provider_t* discovery_create(const clap_preset_discovery_factory_t*,
                                                         const clap_preset_discovery_indexer_t*, const char*);

// Everything the entry builds at the first init and releases at the last deinit.
struct EntryState {
  // Guards the count and the fields that init fills and deinit clears. It is not recursive, so no
  // code holding it may call back into an entry function.
  std::mutex mutex;
  // Inits not yet matched by a deinit. The product pointer, both descriptors and the provider id
  // are filled in only while this is above zero.
  int count = 0;
  const WeftlinePlugin* product = nullptr;
  clap_plugin_descriptor_t descriptor{};
  const clap_plugin_factory_t factory{factory_count, factory_descriptor, factory_create};
  // One preset provider, for the host's sound browser.
  std::string provider_id;
  // Points into provider_id's buffer, so that string must stay unchanged while this descriptor is
  // in use.
  clap_preset_discovery_provider_descriptor_t provider{};
  const clap_preset_discovery_factory_t discovery{discovery_count, discovery_descriptor, discovery_create};
};

EntryState& state() {
  // Built on the first call and kept in one place, so the pointers handed to the host into it keep
  // their address.
  static EntryState s;
  return s;
}

uint32_t factory_count(const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* factory_descriptor(const clap_plugin_factory_t*, uint32_t index) {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  // The pointer is used after the lock is gone; what it points to stays filled until the last
  // deinit.
  return (index == 0 && s.count > 0) ? &s.descriptor : nullptr;
}

const clap_plugin_t* factory_create(const clap_plugin_factory_t*, const clap_host_t* host,
                                    const char* plugin_id) {
  EntryState& s = state();
  const WeftlinePlugin* product = nullptr;
  const clap_plugin_descriptor_t* descriptor = nullptr;
  {
    // Held just long enough to copy the two pointers, so the instance is constructed without the
    // mutex.
    std::lock_guard lock(s.mutex);
    if (s.count == 0) return nullptr;
    product = s.product;
    descriptor = &s.descriptor;
  }
  if (!plugin_id || std::strcmp(plugin_id, product->id) != 0) return nullptr;
  if (!host) {
    report_stderr(product->id, "create_plugin called without a host");
    return nullptr;
  }
  // A standard exception ends here as a line on standard error and a null result, since it must
  // not cross the C interface.
  try {
    auto instance = std::make_unique<Instance>(*product, host, descriptor);
    return instance.release()->clap();  // owned by the host until destroy
  } catch (const std::exception& e) {
    report_stderr(product->id, e.what());
    return nullptr;
  }
}

uint32_t discovery_count(const clap_preset_discovery_factory_t*) {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  return s.count > 0 ? 1 : 0;
}

const clap_preset_discovery_provider_descriptor_t* discovery_descriptor(const clap_preset_discovery_factory_t*,
                                                                        uint32_t index) {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  return (index == 0 && s.count > 0) ? &s.provider : nullptr;
}

const clap_preset_discovery_provider_t* discovery_create(const clap_preset_discovery_factory_t*,
                                                         const clap_preset_discovery_indexer_t* indexer,
                                                         const char* provider_id) {
  EntryState& s = state();
  const WeftlinePlugin* product = nullptr;
  {
    std::lock_guard lock(s.mutex);
    // The null test has to come before the comparison, which reads provider_id as a C string.
    if (s.count == 0 || !provider_id || s.provider_id != provider_id) return nullptr;
    product = s.product;
  }
  try {
    return create_preset_provider(*product, &s.provider, indexer);
  } catch (const std::exception& e) {
    report_stderr(product->id, e.what());
    return nullptr;
  }
}

}  // namespace

bool entry_init(const WeftlinePlugin& product, const char*) {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  // The first init (0 to 1) fills the state; a second (1 to 2) just counts, and its product
  // argument is ignored.
  if (s.count++ == 0) {
    s.product = &product;
    // data() passes no length on, so vendor and version must view NUL-terminated text, such as
    // string literals.
    s.descriptor = clap_plugin_descriptor_t{
        CLAP_VERSION,      product.id, product.clap_name, product.info->vendor.data(), "", "", "",
        product.info->version.data(), "", product.features};
    // Set before the descriptor below, which takes its c_str().
    s.provider_id = preset_provider_id(product);
    s.provider = clap_preset_discovery_provider_descriptor_t{CLAP_VERSION, s.provider_id.c_str(),
                                                             product.clap_name, product.info->vendor.data()};
  }
  return true;
}

void entry_deinit() {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  // An unmatched deinit is ignored: a count of -1 would make the next init skip filling the state.
  if (s.count == 0) return;
  if (--s.count == 0) {
    s.descriptor = {};
    s.provider = {};
    s.provider_id.clear();
    s.product = nullptr;
  }
}

const void* entry_get_factory(const char* factory_id) {
  if (!factory_id) return nullptr;
  // A view makes the comparisons below compare text instead of pointers.
  const std::string_view id(factory_id);
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.count == 0) return nullptr;
  if (id == CLAP_PLUGIN_FACTORY_ID) return &s.factory;
  // Both the current and the compatibility id lead to the same table, so hosts asking for either
  // are served.
  if (id == CLAP_PRESET_DISCOVERY_FACTORY_ID || id == CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) {
    return &s.discovery;
  }
  return nullptr;
}

}  // namespace weftline_clap
