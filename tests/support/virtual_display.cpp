// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/virtual_display.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace mevro::test {

using std::chrono::milliseconds;

namespace {

// One timeout, 20 seconds, shared by three waits: Xvfb reporting its display, dbus-daemon
// reporting its address, and openbox becoming ready.
constexpr milliseconds kStartTimeout{20000};

// Owns an xcb reply, which the caller must free, and frees it when the scope ends; a failed
// request leaves p null, and std::free(nullptr) does nothing.
template <class T>
struct Freed {
  T* p;
  ~Freed() { std::free(p); }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Asks for a single 32-bit item at offset 0 of any type and returns it. It gives nullopt when
// there is no reply, when the property is absent (format 0), when the format is not 32, or when
// the value has fewer than 4 bytes, since xcb reports the length in bytes.
std::optional<std::uint32_t> cardinalProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  Freed<xcb_get_property_reply_t> r{
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr)};
  if (!r || r->format != 32 || xcb_get_property_value_length(r.p) < 4) return std::nullopt;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
}

}  // namespace

VirtualDisplay::VirtualDisplay(Options options) : options_(options) {
  const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
  // Xvfb is the first element of the list, and the destructor depends on that. A std::list keeps
  // this reference valid while clients are added behind it.
  ChildProcess& server = processes_.emplace_back(
      ChildProcess::Options{{"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, {}, false, true});
  // With -displayfd 1, Xvfb chooses a free display number and writes it as one line on its
  // standard output.
  const std::optional<std::string> number = server.readLine(kStartTimeout);
  if (!number || number->empty()) throw std::runtime_error("Xvfb did not report its display");
  // For example, a reported "99" gives ":99".
  name_ = ":" + *number;
  c_ = xcb_connect(name_.c_str(), nullptr);
  if (xcb_connection_has_error(c_)) throw std::runtime_error("cannot connect to Xvfb on " + name_);
  // This is the root of the first screen, the only screen Xvfb is given here.
  root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  // Changes of the window list and of root properties wake the waits.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
  // The flush sends the event mask before any wait begins, so changes made straight after start-up
  // still wake it.
  xcb_flush(c_);
  if (options.windowManager) startWindowManager();
}

VirtualDisplay::~VirtualDisplay() {
  // Clients and the window manager go before the X server they are connected to.
  while (processes_.size() > 1) processes_.pop_back();
  // The helper's own connection closes before processes_.clear() stops the server, which is the
  // one element left.
  if (c_) xcb_disconnect(c_);
  processes_.clear();
}

Environment VirtualDisplay::clientEnvironment() const {
  return {{"DISPLAY", name_}, {"QT_QPA_PLATFORM", "xcb"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}};
}

// Keys in extra replace the defaults, so extra {"LANG", "de_DE.UTF-8"} overrides C.UTF-8. The
// returned reference stays valid until the display goes, because list elements do not move.
ChildProcess& VirtualDisplay::start(std::vector<std::string> argv, const Environment& extra) {
  Environment env = clientEnvironment();
  for (const auto& [key, value] : extra) env[key] = value;
  return processes_.emplace_back(ChildProcess::Options{std::move(argv), std::move(env), false, false});
}

void VirtualDisplay::startWindowManager() {
  // openbox names itself on the root before it is done starting, and windows mapped in
  // between are dropped; the command it runs once started marks the root as ready.
  start({"openbox", "--sm-disable", "--startup", "xprop -root -f MEVRO_WM_READY 32c -set MEVRO_WM_READY 1"});
  const xcb_atom_t ready = atom("MEVRO_WM_READY");
  // Both checks must hold. The EWMH check window alone appears too early; the property must also
  // read 1, and xprop writes it with format 32 through the startup command.
  if (!waitFor([&] { return windowManagerRunning() && cardinalProperty(c_, root_, ready) == 1u; }, kStartTimeout))
    throw std::runtime_error("openbox did not start managing " + name_);
}

// only_if_exists is 0, so an unknown name is interned rather than refused. Each call waits for one
// round trip; a failed reply gives XCB_ATOM_NONE.
xcb_atom_t VirtualDisplay::atom(const std::string& name) const {
  Freed<xcb_intern_atom_reply_t> r{
      xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr)};
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool VirtualDisplay::windowManagerRunning() const {
  const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
  const auto w = cardinalProperty(c_, root_, check);
  // The root names a check window, and that window must name itself. A stale root property that
  // points at a destroyed window gets no reply, so the result is false.
  return w && *w != 0 && cardinalProperty(c_, *w, check) == w;
}

// Events are selected on the root only to wake the wait. The drain callback empties xcb's queue
// and frees each event unread, so events do not pile up across waits.
bool VirtualDisplay::waitFor(const std::function<bool()>& condition, milliseconds timeout) const {
  return waitUntil(condition, timeout, xcb_get_file_descriptor(c_), [this] {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
  });
}

// Viewable means mapped with every ancestor mapped. An unmapped window, or one already destroyed
// (no reply), gives false.
bool VirtualDisplay::viewable(xcb_window_t window) const {
  Freed<xcb_get_window_attributes_reply_t> a{
      xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr)};
  return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The search starts at depth 2, so it visits the root's children, grandchildren and
// great-grandchildren, enough to reach a client inside a window manager's frame. A matching
// viewable window is recorded and its subtree is skipped; a match that is not viewable is
// descended into like any other window.
std::vector<xcb_window_t> VirtualDisplay::findWindows(const std::function<bool(xcb_window_t)>& match) const {
  std::vector<xcb_window_t> found;
  std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t parent, int depth) {
    // A window destroyed during the walk returns no tree, and its branch is skipped.
    Freed<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr)};
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.p);
    for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i) {
      if (match(children[i]) && viewable(children[i]))
        found.push_back(children[i]);
      else if (depth > 0)
        walk(children[i], depth - 1);
    }
  };
  walk(root_, 2);
  return found;
}

