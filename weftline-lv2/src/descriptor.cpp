// The LV2 descriptor's callbacks and the state interface.
#include "weftline_lv2/descriptor.hpp"

#include <lv2/state/state.h>

#include <cstring>
#include <exception>

#include "weftline_lv2/instance.hpp"

namespace weftline_lv2 {
namespace {

// Passes the host's C calls on to the `Instance` behind the handle. `instantiate` gives the host a
// raw pointer as its handle, the other callbacks cast it back, and `cleanup` deletes it, so the
// handle must not be used after that. The host reaches the state callbacks through
// `extension_data`. Exceptions from building, saving and restoring are logged and turned into a
// null handle or an error status.
Instance* from(LV2_Handle handle) noexcept { return static_cast<Instance*>(handle); }

LV2_State_Status state_save(LV2_Handle handle, LV2_State_Store_Function store,
                            LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
  Instance* self = from(handle);
  if (self == nullptr) return LV2_STATE_ERR_UNKNOWN;
  // An exception must not cross into the host's C code: both catches log it and fall through to
  // the error status below.
  try {
    return self->save(store, state);
  } catch (const std::exception& e) {
    self->log().error(e.what());
  } catch (...) {
    self->log().error("unknown exception while saving state");
  }
  return LV2_STATE_ERR_UNKNOWN;
}

LV2_State_Status state_restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                               LV2_State_Handle state, uint32_t, const LV2_Feature* const*) {
  Instance* self = from(handle);
  if (self == nullptr) return LV2_STATE_ERR_UNKNOWN;
  try {
    return self->restore(retrieve, state);
  } catch (const std::exception& e) {
    self->log().error(e.what());
  } catch (...) {
    self->log().error("unknown exception while restoring state");
  }
  return LV2_STATE_ERR_UNKNOWN;
}

const LV2_State_Interface STATE_INTERFACE{state_save, state_restore};

}  // namespace

LV2_Handle instantiate(const weftline_shell::WeftlinePlugin& product, double sample_rate,
                       const LV2_Feature* const* features) {
  try {
    return Instance::create(product, sample_rate, features).release();  // owned until cleanup
  } catch (const std::exception& e) {
    // No instance exists yet to lend its log, so one is made here from the features.
    Log(features, product.lv2_uri).error(e.what());
  } catch (...) {
    Log(features, product.lv2_uri).error("unknown exception while instantiating");
  }
  return nullptr;
}

// The `Processor` methods behind this, `activate` and `run` are noexcept, so no exception reaches
// the host from them.
void connect_port(LV2_Handle instance, uint32_t port, void* data) {
  if (Instance* self = from(instance)) self->processor().connect(port, data);
}

void activate(LV2_Handle instance) {
  if (Instance* self = from(instance)) self->processor().reset();
}

// audio thread
void run(LV2_Handle instance, uint32_t frames) noexcept {
  if (Instance* self = from(instance)) self->processor().run(frames);
}

void deactivate(LV2_Handle) {}

// Takes back the ownership `instantiate` released; a null handle deletes nothing.
void cleanup(LV2_Handle instance) { std::unique_ptr<Instance> owned(from(instance)); }

const void* extension_data(const char* uri) {
  if (uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0) return &STATE_INTERFACE;
  return nullptr;
}

}  // namespace weftline_lv2
