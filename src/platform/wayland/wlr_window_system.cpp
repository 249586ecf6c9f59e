// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/wlr_window_system.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>

#include "core/storage/codepage.h"
#include "platform/wayland/sway_ipc.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client.h"
#include "wlr-screencopy-unstable-v1-client.h"

namespace mevro::wayland {
namespace {

// How long one answer of the compositor may take before the request counts as failed.
constexpr std::chrono::milliseconds kAnswerTimeout(3000);
// The handle of the whole screen (all outputs); window handles count up from 1.
constexpr WindowHandle kDesktop = 0xffffffffu;

// wl_shm formats whose pixels the picture can take: 32 bits a pixel, in memory either
// blue, green, red, x (XRGB8888 and ARGB8888 on a little-endian word) or red, green,
// blue, x (XBGR8888 and ABGR8888).
bool blueFirst(std::uint32_t format) { return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888; }
// With blueFirst, these are the only formats the frame listener accepts, so every picture has 4
// bytes a pixel with green second.
bool redFirst(std::uint32_t format) { return format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888; }

// One wl_output the registry announced, kept in a std::list so the pointer its listener holds
// stays valid while other outputs are added or removed.
struct Output {
  wl_output* output = nullptr;
  std::uint32_t name = 0;
  int x = 0, y = 0;                     // the output's place in the layout
  int pixelWidth = 0, pixelHeight = 0;  // the current mode
  // A wl_output transform value; the odd ones turn the output by a quarter.
  int transform = WL_OUTPUT_TRANSFORM_NORMAL;
  // The integer factor from the scale event: output pixels per layout unit along each side.
  int scale = 1;

  // Where the output stands in the layout, in layout units.
  ScreenRect rect() const {
    // Transforms 1, 3, 5 and 7 swap the mode's width and height.
    const bool turned = transform % 2 == 1;  // 90 and 270 degrees, flipped or not
    // Keeps a zero or negative scale from dividing by zero.
    const int s = std::max(scale, 1);
    // For example, a 3840x2160 mode at scale 2 turned 90 degrees gives 1080 wide and 1920 high in
    // layout units.
    const int w = (turned ? pixelHeight : pixelWidth) / s, h = (turned ? pixelWidth : pixelHeight) / s;
    return {x, y, x + w, y + h};
  }
};

// One foreign-toplevel handle, held in a std::list so the pointer given to its listener stays
// valid; its id stays with it until the handle is dropped.
struct Toplevel {
  zwlr_foreign_toplevel_handle_v1* handle = nullptr;
  WindowHandle id = 0;
  std::string title;  // UTF-8
  std::string appId;
  bool activated = false;
  bool minimized = false;
  // Set by the closed event; the entry lives on until currentWindows destroys the handle and drops
  // it.
  bool closed = false;
};

// One picture of an output, as the compositor wrote it into shared memory.
struct OutputPicture {
  std::uint32_t format = 0, width = 0, height = 0, stride = 0;
  bool yInverted = false;
  // Only the first offer of such a format is kept.
  bool offered = false;  // a buffer of a format the picture can take was offered
  // offered or failed ends the first wait in pictureOf, ready or failed the second.
  bool ready = false, failed = false;
  std::vector<std::uint8_t> pixels;
};

// What the compositor offers on the connection, kept up to date by its events.
struct Globals {
  wl_registry* registry = nullptr;
  wl_shm* shm = nullptr;
  zwlr_foreign_toplevel_manager_v1* toplevelManager = nullptr;
  zwlr_screencopy_manager_v1* screencopy = nullptr;
  std::list<Output> outputs;
  std::list<Toplevel> toplevels;  // in the order the compositor announced them
  // Starts at 1 so that 0 never names a window.
  WindowHandle nextId = 1;
};

// Only geometry, the current mode and scale are kept; done needs no work because rect() is
// computed on demand. The outputs are bound at version 2, which has no name or description events.
const wl_output_listener kOutputListener = {
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
           const char*, const char*, std::int32_t transform) {
          auto* o = static_cast<Output*>(data);
          o->x = x;
          o->y = y;
          o->transform = transform;
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
          auto* o = static_cast<Output*>(data);
          // Modes not flagged current are ones the output could switch to, not what it shows.
          if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
          o->pixelWidth = width;
          o->pixelHeight = height;
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->scale = factor; },
    .name = nullptr,
    .description = nullptr,
};

// Fills the Toplevel each handle was registered with, as the compositor announces changes.
const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener = {
    .title = [](void* data, zwlr_foreign_toplevel_handle_v1*,
                const char* title) { static_cast<Toplevel*>(data)->title = title ? title : ""; },
    .app_id = [](void* data, zwlr_foreign_toplevel_handle_v1*,
                 const char* appId) { static_cast<Toplevel*>(data)->appId = appId ? appId : ""; },
    .output_enter = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    .output_leave = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    .state =
        [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
          auto* t = static_cast<Toplevel*>(data);
          // Each state event carries the whole set of states, so both flags are cleared and set
          // again from the array.
          t->activated = t->minimized = false;
          const auto* state = static_cast<const std::uint32_t*>(states->data);
          // The array's size is in bytes.
          for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t->activated = true;
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) t->minimized = true;
          }
        },
    .done = [](void*, zwlr_foreign_toplevel_handle_v1*) {},
    .closed = [](void* data, zwlr_foreign_toplevel_handle_v1*) { static_cast<Toplevel*>(data)->closed = true; },
    .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
};

