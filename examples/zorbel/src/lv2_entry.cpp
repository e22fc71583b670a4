// The LV2 plug-in's only exported symbols: the plug-in and its editor.
#include <lv2/core/lv2.h>

#include "weftline_lv2/descriptor.hpp"
#include "weftline_lv2/ui.hpp"
#include "zorbel/plugin.hpp"

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(
    uint32_t index) {
  return index == 0 ? weftline_lv2::descriptor_for<zorbel::PLUGIN>() : nullptr;
}

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(
    uint32_t index) {
  return index == 0 ? weftline_lv2::ui_descriptor_for<zorbel::PLUGIN>() : nullptr;
}
