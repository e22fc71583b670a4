// libFuzzer target: the LV2 build's state restore with arbitrary bytes. The first byte chooses the
// property's type (0: a string, else a chunk), the rest is the property. A refused restore changes
// nothing; an accepted one leaves state that saves and reads back.
//
// Run with scripts/fuzz lv2_state [SECONDS]; CTest replays the kept corpus in fuzz/corpus/.
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "weftline_lv2/descriptor.hpp"
#include "weftline_lv2/instance.hpp"
#include "weftline_shell/state.hpp"
#include "zorbel/params.hpp"
#include "zorbel/plugin.hpp"

namespace {

// The smallest host the plug-in needs: a URID map and the feature list that offers it. The map
// holds a pointer to its own Host and the list points at members, so a Host must stay where it was
// built.
struct Host {
  std::vector<std::string> uris;
  LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                     auto& uris = static_cast<Host*>(h)->uris;
                     for (std::size_t i = 0; i < uris.size(); ++i) {
                       // Ids are the index plus one, because LV2 reserves 0 for no URID: the first
                       // URI gets 1, the second 2. A URI seen before gets its old id again, which
                       // lets the keys built below match those the instance mapped.
                       if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
                     }
                     uris.emplace_back(uri);
                     return static_cast<LV2_URID>(uris.size());
                   }};
  LV2_Feature map_feature{LV2_URID__map, &map};
  const LV2_Feature* features[2] = {&map_feature, nullptr};
};

struct Property {
  uint32_t key;
  const void* data;
  std::size_t size;
  uint32_t type;
};

// Runs the instance's save and returns the value it stores. The callback copies the bytes, since
// the pointer need not outlive the call, and assign replaces what was there, so the last stored
// property is the one returned.
std::vector<uint8_t> saved(const LV2_State_Interface& state, LV2_Handle instance) {
  std::vector<uint8_t> bytes;
  state.save(
      instance,
      [](LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
        auto* out = static_cast<std::vector<uint8_t>*>(h);
        out->assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
      },
      &bytes, LV2_STATE_IS_POD, nullptr);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Host host;
  static const LV2_Descriptor* descriptor = weftline_lv2::descriptor_for<zorbel::PLUGIN>();
  // One instance serves all inputs, so each restore starts from the state the previous input left
  // and not from the defaults.
  static const LV2_Handle instance =
      descriptor->instantiate(descriptor, 48000.0, "", host.features);
  static const auto* state =
      static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
  static const auto ids = weftline_shell::ParamIds::build(zorbel::PARAMS).value();
  if (instance == nullptr || state == nullptr) std::abort();
  // Without a first byte there is no type to choose, and size - 1 below would wrap around.
  if (size == 0) return 0;

  const std::vector<uint8_t> before = saved(*state, instance);
  Property given{host.map.map(host.map.handle, weftline_lv2::state_key_uri(zorbel::PLUGIN).c_str()),
                 data + 1, size - 1,
                 host.map.map(host.map.handle, data[0] == 0 ? LV2_ATOM__String : LV2_ATOM__Chunk)};
  const LV2_State_Status status = state->restore(
      instance,
      [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
         uint32_t* flags) -> const void* {
        const auto* p = static_cast<const Property*>(h);
        // A null pointer is how LV2 reports a property that is not there. Any key but the state's
        // own gets that answer.
        if (key != p->key) return nullptr;
        *size = p->size;
        *type = p->type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return p->data;
      },
      &given, 0, nullptr);
  const std::vector<uint8_t> after = saved(*state, instance);
  // Compared byte for byte with the state from just before, so a refusal that had already applied
  // a part of the input is caught.
  if (status != LV2_STATE_SUCCESS && after != before) std::abort();
  const auto back = weftline_shell::decode(after, ids);
  const auto* read = std::get_if<weftline_shell::DecodedState>(&back);
  // Holds after refused restores too: what the instance saves must always decode, with one value
  // for each parameter.
  if (read == nullptr || read->values.size() != zorbel::PARAMS.size()) std::abort();
  return 0;
}