// Each window the compositor announces gets a new Toplevel entry with the next id.
const zwlr_foreign_toplevel_manager_v1_listener kManagerListener = {
    .toplevel =
        [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
          auto* g = static_cast<Globals*>(data);
          // emplace_back on the list gives t an address that stays fixed for the listener.
          Toplevel& t = g->toplevels.emplace_back();
          t.handle = handle;
          t.id = g->nextId++;
          zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, &t);
        },
    .finished = [](void*, zwlr_foreign_toplevel_manager_v1*) {},
};

const zwlr_screencopy_frame_v1_listener kFrameListener = {
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
           std::uint32_t stride) {
          auto* p = static_cast<OutputPicture*>(data);
          // Later offers, and offers in formats the copy loop cannot read, are ignored.
          if (p->offered || !(blueFirst(format) || redFirst(format))) return;
          p->offered = true;
          p->format = format;
          p->width = width;
          p->height = height;
          p->stride = stride;
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
          // With Y_INVERT the rows lie bottom to top; capture reads them flipped.
          static_cast<OutputPicture*>(data)->yInverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) { static_cast<OutputPicture*>(data)->ready = true; },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<OutputPicture*>(data)->failed = true; },
    .damage = nullptr,
    .linux_dmabuf = nullptr,
    .buffer_done = nullptr,
};

// Binds the globals at the lower of the compositor's version and the version this code handles.
const wl_registry_listener kRegistryListener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
          auto* g = static_cast<Globals*>(data);
          const auto bind = [&](const wl_interface* type, std::uint32_t highest) {
            return wl_registry_bind(registry, name, type, std::min(version, highest));
          };
          const std::string_view what(interface);
          // Only the first shm and managers are bound; every output gets its own entry.
          if (what == wl_shm_interface.name && !g->shm) {
            g->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
          } else if (what == wl_output_interface.name) {
            Output& o = g->outputs.emplace_back();
            o.name = name;
            o.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            wl_output_add_listener(o.output, &kOutputListener, &o);
          } else if (what == zwlr_foreign_toplevel_manager_v1_interface.name && !g->toplevelManager) {
            g->toplevelManager =
                static_cast<zwlr_foreign_toplevel_manager_v1*>(bind(&zwlr_foreign_toplevel_manager_v1_interface, 3));
            zwlr_foreign_toplevel_manager_v1_add_listener(g->toplevelManager, &kManagerListener, g);
          } else if (what == zwlr_screencopy_manager_v1_interface.name && !g->screencopy) {
            // Version 1: one shared-memory buffer offer, then the copy.
            g->screencopy = static_cast<zwlr_screencopy_manager_v1*>(bind(&zwlr_screencopy_manager_v1_interface, 1));
          }
        },
    .global_remove =
        [](void* data, wl_registry*, std::uint32_t name) {
          auto* g = static_cast<Globals*>(data);
          // Only outputs are removed: an unplugged output is destroyed and leaves screen() and
          // capture.
          g->outputs.remove_if([&](Output& o) {
            if (o.name != name) return false;
            wl_output_destroy(o.output);
            return true;
          });
        },
};

