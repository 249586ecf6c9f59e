// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/tray_host_watcher.h"

#include <QSocketNotifier>

#include <string>

#include "platform/x11/xcb_reply.h"

namespace mevro::platform {

namespace {

// Passing 0 for only_if_exists makes the server create the atom when it has none. XCB_NONE comes
// back only when no reply arrived.
xcb_atom_t internAtom(xcb_connection_t* c, const std::string& name) {
  const auto reply = x11::getReply(xcb_intern_atom_reply, c,
                                   xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
  return reply ? reply->atom : XCB_NONE;
}

}  // namespace

TrayHostWatcher::TrayHostWatcher(QObject* parent) : QObject(parent) {
  // Without DISPLAY, c_ stays null: active() is false and no notifier is ever made.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
  int screenNumber = 0;
  // A failed xcb_connect still has to be disconnected, hence the xcb_disconnect before each early
  // return.
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Walks the root list to the screen DISPLAY named; a number past the last screen leaves rem at
  // zero.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(c);
    return;
  }
  c_ = c;
  root_ = it.data->root;
  // For screen 0 this is _NET_SYSTEM_TRAY_S0.
  selection_ = internAtom(c_, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
  manager_ = internAtom(c_, "MANAGER");
  // A new tray announces itself to the root window's StructureNotify listeners.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // Without StructureNotify on the root, the MANAGER announcement of a tray started later would
  // not reach this connection.
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
  // Reads the owner before listening, so present() is right from the start. The flush below sends
  // the pending requests.
  refresh();
  notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TrayHostWatcher::onReadable);
  xcb_flush(c_);
}

TrayHostWatcher::~TrayHostWatcher() {
  if (c_) xcb_disconnect(c_);
}

void TrayHostWatcher::onReadable() {
  if (xcb_connection_has_error(c_)) {
    notifier_->setEnabled(false);
    return;
  }
  // Events read while the owner was asked for wait in xcb's queue: drain until none
  // matters any more.
  while (true) {
    bool recheck = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      // The high bit marks events sent by another client, as a MANAGER message is; masking it lets
      // the type compare.
      const auto type = event->response_type & 0x7F;
      if (type == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        // A MANAGER message carries the selection atom in its second data word; only a message
        // about our tray selection counts.
        recheck = recheck || (message->type == manager_ && message->data.data32[1] == selection_);
      } else if (type == XCB_DESTROY_NOTIFY) {
        recheck = recheck || reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner_;
      }
      std::free(event);
    }
    // refresh() makes round trips, and events arriving during them are queued without waking the
    // notifier. So the loop polls again until a pass finds nothing relevant.
    if (!recheck) break;
    const bool was = present();
    refresh();
    // Fires only when present() flips, not when one tray directly replaces another.
    if (present() != was) emit presenceChanged(present());
  }
}

bool TrayHostWatcher::refresh() {
  const xcb_window_t before = owner_;
  while (true) {
    const auto reply = x11::getReply(xcb_get_selection_owner_reply, c_, xcb_get_selection_owner(c_, selection_));
    const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
    if (owner == XCB_NONE) {
      owner_ = XCB_NONE;
      break;
    }
    // Its end comes as a DestroyNotify; a window already gone refuses the mask, and the
    // owner is asked for again.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (x11::succeeded(c_, xcb_change_window_attributes_checked(c_, owner, XCB_CW_EVENT_MASK, &mask))) {
      owner_ = owner;
      break;
    }
  }
  // Compared with the owner before the call, so a new panel taking over from the old one counts as
  // a change.
  return owner_ != before;
}

}  // namespace mevro::platform
