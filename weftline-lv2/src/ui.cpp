// The editor as an LV2 X11 UI.
#include "weftline_lv2/ui.hpp"

#include <lv2/instance-access/instance-access.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "weftline_host_native/editor_view.hpp"
#include "weftline_host_native/preset_io.hpp"
#include "weftline_host_native/zoom.hpp"
#include "weftline_shell/editor_setup.hpp"

namespace weftline_lv2 {
namespace {

namespace native = weftline_host_native;

// Runs the plug-in's editor inside a window the host provides and keeps the host's control ports
// in step with the model. instantiate_ui finds the Instance and the parent window among the host's
// features, opens an Editor and hands its ownership to the host, which gives it back through
// cleanup_ui. Between the two, the host's idle calls drive the window and send out changed values,
// while port_event notes values the host already has. The link between both directions is sent_,
// the last known value of each control port.
bool same_bits(float a, float b) noexcept {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

Editor* from(LV2UI_Handle ui) noexcept { return static_cast<Editor*>(ui); }

// Catches everything, because an exception must not travel through the host's C call. The result 1
// also reports a window that has closed.
int idle(LV2UI_Handle ui) {
  try {
    return from(ui)->idle();
  } catch (...) {
    return 1;  // the host closes a UI whose idle fails
  }
}

int resize(LV2UI_Feature_Handle ui, int width, int height) {
  try {
    return from(ui)->resize(width, height);
  } catch (...) {
    return 1;
  }
}

const LV2UI_Idle_Interface IDLE_INTERFACE{idle};
// The handle stays null because resize casts its first argument to an Editor: the host has to pass
// the UI handle there.
const LV2UI_Resize RESIZE_INTERFACE{nullptr, resize};

}  // namespace

std::string ui_uri(const weftline_shell::WeftlinePlugin& product) {
  return std::string(product.lv2_uri) + "#ui";
}

Editor::Editor(Instance& instance, native::EmbeddedWindow window, LV2UI_Write_Function write,
               LV2UI_Controller controller, const LV2UI_Resize* host_resize)
    : instance_(instance),
      window_(std::move(window)),
      write_(write),
      controller_(controller),
      host_resize_(host_resize),
      ports_(control_ports(instance.table())) {
  // sent_ runs parallel to ports_ and starts from the model's values, so the first idle does not
  // send every port again. When the state cannot be read, 0.0 stands in, and a later send_changes
  // writes each value that differs from it.
  auto state = instance_.editor().read();
  for (const ControlPort& port : ports_) {
    sent_.push_back(state ? state->model().value(port.row) : 0.0f);
  }
}

// Returns null, after logging the reason, when the window cannot be opened. Nothing has been
// attached to the editor state by then, so there is nothing to undo.
std::unique_ptr<Editor> Editor::open(const weftline_shell::WeftlinePlugin& product,
                                     Instance& instance, uint64_t parent,
                                     LV2UI_Write_Function write, LV2UI_Controller controller,
                                     const LV2UI_Resize* host_resize) {
  const weftline_shell::ProductInfo& info = *product.info;
  native::WindowDescription description;
  description.title = product.clap_name;
  description.base_width = instance.layout()->width;
  description.base_height = instance.layout()->height;
  description.zoom = instance.zoom();
  // The callback holds a reference to the instance, so the instance must outlive the window.
  description.x_error = [&instance](const std::string& message) { instance.log().error(message); };
  auto opened = native::open_embedded(
      parent, description,
      native::editor_view(instance.editor(), weftline_shell::faceplate_maker(info)));
  if (!opened) {
    instance.log().error("could not open the editor: " + opened.error());
    return nullptr;
  }
  if (auto state = instance.editor().write()) {
    state->set_preset_io(std::make_shared<native::NativePresetIo>(static_cast<uint32_t>(parent)));
  }
  auto editor =
      std::make_unique<Editor>(instance, std::move(*opened), write, controller, host_resize);
  // Asks the host to fit its parent window to the restored zoom. Both pointers are checked because
  // resizing is an optional feature.
  if (host_resize != nullptr && host_resize->ui_resize != nullptr) {
    const native::PixelSize size =
        native::pixel_size(description.base_width, description.base_height, description.zoom, 1.0);
    host_resize->ui_resize(host_resize->handle, static_cast<int>(size.width),
                           static_cast<int>(size.height));
  }
  return editor;
}

Editor::~Editor() {
  // Lets go of the window before the state is told that its view is closed. Left to the member's
  // own destructor, that would happen only after this body had run.
  window_ = native::EmbeddedWindow();
  // With no editor open the log keeps nothing for a view, and a dialog still open goes with it.
  if (auto state = instance_.editor().write()) {
    state->close_view();
    state->set_preset_io(nullptr);
  }
}

int Editor::idle() {
  if (!window_.open()) return 1;
  // The tick comes first so that edits made during it go out in this same call. The zoom is copied
  // to the instance because open reads it from there for the next editor.
  window_.tick(false);
  if (const auto zoom = window_.zoom()) instance_.set_zoom(*zoom);
  send_changes();
  return 0;
}

void Editor::send_changes() {
  const auto state = instance_.editor().read();
  if (!state || write_ == nullptr) return;
  for (std::size_t i = 0; i < ports_.size(); ++i) {
    const float value = state->model().value(ports_[i].row);
    // Compares bits rather than values: a NaN equals itself here and is not sent again on each
    // idle, while 0.0 and -0.0 count as different.
    if (same_bits(value, sent_[i])) continue;
    // Stored before the call, so if the host answers with a port_event from inside write_, the
    // value it reports is not overwritten afterwards.
    sent_[i] = value;
    write_(controller_, FIRST_CONTROL_PORT + static_cast<uint32_t>(i), sizeof(float), 0, &value);
  }
}

// Turns the host's pixel size into a zoom of the fixed layout instead of a free width and height.
// Window and instance both get it, so the next editor opens at the same zoom.
int Editor::resize(int width, int height) {
  const weftline_core::Layout& layout = *instance_.layout();
  const float zoom = native::zoom_for_size(layout.width, layout.height, width, height);
  window_.set_zoom(zoom);
  instance_.set_zoom(zoom);
  return 0;
}

void Editor::port_changed(uint32_t port, float value) {
  // Ignores ports outside the control range. With two control ports, FIRST_CONTROL_PORT + 1 is the
  // last one accepted.
  if (port < FIRST_CONTROL_PORT || port - FIRST_CONTROL_PORT >= sent_.size()) return;
  sent_[port - FIRST_CONTROL_PORT] = value;
}

uint64_t Editor::window() const {
  return window_.shell() != nullptr ? window_.shell()->window() : 0;
}

LV2UI_Handle instantiate_ui(const weftline_shell::WeftlinePlugin& product,
                            LV2UI_Write_Function write, LV2UI_Controller controller,
                            LV2UI_Widget* widget, const LV2_Feature* const* features) {
  // Created outside the try block so that the handlers below can still use it.
  const Log log(features, product.lv2_uri);
  try {
    auto* instance =
        static_cast<Instance*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
    if (instance == nullptr) {
      log.error("the host offers no instance access: the editor needs the plug-in's own state");
      return nullptr;
    }
    // The feature's data pointer is itself the window id, not the address of one, hence the cast
    // to an integer below. The widget is handed back in the same form.
    const void* parent = feature(features, LV2_UI__parent);
    if (parent == nullptr) {
      log.error("the host offers no parent window for the editor");
      return nullptr;
    }
    const auto* host_resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    auto editor = Editor::open(product, *instance, reinterpret_cast<uintptr_t>(parent), write,
                               controller, host_resize);
    if (!editor) return nullptr;
    if (widget != nullptr) {
      *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(editor->window()));
    }
    return editor.release();  // owned by the host until cleanup
  } catch (const std::exception& e) {
    log.error(e.what());
  } catch (...) {
    log.error("unknown exception while opening the editor");
  }
  return nullptr;
}

// The unique_ptr takes back what instantiate_ui released and deletes the editor on return, so the
// handle is dead afterwards.
void cleanup_ui(LV2UI_Handle ui) { std::unique_ptr<Editor> owned(from(ui)); }

void port_event(LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format,
                const void* buffer) {
  // Format 0 means a plain float, the same form send_changes writes. Other messages are dropped
  // before the buffer is read.
  if (ui == nullptr || format != 0 || size != sizeof(float) || buffer == nullptr) return;
  float value = 0.0f;
  std::memcpy(&value, buffer, sizeof value);
  from(ui)->port_changed(port, value);
}

// The two interfaces offered here are the ones plugin_turtle announces for the UI, so the lists
// have to change together. The returned pointers refer to constants that live as long as the
// library.
const void* ui_extension_data(const char* uri) {
  if (uri == nullptr) return nullptr;
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &IDLE_INTERFACE;
  if (std::strcmp(uri, LV2_UI__resize) == 0) return &RESIZE_INTERFACE;
  return nullptr;
}

}  // namespace weftline_lv2