// All public methods ask the compositor afresh through currentWindows, so answers follow the
// current windows.
class WlrWindowSystem final : public WindowSystem {
 public:
  // Takes the display; the destructor disconnects it.
  explicit WlrWindowSystem(wl_display* display) : display_(display) {}
  ~WlrWindowSystem() override;
  WlrWindowSystem(const WlrWindowSystem&) = delete;
  WlrWindowSystem& operator=(const WlrWindowSystem&) = delete;

  // Binds the globals; false when the compositor offers nothing to list windows with.
  bool start();

  WindowSystemAbilities abilities() override;
  std::vector<TopLevelWindow> topLevelWindows() override;
  std::string windowTitle(WindowHandle window) override;
  std::string windowTitleUtf8(WindowHandle window) override;
  std::optional<ScreenRect> windowRect(WindowHandle window) override;
  std::optional<ScreenRect> accessibleRectOnScreen(WindowHandle window, const ScreenRect& rect,
                                                   const std::optional<ScreenRect>& frame) override;
  int windowProcess(WindowHandle window) override;
  bool windowOnScreen(WindowHandle window) override;
  WindowHandle desktopWindow() override;
  std::optional<DibSection> capture(const ScreenRect& rect) override;
  bool closeWindow(WindowHandle window) override;

 private:
  // A window as the compositor knows it now: from the foreign toplevels (with sway's
  // view of it when sway answers), or from sway alone.
  struct Window {
    WindowHandle id = 0;
    std::string title;  // UTF-8
    zwlr_foreign_toplevel_handle_v1* toplevel = nullptr;
    bool minimized = false;
    // Present only when sway answered and one of its views was matched to this window.
    std::optional<SwayWindow> sway;
  };
  std::vector<Window> currentWindows();
  // Builds the list afresh, so every lookup costs a round trip and a sway request.
  std::optional<Window> find(WindowHandle window);
  std::optional<ScreenRect> screen() const;
  bool sync();
  bool dispatchUntil(const std::function<bool()>& done);
  std::optional<OutputPicture> pictureOf(const Output& output);

  // Every public method locks it except windowTitle, which goes through windowTitleUtf8;
  // std::mutex is not recursive.
  std::mutex mutex_;
  wl_display* display_ = nullptr;
  Globals globals_;
  std::optional<SwayIpc> sway_;
  // Set when the connection fails; after that, waits, window lists, abilities and captures give up
  // at once.
  bool broken_ = false;
};

// Proxies are destroyed before the disconnect, which frees the display they belong to.
WlrWindowSystem::~WlrWindowSystem() {
  for (Toplevel& t : globals_.toplevels) zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
  for (Output& o : globals_.outputs) wl_output_destroy(o.output);
  if (globals_.toplevelManager) zwlr_foreign_toplevel_manager_v1_destroy(globals_.toplevelManager);
  if (globals_.screencopy) zwlr_screencopy_manager_v1_destroy(globals_.screencopy);
  if (globals_.shm) wl_shm_destroy(globals_.shm);
  if (globals_.registry) wl_registry_destroy(globals_.registry);
  wl_display_disconnect(display_);
}

