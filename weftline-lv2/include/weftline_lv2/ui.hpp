// The editor as an LV2 X11 UI: the same editor state as the plug-in instance, reached through
// instance access, embedded in the host's parent window and driven by the host's idle calls.
#pragma once

#include <lv2/ui/ui.h>

#include <memory>
#include <vector>

#include "weftline_host_native/window.hpp"
#include "weftline_lv2/instance.hpp"
#include "weftline_lv2/ports.hpp"

namespace weftline_lv2 {

// One open editor. Host main thread only.
class Editor {
 public:
  // The editor in a child of `parent` at the instance's zoom; none when the window cannot be made.
  static std::unique_ptr<Editor> open(const weftline_shell::WeftlinePlugin& product,
                                      Instance& instance, uint64_t parent,
                                      LV2UI_Write_Function write, LV2UI_Controller controller,
                                      const LV2UI_Resize* host_resize);
  // Around a window `open` made.
  Editor(Instance& instance, weftline_host_native::EmbeddedWindow window,
         LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Resize* host_resize);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;
  ~Editor();

  // The host's idle call: the window's events and timed work, then every row the editor changed
  // written to its control port, so the port the host reads agrees with the editor. 0 while open.
  int idle();
  // The host resized the parent: the editor takes the nearest zoom step.
  int resize(int width, int height);
  // The host's port changed (automation, or the echo of a write): not written back.
  void port_changed(uint32_t port, float value);
  uint64_t window() const;

 private:
  void send_changes();

  Instance& instance_;
  weftline_host_native::EmbeddedWindow window_;
  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Resize* host_resize_;
  std::vector<ControlPort> ports_;
  std::vector<float> sent_;  // what each control port holds as far as the editor knows
};

// The UI descriptor's callbacks; exceptions stop in them.
LV2UI_Handle instantiate_ui(const weftline_shell::WeftlinePlugin& product,
                            LV2UI_Write_Function write, LV2UI_Controller controller,
                            LV2UI_Widget* widget, const LV2_Feature* const* features);
void cleanup_ui(LV2UI_Handle ui);
void port_event(LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer);
const void* ui_extension_data(const char* uri);

// The product's UI URI: the plug-in's with "#ui".
std::string ui_uri(const weftline_shell::WeftlinePlugin& product);

// The product's UI descriptor: `return index == 0 ? ui_descriptor_for<PRODUCT>() : nullptr;`
template <const weftline_shell::WeftlinePlugin& P>
const LV2UI_Descriptor* ui_descriptor_for() {
  static const std::string uri = ui_uri(P);
  static const LV2UI_Descriptor descriptor{
      uri.c_str(),
      [](const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
        return instantiate_ui(P, write, controller, widget, features);
      },
      cleanup_ui, port_event, ui_extension_data};
  return &descriptor;
}

}  // namespace weftline_lv2
