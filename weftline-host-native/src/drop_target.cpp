// The receiving side of XDND (version 5): enter, position, leave and drop from the source, status
// and finished back to it, and the "text/uri-list" fetched through the XdndSelection.
#include "drop_target.hpp"

#include <string>

#include "weftline_host_native/uri_list.hpp"
#include "xcb_handles.hpp"

namespace weftline_host_native {

// Follows a drag from its first message to local paths: enter records the source and whether it
// offers a URI list, each position is delivered as a DragOver whose answer sets accepted_, and an
// accepted drop requests the data. That arrives later in selection_notify, which delivers the
// files at the last known position. The source, list and acceptance state lives across these calls
// until reset. atoms_ is a reference, so the Atoms must outlive this object.
DropTarget::DropTarget(xcb_connection_t* c, xcb_window_t window, const Atoms& atoms)
    : c_(c), window_(window), atoms_(atoms) {
  const uint32_t version = 5;
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atoms_.xdnd_aware, XCB_ATOM_ATOM, 32, 1,
                      &version);
}

void DropTarget::reset() {
  source_ = XCB_NONE;
  has_uri_list_ = false;
  accepted_ = false;
}

void DropTarget::reply(xcb_atom_t type, uint32_t d1, uint32_t d4) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = source_;
  m.type = type;
  m.data.data32[0] = window_;
  m.data.data32[1] = d1;
  m.data.data32[4] = d4;
  xcb_send_event(c_, 0, source_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
  xcb_flush(c_);
}

// Needs source_ set beforehand, because a longer type list is read from a property on that window.
bool DropTarget::offers_uri_list(const xcb_client_message_event_t& e) {
  if ((e.data.data32[1] & 1) == 0) {  // up to three types in the message itself
    for (int i = 2; i < 5; ++i) {
      if (e.data.data32[i] == atoms_.uri_list) return true;
    }
    return false;
  }
  ReplyPtr<xcb_get_property_reply_t> types(xcb_get_property_reply(
      c_, xcb_get_property(c_, 0, source_, atoms_.xdnd_type_list, XCB_ATOM_ATOM, 0, 256), nullptr));
  if (!types || types->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(types.get()));
  // The length is in bytes and an atom takes 4, so 12 bytes give 3 atoms.
  const int count = xcb_get_property_value_length(types.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == atoms_.uri_list) return true;
  }
  return false;
}

bool DropTarget::client_message(const xcb_client_message_event_t& e, const Deliver& deliver) {
  if (e.format != 32) return false;
  if (e.type == atoms_.xdnd_enter) {
    reset();
    source_ = e.data.data32[0];
    has_uri_list_ = offers_uri_list(e);
    return true;
  }
  if (e.type == atoms_.xdnd_position) {
    source_ = e.data.data32[0];
    const uint32_t packed = e.data.data32[2];
    // The root position is packed with x in the high half and y in the low: 0x00640032 gives 100
    // and 50. The signed type keeps negative coordinates.
    const int16_t root_x = int16_t(packed >> 16);
    const int16_t root_y = int16_t(packed & 0xffff);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    ReplyPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, root, window_, root_x, root_y), nullptr));
    const bool entered = !accepted_;
    // Without a translation the previous position stays in use.
    if (at) {
      x_ = at->dst_x;
      y_ = at->dst_y;
    }
    const EventStatus status = deliver(DragOver{x_, y_, entered});
    // Both are needed: a source without a URI list is refused even if the handler would accept.
    accepted_ = has_uri_list_ && status == EventStatus::AcceptCopy;
    // Bit 1: keep sending positions, the answer may change with the place.
    reply(atoms_.xdnd_status, (accepted_ ? 1u : 0u) | 2u, accepted_ ? atoms_.xdnd_action_copy : 0);
    return true;
  }
  if (e.type == atoms_.xdnd_leave) {
    deliver(DragLeft{});
    reset();
    return true;
  }
  if (e.type == atoms_.xdnd_drop) {
    source_ = e.data.data32[0];
    if (!accepted_) {
      reply(atoms_.xdnd_finished, 0, 0);
      deliver(DragLeft{});
      reset();
      return true;
    }
    // The data comes in a later event, so the state is not reset here: selection_notify still
    // needs source_ and the position.
    xcb_convert_selection(c_, window_, atoms_.xdnd_selection, atoms_.uri_list, atoms_.drop_property,
                          e.data.data32[2]);
    xcb_flush(c_);
    return true;
  }
  return false;
}

void DropTarget::selection_notify(const xcb_selection_notify_event_t& e, const Deliver& deliver) {
  if (e.selection != atoms_.xdnd_selection || source_ == XCB_NONE) return;
  std::string list;
  if (e.property != XCB_NONE) {
    // The 1 deletes the property once it is read to its end; the length limit counts 4-byte units.
    ReplyPtr<xcb_get_property_reply_t> data(
        xcb_get_property_reply(c_,
                               xcb_get_property(c_, 1, window_, atoms_.drop_property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                               nullptr));
    if (data) {
      const auto* bytes = static_cast<const char*>(xcb_get_property_value(data.get()));
      list.assign(bytes, std::size_t(xcb_get_property_value_length(data.get())));
    }
  }
  auto paths = paths_of_uri_list(list);
  const bool done = !paths.empty();
  if (done) deliver(FilesDropped{std::move(paths), x_, y_});
  // Sent for an empty result too, so the source learns that the drop is over.
  reply(atoms_.xdnd_finished, done ? 1u : 0u, done ? atoms_.xdnd_action_copy : 0);
  reset();
}

}  // namespace weftline_host_native