bool WlrWindowSystem::start() {
  globals_.registry = wl_display_get_registry(display_);
  if (!globals_.registry) return false;
  wl_registry_add_listener(globals_.registry, &kRegistryListener, &globals_);
  // The first round brings the globals, the second what the bound ones announce (the
  // outputs' places, the windows and their titles).
  if (!sync() || !sync()) return false;
  // Sway is looked for only after the Wayland rounds, whatever they found.
  sway_ = SwayIpc::fromEnvironment();
  // Without foreign toplevels only sway's IPC can list windows.
  return globals_.toplevelManager != nullptr || sway_.has_value();
}

// Dispatches queued events until done() holds, reading from the socket through the prepare_read,
// flush, poll and read_events cycle; false on timeout or a dead connection.
bool WlrWindowSystem::dispatchUntil(const std::function<bool()>& done) {
  if (broken_) return false;
  // One deadline for the whole wait, so retries after EINTR share what is left.
  const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
  while (true) {
    if (wl_display_dispatch_pending(display_) < 0) break;
    if (done()) return true;
    // prepare_read fails while events are queued; they are dispatched and the read is prepared
    // again.
    while (wl_display_prepare_read(display_) != 0)
      if (wl_display_dispatch_pending(display_) < 0) {
        broken_ = true;
        return false;
      }
    // EAGAIN means the socket buffer is full; the rest is flushed on a later turn.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      // A prepared read must be ended by read_events or cancel_read.
      wl_display_cancel_read(display_);
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    // With no time left, the turn counts as a timeout without polling.
    const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready <= 0) {
      wl_display_cancel_read(display_);
      if (ready < 0 && errno == EINTR) continue;
      return false;  // no answer in time: the connection stays usable
    }
    if (wl_display_read_events(display_) < 0) break;
  }
  // Reached through the breaks: any dispatch, flush or read error.
  broken_ = true;
  return false;
}

