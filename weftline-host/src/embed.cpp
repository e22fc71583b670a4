// The host side of an embedded editor: a top-level X11 window, XTEST input and read-back pixels.
#include "weftline_host/embed.hpp"

#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "xcb_util.hpp"

namespace weftline_host {

// Connects to the display DISPLAY names, makes and maps the window on its default screen, and
// returns once the server has handled all of it. A failed connection is an error that quotes
// DISPLAY.
weftline_model::Result<std::unique_ptr<HostWindow>> HostWindow::open(uint32_t width,
                                                                     uint32_t height,
                                                                     const std::string& title) {
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  // A server can refuse a handshake for a moment after a burst of connections.
  for (int attempt = 0; attempt < 5 && xcb_connection_has_error(c); ++attempt) {
    // xcb_connect returns an object even when it fails, and that object has to be released before
    // the next try.
    xcb_disconnect(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c = xcb_connect(nullptr, &screen_number);
  }
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    const char* name = std::getenv("DISPLAY");
    return weftline_model::error(
        "no X display to open a window on (DISPLAY=" + std::string(name ? name : "") + ")");
  }
  // From here on the window object owns the connection, and its destructor closes it.
  std::unique_ptr<HostWindow> w(new HostWindow());
  w->c_ = c;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  // The iterator starts at screen 0 and is stepped to the one xcb_connect reported.
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  w->root_ = screens.data->root;
  w->window_ = xcb_generate_id(c);
  // The values must stand in the order of their mask bits, the back pixel before the event mask.
  // Structure notification is what brings pump the window's DestroyNotify.
  const uint32_t values[] = {screens.data->black_pixel, XCB_EVENT_MASK_KEY_PRESS |
                                                            XCB_EVENT_MASK_KEY_RELEASE |
                                                            XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w->window_, w->root_, 0, 0, uint16_t(width),
                    uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      uint32_t(title.size()), title.data());
  w->protocols_atom_ = atom(c, "WM_PROTOCOLS");
  w->delete_atom_ = atom(c, "WM_DELETE_WINDOW");
  // With this protocol announced, a window manager sends a message when the user closes the window
  // instead of cutting the connection. pump recognises it by the two atoms stored here.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w->window_, w->protocols_atom_, XCB_ATOM_ATOM, 32,
                      1, &w->delete_atom_);
  xcb_map_window(c, w->window_);
  w->sync();
  return w;
}

// The window has to go first, since destroy still talks over the connection.
HostWindow::~HostWindow() {
  destroy();
  xcb_disconnect(c_);
}

// A second call does nothing, because the id is set to 0. That lets a caller destroy the window
// early and leave the destructor to close the connection.
void HostWindow::destroy() {
  if (window_ == 0) return;
  xcb_destroy_window(c_, window_);
  window_ = 0;
  sync();
}

void HostWindow::resize(uint32_t width, uint32_t height) {
  const uint32_t size[] = {width, height};
  xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  sync();
}

// Direct children only, in the server's order from bottom to top. The ids are copied out of the
// reply; without a reply the list is empty.
std::vector<xcb_window_t> HostWindow::children() const {
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c_, xcb_query_tree(c_, window_), nullptr));
  if (!tree) return {};
  const xcb_window_t* ids = xcb_query_tree_children(tree.p);
  return {ids, ids + xcb_query_tree_children_length(tree.p)};
}

// The position is relative to the window's parent. None means the server gave no geometry, as for
// a window already destroyed.
std::optional<HostWindow::Geometry> HostWindow::geometry(xcb_window_t window) const {
  Reply<xcb_get_geometry_reply_t> g(
      xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr));
  if (!g) return std::nullopt;
  Reply<xcb_get_window_attributes_reply_t> a(
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
  // Viewable means that the window and all its ancestors are mapped. If the attributes cannot be
  // read, it counts as not viewable.
  return Geometry{g->x, g->y, g->width, g->height, a && a->map_state == XCB_MAP_STATE_VIEWABLE};
}

