// The exported CLAP entry and the plug-in factory with its single descriptor.
#include "weftline_clap/entry.hpp"

#include <cstring>
#include <memory>
#include <mutex>

#include "weftline_clap/instance.hpp"
#include "weftline_clap/report.hpp"

namespace weftline_clap {
namespace {

uint32_t factory_count(const clap_plugin_factory_t*);
const clap_plugin_descriptor_t* factory_descriptor(const clap_plugin_factory_t*, uint32_t);
const clap_plugin_t* factory_create(const clap_plugin_factory_t*, const clap_host_t*, const char*);

// Everything the entry builds at the first init and releases at the last deinit.
struct EntryState {
  std::mutex mutex;
  int count = 0;
  const WeftlinePlugin* product = nullptr;
  clap_plugin_descriptor_t descriptor{};
  const clap_plugin_factory_t factory{factory_count, factory_descriptor, factory_create};
};

EntryState& state() {
  static EntryState s;
  return s;
}

uint32_t factory_count(const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* factory_descriptor(const clap_plugin_factory_t*, uint32_t index) {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  return (index == 0 && s.count > 0) ? &s.descriptor : nullptr;
}

const clap_plugin_t* factory_create(const clap_plugin_factory_t*, const clap_host_t* host,
                                    const char* plugin_id) {
  EntryState& s = state();
  const WeftlinePlugin* product = nullptr;
  const clap_plugin_descriptor_t* descriptor = nullptr;
  {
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
  try {
    auto instance = std::make_unique<Instance>(*product, host, descriptor);
    return instance.release()->clap();  // owned by the host until destroy
  } catch (const std::exception& e) {
    report_stderr(product->id, e.what());
    return nullptr;
  }
}

}  // namespace

bool entry_init(const WeftlinePlugin& product, const char*) {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.count++ == 0) {
    s.product = &product;
    s.descriptor = clap_plugin_descriptor_t{
        CLAP_VERSION,      product.id, product.clap_name, product.ui->vendor.data(), "", "", "",
        product.ui->version.data(), "", product.features};
  }
  return true;
}

void entry_deinit() {
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.count == 0) return;
  if (--s.count == 0) {
    s.descriptor = {};
    s.product = nullptr;
  }
}

const void* entry_get_factory(const char* factory_id) {
  if (!factory_id || std::strcmp(factory_id, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
  EntryState& s = state();
  std::lock_guard lock(s.mutex);
  return s.count > 0 ? &s.factory : nullptr;
}

}  // namespace weftline_clap
