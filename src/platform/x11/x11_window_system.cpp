// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/x11_window_system.h"

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/storage/codepage.h"
#include "platform/x11/x11_image.h"
#include "platform/x11/x11_text.h"
#include "platform/x11/xcb_reply.h"

namespace mevro::x11 {

namespace {

// Longest title read, in 32-bit units of a property.
constexpr std::uint32_t kTitleLongs = 16384;
// How deep a frame is searched for the client window inside it.
constexpr int kFrameDepth = 4;

// The atom is created if it does not exist yet, because only_if_exists is 0. A failed request
// yields XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name) {
  auto reply =
      getReply(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The view points into the reply, so it is valid only while the reply lives. A null reply, or a
// property with 16- or 32-bit units, reads as empty.
std::string_view propertyText(const xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(reply)),
          static_cast<std::size_t>(xcb_get_property_value_length(reply))};
}

std::string toCodePage(const std::string& utf8) {
  std::string out;
  encode(utf8, out);
  return out;
}

}  // namespace

// A broken connection, a screen number past the last screen, or EWMH atoms that cannot be interned
// all leave ready_ false. In that state every query answers nothing.
X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screenNumber, bool owned, std::string displayName)
    : displayName_(std::move(displayName)), c_(connection), owned_(owned) {
  if (!c_ || xcb_connection_has_error(c_)) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
  for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
  if (!it.rem) return;
  root_ = it.data->root;
  // All EWMH atom requests go out together, and their replies are collected in one call.
  xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c_, &ewmh_);
  xcb_generic_error_t* error = nullptr;
  const bool atoms = xcb_ewmh_init_atoms_replies(&ewmh_, cookies, &error) != 0;
  std::free(error);
  if (!atoms) return;
  wmState_ = internAtom(c_, "WM_STATE");
  wmDeleteWindow_ = internAtom(c_, "WM_DELETE_WINDOW");
  compoundText_ = internAtom(c_, "COMPOUND_TEXT");
  ready_ = true;
}

X11WindowSystem::~X11WindowSystem() {
  stopRedrawWatch();
  if (ready_) xcb_ewmh_connection_wipe(&ewmh_);
  if (owned_ && c_) xcb_disconnect(c_);
}

// xcb_connect returns a connection object even when the display cannot be reached; the constructor
// then sees the error and stays unready. The screen used is the one the display name selects.
std::unique_ptr<X11WindowSystem> X11WindowSystem::connect(const char* displayName) {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(displayName, &screen);
  return std::make_unique<X11WindowSystem>(c, screen, true, displayName ? displayName : "");
}

bool X11WindowSystem::usable() const { return ready_ && !xcb_connection_has_error(c_); }

// Reads _NET_SUPPORTING_WM_CHECK from the root, then the same property on the window it names.
// Only a window that names itself counts as a live manager.
xcb_window_t X11WindowSystem::liveWindowManager() {
  if (!usable()) return 0;
  // Properties a manager that died left on the root name a window that no longer
  // exists, or one that no longer names itself.
  xcb_window_t check = 0, self = 0;
  xcb_generic_error_t* error = nullptr;
  if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root_), &check,
                                              &error)) {
    std::free(error);
    return 0;
  }
  if (!xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, check), &self, &error)) {
    std::free(error);
    return 0;
  }
  return check != 0 && self == check ? check : 0;
}

// Reads _NET_CLIENT_LIST_STACKING from the root of the EWMH screen 0. It returns nullopt when no
// live manager runs or the property cannot be read; topLevelWindows then falls back to walking the
// window tree.
std::optional<std::vector<xcb_window_t>> X11WindowSystem::stackingFromWindowManager() {
  std::vector<xcb_window_t> out;
  if (!liveWindowManager()) return std::nullopt;
  xcb_ewmh_get_windows_reply_t list{};
  xcb_generic_error_t* error = nullptr;
  if (!xcb_ewmh_get_client_list_stacking_reply(&ewmh_, xcb_ewmh_get_client_list_stacking(&ewmh_, 0), &list, &error)) {
    std::free(error);
    return std::nullopt;
  }
  out.assign(list.windows, list.windows + list.windows_len);
  xcb_ewmh_get_windows_reply_wipe(&list);
  // Callers receive the list top first.
  std::reverse(out.begin(), out.end());  // the list runs bottom to top
  return out;
}