std::vector<xcb_window_t> VirtualDisplay::windowsOfProcess(pid_t pid) const {
  const xcb_atom_t pidAtom = atom("_NET_WM_PID");
  // _NET_WM_PID is compared as an unsigned 32-bit value.
  return findWindows(
      [&](xcb_window_t w) { return cardinalProperty(c_, w, pidAtom) == static_cast<std::uint32_t>(pid); });
}

std::vector<xcb_window_t> VirtualDisplay::windowsOfClass(const std::string& instance) const {
  return findWindows([&](xcb_window_t w) {
    Freed<xcb_get_property_reply_t> r{
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr)};
    if (!r || r->format != 8) return false;
    const std::string value(static_cast<const char*>(xcb_get_property_value(r.p)),
                            static_cast<std::size_t>(xcb_get_property_value_length(r.p)));
    // WM_CLASS holds "instance\0class\0", and only the part before the first NUL is compared. For
    // example, "xmessage\0Xmessage\0" yields "xmessage".
    return value.substr(0, value.find('\0')) == instance;
  });
}

xcb_window_t VirtualDisplay::createWindow(int x, int y, int width, int height, std::uint32_t rgb,
                                          std::optional<std::string> title) {
  const xcb_window_t w = xcb_generate_id(c_);
  const std::uint32_t values[] = {rgb};
  // Coordinates and sizes are cast to the 16-bit protocol fields. The background pixel paints the
  // window without any drawing by the helper.
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                    static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
  if (title)
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title->size()), title->data());
  // Ask the window manager to keep the requested place.
  const std::uint32_t hints[18] = {1u | 2u | 4u | 8u, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  // WM_SIZE_HINTS has 18 32-bit fields. Flags 1|2|4|8 mark the user- and program-specified
  // position and size carried in fields 1 to 4; all other fields stay zero.
  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
  // The window is only requested to map here; under a window manager it becomes viewable later, so
  // callers wait on viewable().
  xcb_map_window(c_, w);
  xcb_flush(c_);
  return w;
}

void VirtualDisplay::raise(xcb_window_t window) {
  if (windowManagerRunning()) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;  // from a pager: obeyed without focus-stealing checks
    // The EWMH request goes to the root with the redirect and notify masks, so the window manager
    // receives it.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
  } else {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
  xcb_flush(c_);
}

// An unknown name is interned by atom(), and the X server ignores deleting a property the window
// does not have.
void VirtualDisplay::deleteProperty(xcb_window_t window, const std::string& property) {
  xcb_delete_property(c_, window, atom(property));
  xcb_flush(c_);
}

SessionBus::SessionBus()
    : daemon_(ChildProcess::Options{{"dbus-daemon", "--session", "--nofork", "--print-address=1"}, {}, false, true}) {
  // --print-address=1 makes dbus-daemon write its bus address as one line on standard output.
  const std::optional<std::string> line = daemon_.readLine(kStartTimeout);
  if (!line || line->empty()) throw std::runtime_error("dbus-daemon did not report its address");
  address_ = *line;
}

}  // namespace mevro::test
