// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ownership of xcb replies, and fetching a reply with its X error trapped: an error of
// a request made here is freed on the spot and never reaches another error handler.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace mevro::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// The reply to `cookie`, or null when the request failed (the error is dropped).
template <class R, class C>
XcbReply<R> getReply(R* (*fetch)(xcb_connection_t*, C, xcb_generic_error_t**), xcb_connection_t* c, C cookie) {
  xcb_generic_error_t* error = nullptr;
  R* reply = fetch(c, cookie, &error);
  std::free(error);
  return XcbReply<R>(reply);
}

// Waits for a checked request without a reply; false when it failed.
inline bool succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  return !error;
}

}  // namespace mevro::x11