// A round trip: true once the compositor has handled every request sent before it and its answers
// have been dispatched.
bool WlrWindowSystem::sync() {
  bool answered = false;
  wl_callback* callback = wl_display_sync(display_);
  if (!callback) return false;
  static const wl_callback_listener listener = {
      .done = [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
  wl_callback_add_listener(callback, &listener, &answered);
  const bool ok = dispatchUntil([&] { return answered; });
  // Destroyed even after a timeout, so a late done event is dropped by libwayland instead of
  // reaching answered.
  wl_callback_destroy(callback);
  return ok;
}

std::vector<WlrWindowSystem::Window> WlrWindowSystem::currentWindows() {
  std::vector<Window> out;
  if (broken_) return out;
  std::optional<std::vector<SwayWindow>> views;
  // Sway is asked on every call; its windows are nullopt when it does not answer.
  if (sway_) views = sway_->windows();
  if (!globals_.toplevelManager) {
    // sway alone: its container ids are the handles.
    if (!views) return out;
    for (SwayWindow& v : *views) {
      // Keeps ids above 0 and below kDesktop, so no window takes the null handle or the desktop's.
      if (v.id <= 0 || v.id >= kDesktop) continue;
      out.push_back({static_cast<WindowHandle>(v.id), v.title, nullptr, false, std::move(v)});
    }
    return out;
  }
  // Brings in new handles, titles, states and closings before the list is built.
  sync();
  globals_.toplevels.remove_if([](Toplevel& t) {
    if (!t.closed) return false;
    zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
    return true;
  });
  // Newest first: a window that just opened is usually the one in front.
  for (auto t = globals_.toplevels.rbegin(); t != globals_.toplevels.rend(); ++t)
    out.push_back({t->id, t->title, t->handle, t->minimized, std::nullopt});
  if (views) {
    // Each toplevel takes the first view of sway with its app id and title; the list then
    // follows sway's focus order, the windows sway does not know last.
    std::vector<bool> taken(views->size(), false);
    // Unmatched windows keep rank views->size(), behind every matched one.
    std::vector<std::size_t> rank(out.size(), views->size());
    for (std::size_t w = 0; w < out.size(); ++w) {
      // The lookup always finds a toplevel, since out was built from this list just before.
      const std::string& appId =
          std::find_if(globals_.toplevels.begin(), globals_.toplevels.end(), [&](const Toplevel& t) {
            return t.id == out[w].id;
          })->appId;
      for (std::size_t v = 0; v < views->size(); ++v) {
        // Title and app id must both match exactly; windows alike in both take sway's views one
        // each in focus order.
        if (taken[v] || (*views)[v].title != out[w].title || (*views)[v].appId != appId) continue;
        taken[v] = true;
        rank[w] = v;
        out[w].sway = (*views)[v];
        break;
      }
    }
    std::vector<std::size_t> order(out.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Example: toplevels 1, 2, 3 give out 3, 2, 1; if sway's focus order is 2 then 1, ranks are
    // 3→2, 2→0, 1→1, and the result is 2, 1, 3.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
    std::vector<Window> sorted;
    for (std::size_t i : order) sorted.push_back(std::move(out[i]));
    return sorted;
  }
  // Without sway the window that has the focus is the one in front.
  std::stable_partition(out.begin(), out.end(), [&](const Window& w) {
    return std::any_of(globals_.toplevels.begin(), globals_.toplevels.end(),
                       [&](const Toplevel& t) { return t.id == w.id && t.activated; });
  });
  return out;
}

std::optional<WlrWindowSystem::Window> WlrWindowSystem::find(WindowHandle window) {
  for (Window& w : currentWindows())
    if (w.id == window) return std::move(w);
  return std::nullopt;
}

WindowSystemAbilities WlrWindowSystem::abilities() {
  std::lock_guard lock(mutex_);
  WindowSystemAbilities a;
  if (broken_) return a;
  if (sway_) {
    a.desktop = "sway";
  } else {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    // An empty XDG_CURRENT_DESKTOP counts as unset.
    a.desktop = desktop && *desktop ? std::string(desktop) + " (Wayland)" : "wlroots (Wayland)";
  }
  a.listsWindows = true;
  a.closesWindows = true;
  // Only sway reports where windows stand.
  a.knowsWindowRects = sway_.has_value();
  // A picture needs screencopy, shared memory and at least one output.
  a.picturesScreen = globals_.screencopy && globals_.shm && !globals_.outputs.empty();
  return a;
}

std::vector<TopLevelWindow> WlrWindowSystem::topLevelWindows() {
  std::lock_guard lock(mutex_);
  std::vector<TopLevelWindow> out;
  for (const Window& w : currentWindows()) {
    std::string title;
    // encode from codepage.h converts the UTF-8 title, as windowTitle does.
    encode(w.title, title);
    out.push_back({w.id, std::move(title)});
  }
  return out;
}

std::string WlrWindowSystem::windowTitle(WindowHandle window) {
  std::string title;
  // No lock here: windowTitleUtf8 takes it.
  encode(windowTitleUtf8(window), title);
  return title;
}

std::string WlrWindowSystem::windowTitleUtf8(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto w = find(window);
  // Empty for a handle no current window has.
  return w ? w->title : std::string();
}

// The box around all outputs; for example 0,0,1920,1080 and 1920,0,3200,1024 give 0,0,3200,1080,
// including the strip no output covers.
std::optional<ScreenRect> WlrWindowSystem::screen() const {
  std::optional<ScreenRect> all;
  for (const Output& o : globals_.outputs) {
    const ScreenRect r = o.rect();
    // Outputs whose current mode has not arrived have no size and are left out.
    if (r.empty()) continue;
    if (!all)
      all = r;
    else
      all = ScreenRect{std::min(all->left, r.left), std::min(all->top, r.top), std::max(all->right, r.right),
                       std::max(all->bottom, r.bottom)};
  }
  return all;
}

std::optional<ScreenRect> WlrWindowSystem::windowRect(WindowHandle window) {
  std::lock_guard lock(mutex_);
  if (window == kDesktop) return screen();
  const auto w = find(window);
  // Only sway knows rectangles; an empty one counts as unknown.
  if (!w || !w->sway || w->sway->rect.empty()) return std::nullopt;
  return w->sway->rect;
}

// Maps a node rect given relative to the frame onto the screen, clipped to the window's surface.
std::optional<ScreenRect> WlrWindowSystem::accessibleRectOnScreen(WindowHandle window, const ScreenRect& rect,
                                                                  const std::optional<ScreenRect>& frame) {
  std::lock_guard lock(mutex_);
  const auto w = find(window);
  if (!w || !w->sway) return std::nullopt;
  // A Wayland program places its nodes inside its own surface, the frame covering all of
  // it. A surface larger than the window sway shows holds the margins for the shadows a
  // program draws around a free-standing window, alike on each side.
  const ScreenRect& shown = w->sway->content;
  int left = shown.left, top = shown.top;
  if (frame) {
    // Example: content 100,50,900,650 (800x600) and frame 0,0,840,640 give margins of 20, so left
    // = 80 and top = 30, and a node at 20,20,120,60 lands at 100,50,200,90.
    left -= frame->left + std::max(0, frame->width() - shown.width()) / 2;
    top -= frame->top + std::max(0, frame->height() - shown.height()) / 2;
  }
  const ScreenRect placed{rect.left + left, rect.top + top, rect.right + left, rect.bottom + top};
  // What lies beyond the window is not on the screen.
  const ScreenRect inside = placed.intersected(shown);
  if (inside.empty()) return std::nullopt;
  return inside;
}

int WlrWindowSystem::windowProcess(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto w = find(window);
  // 0 when the process is unknown.
  return w && w->sway ? w->sway->pid : 0;
}

bool WlrWindowSystem::windowOnScreen(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto w = find(window);
  if (!w) return false;
  if (w->minimized) return false;
  // Without sway's view, a window that is not minimized counts as shown.
  return w->sway ? w->sway->visible : true;
}

WindowHandle WlrWindowSystem::desktopWindow() {
  std::lock_guard lock(mutex_);
  // 0 when no output has a size yet.
  return screen() ? kDesktop : 0;
}

// Asks for one frame of the output, waits for the buffer offer, has the compositor copy into a
// memfd-backed wl_shm buffer, waits for ready and copies the bytes out; nullopt on any failure or
// timeout.
std::optional<OutputPicture> WlrWindowSystem::pictureOf(const Output& output) {
  OutputPicture picture;
  // The 0 for overlay_cursor leaves the pointer out of the picture.
  zwlr_screencopy_frame_v1* frame = zwlr_screencopy_manager_v1_capture_output(globals_.screencopy, 0, output.output);
  if (!frame) return std::nullopt;
  zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &picture);
  std::optional<OutputPicture> result;
  // The stride must hold at least 4 bytes for each pixel of a row.
  if (dispatchUntil([&] { return picture.offered || picture.failed; }) && picture.offered && !picture.failed &&
      picture.stride >= picture.width * 4 && picture.height > 0) {
    // Every byte of the buffer, padding included: stride times height.
    const std::size_t size = std::size_t{picture.stride} * picture.height;
    // An anonymous memory file, handed to the compositor through the shm pool.
    const int fd = ::memfd_create("mevro-screencopy", MFD_CLOEXEC);
    void* map = MAP_FAILED;
    if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0)
      map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      wl_shm_pool* pool = wl_shm_create_pool(globals_.shm, fd, static_cast<std::int32_t>(size));
      wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(picture.width),
                                                    static_cast<std::int32_t>(picture.height),
                                                    static_cast<std::int32_t>(picture.stride), picture.format);
      zwlr_screencopy_frame_v1_copy(frame, buffer);
      if (dispatchUntil([&] { return picture.ready || picture.failed; }) && picture.ready) {
        const auto* bytes = static_cast<const std::uint8_t*>(map);
        // Copied before the mapping goes away.
        picture.pixels.assign(bytes, bytes + size);
        result = std::move(picture);
      }
      wl_buffer_destroy(buffer);
      wl_shm_pool_destroy(pool);
      ::munmap(map, size);
    }
    if (fd >= 0) ::close(fd);
  }
  // The frame is destroyed on every path, whichever wait failed.
  zwlr_screencopy_frame_v1_destroy(frame);
  return result;
}

