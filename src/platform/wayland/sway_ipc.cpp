// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wayland/sway_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace mevro::wayland {
namespace {

// The six-byte "i3-ipc" prefix that starts every request and reply; message types 0 (RUN_COMMAND)
// and 4 (GET_TREE) follow the i3 IPC protocol sway speaks.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetTree = 4;
// sway answers at once; a compositor that hangs must not freeze the caller.
constexpr int kTimeoutMs = 2000;
// A tree of thousands of windows stays far below this.
constexpr std::uint32_t kLongestReply = 64u << 20;

// Closes its descriptor on every return path of request(); not copyable, so it is never closed
// twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a socket sway has closed into an error instead of a SIGPIPE that would
    // end the program.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, char* data, std::size_t size, std::chrono::steady_clock::time_point deadline) {
  while (size > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // One deadline is shared by every read of a reply, so the whole answer must arrive within it,
    // not each piece.
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero means sway closed the connection before the expected bytes came.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

ScreenRect rectOf(const nlohmann::json& r) {
  if (!r.is_object()) return {};
  const int x = r.value("x", 0), y = r.value("y", 0);
  // sway gives x, y, width, height; these become left, top, right, bottom, so x 10, width 100
  // gives left 10, right 110. A missing rect gives all zeros.
  return {x, y, x + r.value("width", 0), y + r.value("height", 0)};
}

std::string textOf(const nlohmann::json& node, const char* key) {
  const auto it = node.find(key);
  // An absent or non-string key gives an empty string instead of throwing.
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Walks the tree, visiting each container's children in its focus order (most recent
// first), and collects the views.
void collect(const nlohmann::json& node, std::vector<SwayWindow>& out) {
  std::vector<const nlohmann::json*> children;
  for (const char* key : {"nodes", "floating_nodes"})
    if (const auto it = node.find(key); it != node.end() && it->is_array())
      for (const auto& child : *it) children.push_back(&child);
  if (children.empty()) {
    // A leaf is a view when a program stands behind it (a workspace without windows is
    // a leaf too).
    const auto pid = node.find("pid");
    if (pid == node.end() || !pid->is_number_integer()) return;
    SwayWindow w;
    // The container id is what closeWindow() later names in [con_id=...].
    w.id = node.value("id", std::int64_t{0});
    w.title = textOf(node, "name");
    w.appId = textOf(node, "app_id");
    if (w.appId.empty())
      if (const auto props = node.find("window_properties"); props != node.end() && props->is_object())
        w.appId = textOf(*props, "class");
    w.pid = pid->get<int>();
    w.rect = rectOf(node.value("rect", nlohmann::json{}));
    const ScreenRect inner = rectOf(node.value("window_rect", nlohmann::json{}));
    // window_rect is relative to the container: rect x 100 and window_rect x 2, width 800 give
    // content left 102, right 902.
    w.content = {w.rect.left + inner.left, w.rect.top + inner.top, w.rect.left + inner.right,
                 w.rect.top + inner.bottom};
    w.visible = node.value("visible", false);
    w.focused = node.value("focused", false);
    out.push_back(std::move(w));
    return;
  }
  std::vector<std::int64_t> focus;
  if (const auto it = node.find("focus"); it != node.end() && it->is_array())
    for (const auto& id : *it)
      if (id.is_number_integer()) focus.push_back(id.get<std::int64_t>());
  const auto rank = [&](const nlohmann::json* child) {
    const auto at = std::find(focus.begin(), focus.end(), child->value("id", std::int64_t{-1}));
    // A child missing from `focus` ranks focus.size(), after all that are in it; with focus [7, 3]
    // and children 3, 5, 7 the order becomes 7, 3, 5, the stable sort keeping tree order among
    // unlisted ones.
    return at - focus.begin();
  };
  std::stable_sort(children.begin(), children.end(),
                   [&](const nlohmann::json* a, const nlohmann::json* b) { return rank(a) < rank(b); });
  for (const nlohmann::json* child : children) collect(*child, out);
}

}  // namespace

std::optional<std::vector<SwayWindow>> parseSwayTree(const std::string& json) {
  // Parsed without exceptions: bad JSON becomes a discarded value, which is not an object.
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (!root.is_object()) return std::nullopt;
  std::vector<SwayWindow> out;
  try {
    collect(root, out);
  } catch (const nlohmann::json::exception&) {
    // get<int> and friends throw on values of the wrong kind deep in the tree; such a tree counts
    // as unreadable as a whole.
    return std::nullopt;
  }
  // The visible ones first (what the user sees), in focus order within each group.
  std::stable_partition(out.begin(), out.end(), [](const SwayWindow& w) { return w.visible; });
  return out;
}

SwayIpc::SwayIpc(std::string socketPath) : path_(std::move(socketPath)) {}

std::optional<SwayIpc> SwayIpc::fromEnvironment() {
  const char* path = std::getenv("SWAYSOCK");
  if (!path || !*path) return std::nullopt;
  SwayIpc ipc(path);
  // Probed with a full tree request, so a stale SWAYSOCK pointing at no running sway is refused.
  if (!ipc.reachable()) return std::nullopt;
  return ipc;
}

bool SwayIpc::reachable() const { return windows().has_value(); }

std::optional<std::string> SwayIpc::request(std::uint32_t type, const std::string& payload) const {
  sockaddr_un address{};
  // The path must leave room for the terminating zero that the zeroed address already holds.
  if (path_.empty() || path_.size() >= sizeof(address.sun_path)) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path_.data(), path_.size());
  Socket s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.fd() < 0 || ::connect(s.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return std::nullopt;
  std::string message(kMagic, sizeof kMagic);
  // Payload length then message type, both in the machine's own byte order as the protocol uses.
  const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
  message.append(reinterpret_cast<const char*>(header), sizeof header);
  message += payload;
  if (!writeAll(s.fd(), message.data(), message.size())) return std::nullopt;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  char head[sizeof kMagic + sizeof header];
  if (!readAll(s.fd(), head, sizeof head, deadline) || std::memcmp(head, kMagic, sizeof kMagic) != 0)
    return std::nullopt;
  std::uint32_t reply[2];
  std::memcpy(reply, head + sizeof kMagic, sizeof reply);
  // A reply must carry the type that was asked, and its length is capped before any allocation is
  // made for it.
  if (reply[1] != type || reply[0] > kLongestReply) return std::nullopt;
  std::string body(reply[0], '\0');
  if (!readAll(s.fd(), body.data(), body.size(), deadline)) return std::nullopt;
  return body;
}

std::optional<std::vector<SwayWindow>> SwayIpc::windows() const {
  const auto tree = request(kGetTree, {});
  if (!tree) return std::nullopt;
  return parseSwayTree(*tree);
}

bool SwayIpc::closeWindow(std::int64_t id) const {
  // A criteria command: sway runs `kill` on the container with that id, asking its program to
  // close the window.
  const auto answer = request(kRunCommand, "[con_id=" + std::to_string(id) + "] kill");
  if (!answer) return false;
  const nlohmann::json results = nlohmann::json::parse(*answer, nullptr, false);
  if (!results.is_array() || results.empty()) return false;
  // sway answers with one result object per command; an empty array or any result without success
  // true counts as failure.
  return std::all_of(results.begin(), results.end(),
                     [](const nlohmann::json& r) { return r.is_object() && r.value("success", false); });
}

}  // namespace mevro::wayland