// The direct children are checked first: the first child in tree order that carries WM_STATE of
// any type wins. Only when none does is each child searched with one level less. The search gives
// 0 at depth 0 or when nothing is found. With kFrameDepth 4, a client nested up to four levels
// below the frame is found.
xcb_window_t X11WindowSystem::clientBelow(xcb_window_t frame, int depth) {
  auto tree = getReply(xcb_query_tree_reply, c_, xcb_query_tree(c_, frame));
  if (!tree || depth <= 0) return 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_property_cookie_t> states;
  for (int i = 0; i < count; ++i)
    states.push_back(xcb_get_property(c_, 0, children[i], wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
  xcb_window_t found = 0;
  // Every reply is read even after a match, so no cookie is left unanswered.
  for (int i = 0; i < count; ++i) {
    auto state = getReply(xcb_get_property_reply, c_, states[static_cast<std::size_t>(i)]);
    if (!found && state && state->type != XCB_ATOM_NONE) found = children[i];
  }
  for (int i = 0; i < count && !found; ++i) found = clientBelow(children[i], depth - 1);
  return found;
}

// Keeps the viewable children of the root that are not override-redirect. A child without WM_STATE
// is treated as a frame and replaced by the client found inside it.
std::vector<xcb_window_t> X11WindowSystem::stackingFromTree() {
  std::vector<xcb_window_t> out;
  auto tree = getReply(xcb_query_tree_reply, c_, xcb_query_tree(c_, root_));
  if (!tree) return out;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const auto count = static_cast<std::size_t>(xcb_query_tree_children_length(tree.get()));
  std::vector<xcb_get_window_attributes_cookie_t> attributes;
  std::vector<xcb_get_property_cookie_t> states;
  // Both requests for every child go out before any reply is awaited.
  for (std::size_t i = 0; i < count; ++i) {
    attributes.push_back(xcb_get_window_attributes(c_, children[i]));
    states.push_back(xcb_get_property(c_, 0, children[i], wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
  }
  for (std::size_t i = 0; i < count; ++i) {
    auto a = getReply(xcb_get_window_attributes_reply, c_, attributes[i]);
    auto state = getReply(xcb_get_property_reply, c_, states[i]);
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE || a->override_redirect) continue;
    xcb_window_t client = children[i];
    if (!state || state->type == XCB_ATOM_NONE) {
      // A frame of a window manager: the client is the descendant with WM_STATE. A
      // window without one anywhere (no manager) stands for itself.
      if (const xcb_window_t inner = clientBelow(children[i], kFrameDepth)) client = inner;
    }
    out.push_back(client);
  }
  std::reverse(out.begin(), out.end());  // the tree runs bottom to top
  return out;
}

// Reads _NET_WM_NAME as UTF8_STRING and WM_NAME of any type, each up to kTitleLongs*4 = 65536
// bytes, with all requests sent before any reply. _NET_WM_NAME takes precedence; otherwise WM_NAME
// is decoded according to its type. The result has one entry per window, in the same order, and a
// missing name gives "".
std::vector<std::string> X11WindowSystem::titlesUtf8(const std::vector<xcb_window_t>& windows) {
  std::vector<xcb_get_property_cookie_t> netNames, names;
  for (xcb_window_t w : windows) {
    netNames.push_back(xcb_get_property(c_, 0, w, ewmh_._NET_WM_NAME, ewmh_.UTF8_STRING, 0, kTitleLongs));
    names.push_back(xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleLongs));
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    auto netName = getReply(xcb_get_property_reply, c_, netNames[i]);
    auto name = getReply(xcb_get_property_reply, c_, names[i]);
    // A _NET_WM_NAME stored with a type other than UTF8_STRING comes back with that type and no
    // value, so the code falls through to WM_NAME.
    if (netName && netName->type == ewmh_.UTF8_STRING) {
      out.emplace_back(propertyText(netName.get()));
    } else if (name && name->type == compoundText_) {
      out.push_back(compoundTextToUtf8(propertyText(name.get())));
    } else if (name && name->type == ewmh_.UTF8_STRING) {
      out.emplace_back(propertyText(name.get()));
    } else {
      // When both replies are null, propertyText gives an empty view, so the title is "".
      out.push_back(latin1ToUtf8(propertyText(name.get())));  // STRING, and any other 8-bit text
    }
  }
  return out;
}

// Windows come top first, from the manager's stacking list when a live manager runs, and from the
// window tree otherwise. All titles are fetched in one batch.
std::vector<TopLevelWindow> X11WindowSystem::topLevelWindows() {
  std::vector<TopLevelWindow> out;
  if (!usable()) return out;
  std::optional<std::vector<xcb_window_t>> managed = stackingFromWindowManager();
  const std::vector<xcb_window_t> windows = managed ? std::move(*managed) : stackingFromTree();
  const std::vector<std::string> titles = titlesUtf8(windows);
  out.reserve(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) out.push_back({windows[i], toCodePage(titles[i])});
  return out;
}

std::string X11WindowSystem::windowTitle(WindowHandle window) {
  if (!usable() || window == 0) return {};
  // titlesUtf8 returns exactly one entry for the one window, so front() is valid.
  return toCodePage(titlesUtf8({window}).front());
}

std::string X11WindowSystem::windowTitleUtf8(WindowHandle window) {
  if (!usable() || window == 0) return {};
  return titlesUtf8({window}).front();
}

// The root's size. Its origin is always 0,0.
std::optional<ScreenRect> X11WindowSystem::screenRect() {
  auto g = getReply(xcb_get_geometry_reply, c_, xcb_get_geometry(c_, root_));
  if (!g) return std::nullopt;
  return ScreenRect{0, 0, g->width, g->height};
}

// The outer rectangle: the window's origin on the root and its size, grown by the border width on
// every side, then by _NET_FRAME_EXTENTS when these are set. Example: a window at (100,50),
// 640x480, border 0, extents left 4, right 4, top 30, bottom 4 gives left 96, top 20, right 744,
// bottom 534.
std::optional<ScreenRect> X11WindowSystem::windowRect(WindowHandle window) {
  if (!usable() || window == 0) return std::nullopt;
  if (window == root_) return screenRect();
  const auto geometryCookie = xcb_get_geometry(c_, window);
  const auto originCookie = xcb_translate_coordinates(c_, window, root_, 0, 0);
  const auto extentsCookie = xcb_ewmh_get_frame_extents(&ewmh_, window);
  auto g = getReply(xcb_get_geometry_reply, c_, geometryCookie);
  auto origin = getReply(xcb_translate_coordinates_reply, c_, originCookie);
  xcb_ewmh_get_extents_reply_t extents{};
  xcb_generic_error_t* error = nullptr;
  // The extents reply is taken before the geometry check, so it is consumed even when that check
  // fails.
  const bool framed = xcb_ewmh_get_frame_extents_reply(&ewmh_, extentsCookie, &extents, &error) != 0;
  std::free(error);
  if (!g || !origin) return std::nullopt;
  const int border = g->border_width;
  ScreenRect r{origin->dst_x - border, origin->dst_y - border, origin->dst_x + g->width + border,
               origin->dst_y + g->height + border};
  if (framed) {
    r.left -= static_cast<int>(extents.left);
    r.top -= static_cast<int>(extents.top);
    r.right += static_cast<int>(extents.right);
    r.bottom += static_cast<int>(extents.bottom);
  }
  return r;
}

// Reads _NET_WM_PID. The result is 0 when the property is absent, is 0, or does not fit an int.
int X11WindowSystem::windowProcess(WindowHandle window) {
  if (!usable()) return 0;
  std::uint32_t pid = 0;
  xcb_generic_error_t* error = nullptr;
  if (!xcb_ewmh_get_wm_pid_reply(&ewmh_, xcb_ewmh_get_wm_pid(&ewmh_, window), &pid, &error)) {
    std::free(error);
    return 0;
  }
  return pid > 0 && pid <= 0x7fffffff ? static_cast<int>(pid) : 0;
}

// With no handle or an unusable connection the answer is true, so such a window is never judged
// hidden. Otherwise the window is off screen when it is gone, not viewable, iconic in WM_STATE,
// has _NET_WM_STATE_HIDDEN, or sits on another desktop. All five requests go out before any reply
// is read.
bool X11WindowSystem::windowOnScreen(WindowHandle window) {
  if (!usable() || window == 0) return true;
  if (window == root_) return true;
  const auto attributesCookie = xcb_get_window_attributes(c_, window);
  // WM_STATE is read with its own atom as the type, and only its first 32-bit unit, the state.
  const auto wmStateCookie = xcb_get_property(c_, 0, window, wmState_, wmState_, 0, 1);
  const auto netStateCookie = xcb_ewmh_get_wm_state(&ewmh_, window);
  const auto desktopCookie = xcb_ewmh_get_wm_desktop(&ewmh_, window);
  const auto currentCookie = xcb_ewmh_get_current_desktop(&ewmh_, 0);
  auto attributes = getReply(xcb_get_window_attributes_reply, c_, attributesCookie);
  auto wmState = getReply(xcb_get_property_reply, c_, wmStateCookie);
  xcb_generic_error_t* error = nullptr;
  xcb_ewmh_get_atoms_reply_t netState{};
  bool hidden = false;
  if (xcb_ewmh_get_wm_state_reply(&ewmh_, netStateCookie, &netState, &error)) {
    hidden = std::find(netState.atoms, netState.atoms + netState.atoms_len, ewmh_._NET_WM_STATE_HIDDEN) !=
             netState.atoms + netState.atoms_len;
    xcb_ewmh_get_atoms_reply_wipe(&netState);
  }
  std::free(error);
  error = nullptr;
  std::uint32_t desktop = 0, current = 0;
  const bool hasDesktop = xcb_ewmh_get_wm_desktop_reply(&ewmh_, desktopCookie, &desktop, &error) != 0;
  std::free(error);
  error = nullptr;
  const bool hasCurrent = xcb_ewmh_get_current_desktop_reply(&ewmh_, currentCookie, &current, &error) != 0;
  std::free(error);
  // The checks run only after every reply has been collected, so no reply is left pending when one
  // of them returns early.
  if (!attributes) return false;  // gone
  // A window manager unmaps (the frames of) minimised windows and those of other desktops.
  if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
  constexpr std::uint32_t kIconicState = 3;
  if (wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4 &&
      *static_cast<const std::uint32_t*>(xcb_get_property_value(wmState.get())) == kIconicState)
    return false;
  if (hidden) return false;
  constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
  // The desktop number is compared only when both it and the current desktop are known. 0xFFFFFFFF
  // means the window is shown on all desktops.
  if (hasDesktop && hasCurrent && desktop != kAllDesktops && desktop != current) return false;
  return true;
}

WindowHandle X11WindowSystem::desktopWindow() { return usable() ? root_ : 0; }

// The rectangle is clipped to the root before reading. The image is read from the root in Z-pixmap
// format with all planes (~0u).
std::optional<DibSection> X11WindowSystem::capture(const ScreenRect& rect) {
  if (!usable()) return std::nullopt;
  const std::optional<ScreenRect> screen = screenRect();
  if (!screen) return std::nullopt;
  // Parts off the screen cannot be read at all: the request would fail as a whole.
  const ScreenRect r = rect.intersected(*screen);
  if (r.empty()) return std::nullopt;
  auto image = getReply(xcb_get_image_reply, c_,
                        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(r.left),
                                      static_cast<std::int16_t>(r.top), static_cast<std::uint16_t>(r.width()),
                                      static_cast<std::uint16_t>(r.height()), ~0u));
  if (!image) return std::nullopt;
  return imageToDib(c_, image.get(), r.width(), r.height());
}

// Opens a second connection to the same display; an empty name means the one $DISPLAY names. The
// Damage extension must be present, and its version is queried before any Damage request. Any
// failure tears the watch down and returns false.
bool X11WindowSystem::startRedrawWatch(const std::vector<WindowHandle>& leaving) {
  stopRedrawWatch();
  if (!usable()) return false;
  int screen = 0;
  watch_ = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), &screen);
  const xcb_query_extension_reply_t* extension =
      xcb_connection_has_error(watch_) ? nullptr : xcb_get_extension_data(watch_, &xcb_damage_id);
  auto version = extension && extension->present
                     ? getReply(xcb_damage_query_version_reply, watch_,
                                xcb_damage_query_version(watch_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION))
                     : nullptr;
  if (!version) {
    stopRedrawWatch();
    return false;
  }
  damageEvent_ = extension->first_event;
  // Each leaving window reports when it leaves the screen; one already gone is not waited for.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  // The event mask is set before the map states are read. An unmap the server handles after that
  // read is therefore still reported. Windows already unmapped, or already gone, are never added
  // to leaving_.
  for (WindowHandle w : leaving) xcb_change_window_attributes(watch_, w, XCB_CW_EVENT_MASK, &mask);
  std::vector<xcb_get_window_attributes_cookie_t> states;
  for (WindowHandle w : leaving) states.push_back(xcb_get_window_attributes(watch_, w));
  for (std::size_t i = 0; i < leaving.size(); ++i) {
    auto a = getReply(xcb_get_window_attributes_reply, watch_, states[i]);
    if (a && a->map_state != XCB_MAP_STATE_UNMAPPED) leaving_.insert(leaving[i]);
  }
  // Every drawing on the screen, each as its own rectangle (the root includes its children).
  damage_ = xcb_generate_id(watch_);
  // The raw-rectangles level sends one event per drawing, with nothing accumulated. That is why
  // the damage object is never reset while the watch runs.
  if (!succeeded(watch_, xcb_damage_create_checked(watch_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES))) {
    damage_ = 0;
    stopRedrawWatch();
    return false;
  }
  return true;
}

