// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/wayland_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/wayland/sway_ipc.h"

namespace mevro::test {
namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kStartTimeout(30);
constexpr uid_t kNobody = 65534;

// The first entry of `dir` whose name starts with `prefix` and ends with `suffix` (lock
// files left out).
std::string entryOf(const std::string& dir, const std::string& prefix, const std::string& suffix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(suffix) && !name.ends_with(".lock")) return name;
  }
  return {};
}

}  // namespace

WaylandSession::WaylandSession(Options options) : options_(options) {
  const fs::path home = home_.path();
  // sway's runtime folder is its own; its clients get another one of their user's
  // (Firefox refuses to run as root in a runtime folder of another user) and reach
  // sway's socket by its full path.
  const std::string swayRuntime = (home / "sway").string();
  runtimeDir_ = (home / "run").string();
  for (const std::string& dir : {swayRuntime, runtimeDir_}) {
    fs::create_directory(dir);
    ::chmod(dir.c_str(), 0700);
  }
  const std::string output = "HEADLESS-1";
  std::ofstream(home / "config") << "output " << output << " resolution " << options.width << "x" << options.height
                                 << " position 0 0\n"
                                 << "xwayland disable\n"
                                 << "default_border none\n"
                                 << "default_floating_border none\n"
                                 << "gaps outer " << options.gaps << "\n"
                                 << "gaps inner 0\n"
                                 << "focus_on_window_activation focus\n";

  std::vector<std::string> argv = {"sway", "-c", (home / "config").string()};
  if (::geteuid() == 0) {
    // sway does not run as root: it runs as "nobody", who owns its home and runtime folder.
    for (const fs::path& p : {home, fs::path(swayRuntime), home / "config"})
      if (::chown(p.c_str(), kNobody, kNobody) != 0) throw std::runtime_error("cannot hand " + p.string() + " over");
    argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  swaySocket_ = swayRuntime + "/sway-ipc.sock";
  sway_ = std::make_unique<ChildProcess>(ChildProcess::Options{std::move(argv),
                                                               {{"HOME", home.string()},
                                                                {"XDG_RUNTIME_DIR", swayRuntime},
                                                                {"XDG_CONFIG_HOME", home.string()},
                                                                {"SWAYSOCK", swaySocket_},
                                                                {"WLR_BACKENDS", "headless"},
                                                                {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                                {"WLR_RENDERER", "pixman"},
                                                                {"LANG", "C.UTF-8"}},
                                                               false,
                                                               false});
  const bool up = waitFor(
      [&] {
        if (!sway_->running()) return false;
        const std::string socket = entryOf(swayRuntime, "wayland-", "");
        waylandDisplay_ = socket.empty() ? socket : swayRuntime + "/" + socket;
        // A sway that does not take SWAYSOCK names its socket after itself.
        if (!fs::exists(swaySocket_))
          if (const std::string own = entryOf(swayRuntime, "sway-ipc.", ".sock"); !own.empty())
            swaySocket_ = swayRuntime + "/" + own;
        return !waylandDisplay_.empty() && wayland::SwayIpc(swaySocket_).reachable();
      },
      kStartTimeout);
  if (!up) throw std::runtime_error(sway_->running() ? "sway did not answer" : "sway did not start");
  bus_ = std::make_unique<SessionBus>();
  accessibility_ = std::make_unique<AccessibilityBus>(clientEnvironment());
}

WaylandSession::~WaylandSession() {
  // The buses go first, sway (that clients are connected to) last.
  accessibility_.reset();
  bus_.reset();
  sway_.reset();
}

Environment WaylandSession::clientEnvironment() const {
  Environment env = {{"XDG_RUNTIME_DIR", runtimeDir_},
                     {"WAYLAND_DISPLAY", waylandDisplay_},
                     {"SWAYSOCK", swaySocket_},
                     {"XDG_SESSION_TYPE", "wayland"},
                     {"XDG_CURRENT_DESKTOP", "sway"},
                     {"QT_QPA_PLATFORM", "wayland"},
                     {"MOZ_ENABLE_WAYLAND", "1"},
                     {"LANG", "C.UTF-8"},
                     {"LC_ALL", "C.UTF-8"}};
  if (bus_)
    for (const auto& [key, value] : bus_->environment()) env[key] = value;
  return env;
}

void WaylandSession::exportEnvironment() const {
  ::unsetenv("DISPLAY");
  for (const auto& [key, value] : clientEnvironment()) ::setenv(key.c_str(), value.c_str(), 1);
}

bool WaylandSession::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return waitUntil(condition, timeout);
}

}  // namespace mevro::test