// Reads each output the rectangle touches and copies its part, converted to 3 bytes a pixel, into
// one DibSection; places covered by no output are left as DibSection made them.
std::optional<DibSection> WlrWindowSystem::capture(const ScreenRect& rect) {
  std::lock_guard lock(mutex_);
  if (broken_ || !globals_.screencopy || !globals_.shm) return std::nullopt;
  // Refreshes the outputs' places and modes first.
  sync();
  const auto all = screen();
  if (!all) return std::nullopt;
  const ScreenRect wanted = rect.intersected(*all);
  if (wanted.empty()) return std::nullopt;
  DibSection out(wanted.width(), wanted.height());
  if (out.empty()) return std::nullopt;
  bool any = false;
  for (const Output& o : globals_.outputs) {
    const ScreenRect part = wanted.intersected(o.rect());
    if (part.empty()) continue;
    const auto picture = pictureOf(o);
    // One output failing fails the whole capture.
    if (!picture) return std::nullopt;
    const int scale = std::max(o.scale, 1);
    const bool bgr = blueFirst(picture->format);
    for (int y = part.top; y < part.bottom; ++y) {
      // Layout units times scale give picture rows: at scale 2, layout row 10 below the output's
      // top is picture row 20, one sample for each 2x2 block.
      int py = (y - o.rect().top) * scale;
      // Stops when the picture is smaller than the output's announced mode.
      if (py >= static_cast<int>(picture->height)) break;
      // Rows stored bottom to top are read from the other end.
      if (picture->yInverted) py = static_cast<int>(picture->height) - 1 - py;
      const std::uint8_t* row = picture->pixels.data() + static_cast<std::size_t>(py) * picture->stride;
      std::uint8_t* target = out.rowFromTop(y - wanted.top);
      for (int x = part.left; x < part.right; ++x) {
        const int px = (x - o.rect().left) * scale;
        if (px >= static_cast<int>(picture->width)) break;
        const std::uint8_t* p = row + static_cast<std::size_t>(px) * 4;
        std::uint8_t* t = target + static_cast<std::size_t>(x - wanted.left) * 3;
        // Target bytes are blue, green, red; red-first formats swap bytes 0 and 2.
        t[0] = bgr ? p[0] : p[2];  // blue
        t[1] = p[1];
        t[2] = bgr ? p[2] : p[0];  // red
      }
    }
    any = true;
  }
  // Nothing was copied when no output overlaps the wanted rectangle.
  if (!any) return std::nullopt;
  return out;
}

bool WlrWindowSystem::closeWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto w = find(window);
  if (!w) return false;
  if (w->toplevel) {
    zwlr_foreign_toplevel_handle_v1_close(w->toplevel);
    // A completed round trip only shows the request reached the compositor, not that the window
    // closed.
    return sync();
  }
  // Without a toplevel the window came from sway alone, closed by sway's kill.
  return w->sway && sway_ && sway_->closeWindow(w->sway->id);
}

}  // namespace

std::unique_ptr<WindowSystem> wlrootsWindowSystem() {
  // A null name makes libwayland use WAYLAND_DISPLAY.
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  auto windows = std::make_unique<WlrWindowSystem>(display);
  // When start fails, the destructor still releases the bound globals and disconnects the display.
  if (!windows->start()) return nullptr;
  return windows;
}

}  // namespace mevro::wayland