bool X11WindowSystem::takeWatchEvent(xcb_generic_event_t* event, std::vector<ScreenRect>& area) {
  // The top bit, which marks events sent with SendEvent, is masked off.
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == XCB_UNMAP_NOTIFY) {
    const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
    // event equal to window means the report came through the window's own structure mask, not
    // through a parent's.
    if (unmap->event == unmap->window) leaving_.erase(unmap->window);
  } else if (type == XCB_DESTROY_NOTIFY) {
    leaving_.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
  } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY && leaving_.empty()) {
    // Drawing before the last of the leaving windows went may be theirs: only what
    // comes after counts.
    const auto* damage = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
    const ScreenRect drawn{damage->area.x, damage->area.y, damage->area.x + damage->area.width,
                           damage->area.y + damage->area.height};
    area = withoutRect(area, drawn);
  }
  std::free(event);
  return true;
}

// Without a watch the result is true only for an empty area. Otherwise it waits until every
// leaving window is gone and no area remains, or until the deadline passes or the connection
// breaks. Queued events are drained before waiting.
bool X11WindowSystem::waitRedrawn(const std::vector<ScreenRect>& area, std::chrono::milliseconds limit) {
  if (!watch_) return area.empty();
  std::vector<ScreenRect> left = area;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!leaving_.empty() || !left.empty()) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(watch_)) {
      takeWatchEvent(event, left);
      continue;
    }
    if (xcb_connection_has_error(watch_)) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    pollfd fd{xcb_get_file_descriptor(watch_), POLLIN, 0};
    // The duration cast rounds down, so one millisecond is added. With 2.7 ms left the wait is 3
    // ms, not 2, and the loop does not wake just before the deadline.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    ::poll(&fd, 1, static_cast<int>(wait));
  }
  return true;
}