std::optional<weftline_core::Pixmap> HostWindow::read_back(xcb_window_t window) const {
  const auto g = geometry(window);
  if (!g || g->width == 0 || g->height == 0) return std::nullopt;
  Reply<xcb_get_image_reply_t> image(
      xcb_get_image_reply(c_,
                          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                        uint16_t(g->width), uint16_t(g->height), ~0u),
                          nullptr));
  if (!image) return std::nullopt;
  const auto words = std::size_t(xcb_get_image_data_length(image.p)) / 4;
  // The length is in bytes, so at 16 bits a pixel there are only half as many words as pixels, and
  // the loop below would read past the data.
  if (words < std::size_t(g->width) * g->height) return std::nullopt;  // not 32-bit pixels
  const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.p));
  weftline_core::Pixmap pixmap(int32_t(g->width), int32_t(g->height));
  auto pixels = pixmap.pixels();
  // The top byte carries no colour in a 24-bit window, so it is forced to opaque: 0x00336699
  // becomes 0xff336699.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[i] | 0xff000000u;
  pixmap.mark_dirty();
  return pixmap;
}

// Takes coordinates inside the window and translates them, because the faked motion is given in
// root coordinates. If the translation fails, the pointer stays where it is.
void HostWindow::move_pointer(int32_t x, int32_t y) {
  Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      c_, xcb_translate_coordinates(c_, window_, root_, int16_t(x), int16_t(y)), nullptr));
  if (!at) return;
  xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, at->dst_x, at->dst_y, 0);
  sync();
}

// The event happens wherever the pointer is now, so call move_pointer first. Buttons use X
// numbering: 1 is left, 2 middle, 3 right.
void HostWindow::button(uint8_t x_button, bool down) {
  xcb_test_fake_input(c_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, x_button, XCB_CURRENT_TIME,
                      XCB_NONE, 0, 0, 0);
  sync();
}

// Looks for a key whose first, unshifted symbol is `keysym` and fakes its press or release; false
// means no key has it. A symbol found only on a shifted level is not matched, so the caller
// presses Shift as a key of its own.
bool HostWindow::key(uint32_t keysym, bool down) {
  const xcb_setup_t* setup = xcb_get_setup(c_);
  const uint8_t first = setup->min_keycode;
  const uint8_t count = uint8_t(setup->max_keycode - first + 1);
  Reply<xcb_get_keyboard_mapping_reply_t> map(
      xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr));
  if (!map) return false;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.p);
  const int per = map->keysyms_per_keycode;
  for (int code = 0; code < count; ++code) {
    // The table holds `per` symbols for each key in a row, so `code * per` is a key's first one.
    // The index counts from the lowest keycode: with `first` 8, index 30 is keycode 38.
    if (per > 0 && syms[code * per] == keysym) {
      xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, uint8_t(first + code),
                          XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      sync();
      return true;
    }
  }
  return false;
}

// The focus itself is not wanted. The server handles a connection's requests in order, so once
// this reply is here every earlier request has been processed.
void HostWindow::sync() const {
  std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

xcb_window_t HostWindow::input_focus() const {
  Reply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  return reply ? reply->focus : xcb_window_t{XCB_NONE};
}

void HostWindow::set_focus(xcb_window_t target) {
  // If the target later stops being viewable, the focus reverts to the pointer root.
  xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
  sync();
}

// Handles what has already arrived and returns without waiting. xcb allocates each event with
// malloc, so both ways through the loop must free it.
void HostWindow::pump() {
  while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
    // Drag messages go first, since XdndStatus and XdndFinished are client messages too and would
    // otherwise end in the switch below.
    if (drag_event(*e)) {
      std::free(e);
      continue;
    }
    // The top bit marks events sent by another client and is masked off, so they match the same
    // cases. Type 0 is an X error, which is only counted.
    switch (e->response_type & 0x7f) {
      case 0:
        ++x_errors;
        break;
      case XCB_KEY_PRESS:
        ++keys_received;
        break;
      case XCB_CLIENT_MESSAGE: {
        const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
        if (m->type == protocols_atom_ && m->data.data32[0] == delete_atom_) close_requested = true;
        break;
      }
      case XCB_DESTROY_NOTIFY:
        close_requested = true;
        break;
      default:
        break;
    }
    std::free(e);
  }
}

}  // namespace weftline_host
