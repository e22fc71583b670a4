// The plug-in's LV2 descriptor, for the product's exported `lv2_descriptor`.
#pragma once

#include <lv2/core/lv2.h>

#include "weftline_shell/plugin.hpp"

namespace weftline_lv2 {

// The descriptor's callbacks for one product; exceptions stop in them.
LV2_Handle instantiate(const weftline_shell::WeftlinePlugin& product, double sample_rate,
                       const LV2_Feature* const* features);
void connect_port(LV2_Handle instance, uint32_t port, void* data);
void activate(LV2_Handle instance);
void run(LV2_Handle instance, uint32_t frames) noexcept;
void deactivate(LV2_Handle instance);
void cleanup(LV2_Handle instance);
const void* extension_data(const char* uri);

// The product's descriptor: `return index == 0 ? descriptor_for<PRODUCT>() : nullptr;`
template <const weftline_shell::WeftlinePlugin& P>
const LV2_Descriptor* descriptor_for() {
  static const LV2_Descriptor descriptor{
      P.lv2_uri,
      [](const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
        return instantiate(P, rate, features);
      },
      connect_port,
      activate,
      run,
      deactivate,
      cleanup,
      extension_data};
  return &descriptor;
}

}  // namespace weftline_lv2