// Can be called when no watch runs; it then only clears the state. The damage object is destroyed
// only on a healthy connection, before the disconnect.
void X11WindowSystem::stopRedrawWatch() {
  if (watch_) {
    if (damage_ && !xcb_connection_has_error(watch_)) xcb_damage_destroy(watch_, damage_);
    xcb_disconnect(watch_);
  }
  watch_ = nullptr;
  damage_ = 0;
  leaving_.clear();
}

// Sends a 32-bit ClientMessage carrying five data words. The checked send reports failure through
// succeeded.
bool X11WindowSystem::sendClientMessage(xcb_window_t destination, xcb_window_t window, xcb_atom_t type,
                                        std::uint32_t mask, const std::uint32_t (&data)[5]) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  std::memcpy(event.data.data32, data, sizeof data);
  return succeeded(c_, xcb_send_event_checked(c_, 0, destination, mask, reinterpret_cast<const char*>(&event)));
}

// Checks _NET_SUPPORTED on the root, but only while a live manager runs, since a dead manager's
// stale list could still name _NET_CLOSE_WINDOW.
bool X11WindowSystem::supportsNetClose() {
  if (!liveWindowManager()) return false;
  xcb_ewmh_get_atoms_reply_t supported{};
  xcb_generic_error_t* error = nullptr;
  if (!xcb_ewmh_get_supported_reply(&ewmh_, xcb_ewmh_get_supported(&ewmh_, 0), &supported, &error)) {
    std::free(error);
    return false;
  }
  const bool listed = std::find(supported.atoms, supported.atoms + supported.atoms_len, ewmh_._NET_CLOSE_WINDOW) !=
                      supported.atoms + supported.atoms_len;
  xcb_ewmh_get_atoms_reply_wipe(&supported);
  return listed;
}

// Fails for the root or for a window that no longer exists. It prefers asking the manager through
// the root with _NET_CLOSE_WINDOW. Otherwise it sends WM_DELETE_WINDOW, but only to a client that
// lists it in WM_PROTOCOLS; neither path kills the client.
bool X11WindowSystem::closeWindow(WindowHandle window) {
  if (!usable() || window == 0 || window == root_) return false;
  if (!getReply(xcb_get_window_attributes_reply, c_, xcb_get_window_attributes(c_, window))) return false;
  if (supportsNetClose()) {
    // Timestamp 0, source 2: a request on the user's behalf from a pager-like tool.
    const std::uint32_t data[5] = {XCB_CURRENT_TIME, 2, 0, 0, 0};
    return sendClientMessage(root_, window, ewmh_._NET_CLOSE_WINDOW,
                             XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, data);
  }
  xcb_icccm_get_wm_protocols_reply_t protocols{};
  xcb_generic_error_t* error = nullptr;
  if (!xcb_icccm_get_wm_protocols_reply(c_, xcb_icccm_get_wm_protocols(c_, window, ewmh_.WM_PROTOCOLS), &protocols,
                                        &error)) {
    std::free(error);
    return false;
  }
  const bool takesDelete = std::find(protocols.atoms, protocols.atoms + protocols.atoms_len, wmDeleteWindow_) !=
                           protocols.atoms + protocols.atoms_len;
  xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
  if (!takesDelete) return false;
  const std::uint32_t data[5] = {wmDeleteWindow_, XCB_CURRENT_TIME, 0, 0, 0};
  // An empty event mask delivers the message to the client that created the window.
  return sendClientMessage(window, window, ewmh_.WM_PROTOCOLS, XCB_EVENT_MASK_NO_EVENT, data);
}

}  // namespace mevro::x11
