// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/portal/screenshot_portal.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mevro::portal {
namespace fs = std::filesystem;
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenshot = "org.freedesktop.portal.Screenshot";
// Starting the portal service may take a moment the first time.
constexpr int kCallTimeoutMs = 5000;
// Files larger than this are not read at all.
constexpr off_t kLargestPicture = off_t{256} << 20;

// A reference the caller must release with g_object_unref; null when no session bus is reachable,
// the error being dropped.
GDBusConnection* sessionBus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  g_clear_error(&error);
  return bus;
}

// The request object the portal makes for a handle token: the caller's unique name
// without its ':' and with '_' for '.'.
std::string requestPath(GDBusConnection* bus, const std::string& token) {
  // For unique name ":1.42" and token "mevro7_1" this gives
  // /org/freedesktop/portal/desktop/request/1_42/mevro7_1.
  std::string sender = g_dbus_connection_get_unique_name(bus) ? g_dbus_connection_get_unique_name(bus) : "";
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// `response` starts at 2, the portal's code for an ended request, so an answer that never came
// cannot pass for success (0).
struct Answer {
  bool came = false;
  guint32 response = 2;
  std::string uri;
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  // Only the first Response with the expected (ua{sv}) signature is taken; later or malformed ones
  // are ignored.
  if (answer->came || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &answer->response, &results);
  const gchar* uri = nullptr;
  // The "&s" lookup borrows the string from `results`, so it is copied before `results` is
  // released.
  if (results && g_variant_lookup(results, "uri", "&s", &uri) && uri) answer->uri = uri;
  if (results) g_variant_unref(results);
  answer->came = true;
}

gboolean onTimeout(gpointer data) {
  *static_cast<bool*>(data) = true;
  // Fires once: the loop in screen() only needs the flag set.
  return G_SOURCE_REMOVE;
}

// True when `file` lies in `folder` or below it (both as given, made absolute).
bool inside(const fs::path& file, const char* folder) {
  if (!folder || !*folder) return false;
  const fs::path base = fs::path(folder).lexically_normal();
  if (!base.is_absolute()) return false;
  // Relative to /tmp, /tmp/a/b.png gives "a/b.png" (inside), /tmpx/y gives "../tmpx/y" and /tmp
  // itself gives "." (both outside); paths that cannot be related give an empty result.
  const fs::path relative = file.lexically_normal().lexically_relative(base);
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

}  // namespace

ScreenshotPortal::ScreenshotPortal(std::chrono::milliseconds answerLimit) : answerLimit_(answerLimit) {}

bool ScreenshotPortal::available() {
  GDBusConnection* bus = sessionBus();
  if (!bus) return false;
  GError* error = nullptr;
  // Any reply to the Get of the interface's version property counts; its value is not looked at.
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", kScreenshot, "version"), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  const bool ok = reply != nullptr;
  if (reply) g_variant_unref(reply);
  g_clear_error(&error);
  g_object_unref(bus);
  return ok;
}

std::optional<DibSection> ScreenshotPortal::screen() {
  GDBusConnection* bus = sessionBus();
  if (!bus) return std::nullopt;
  // The answer is awaited on a context of this call's own, so that nothing else of the
  // program runs meanwhile.
  GMainContext* context = g_main_context_new();
  // Made the thread default before subscribing, so the Response callback is dispatched on this
  // context and not on the program's main loop.
  g_main_context_push_thread_default(context);
  Answer answer;
  // Pid and a per-object counter keep each request's token, and so its request path, distinct.
  const std::string token = "mevro" + std::to_string(::getpid()) + "_" + std::to_string(++counter_);
  std::string path = requestPath(bus, token);
  // Subscribed before the call, so that an answer that comes at once is not missed.
  guint subscription =
      g_dbus_connection_signal_subscribe(bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(),
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &answer, nullptr);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(FALSE));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(FALSE));
  GError* error = nullptr;
  // The empty first argument is the parent window identifier; without a reply (no portal, or a
  // refusal) no waiting happens and the call ends with nullopt.
  GVariant* reply = g_dbus_connection_call_sync(bus, kPortal, kPortalPath, kScreenshot, "Screenshot",
                                                g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"),
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  g_clear_error(&error);
  if (reply) {
    const gchar* handle = nullptr;
    g_variant_get(reply, "(&o)", &handle);
    if (handle && path != handle) {
      // An older portal that names the request itself.
      g_dbus_connection_signal_unsubscribe(bus, subscription);
      path = handle;
      subscription =
          g_dbus_connection_signal_subscribe(bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(),
                                             nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &answer, nullptr);
    }
    g_variant_unref(reply);
    bool late = false;
    // Attached only to this call's context, so only the loop below can fire it.
    GSource* timer = g_timeout_source_new(static_cast<guint>(answerLimit_.count()));
    g_source_set_callback(timer, onTimeout, &late, nullptr);
    g_source_attach(timer, context);
    while (!answer.came && !late) g_main_context_iteration(context, TRUE);
    // `late` lives on this stack, so the timer is removed before leaving even when the answer came
    // first.
    g_source_destroy(timer);
    g_source_unref(timer);
    if (!answer.came) {
      // Withdrawn, so that a picture the desktop takes later is not left behind.
      GVariant* closed =
          g_dbus_connection_call_sync(bus, kPortal, path.c_str(), "org.freedesktop.portal.Request", "Close", nullptr,
                                      nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
      if (closed) g_variant_unref(closed);
    }
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  // Whatever the subscription still holds is dropped with the context.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_object_unref(bus);
  // Success needs the signal, response code 0 and a picture address.
  if (!answer.came || answer.response != 0 || answer.uri.empty()) return std::nullopt;
  const std::optional<std::string> bytes = takePictureFile(answer.uri);
  if (!bytes) return std::nullopt;
  return decodePicture(*bytes);
}

std::optional<std::string> takePictureFile(const std::string& uri) {
  // Only local files are accepted; other schemes are refused before any decoding.
  if (uri.rfind("file://", 0) != 0) return std::nullopt;
  // Decodes percent escapes into a file name; null when the address is malformed.
  gchar* name = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  if (!name) return std::nullopt;
  const fs::path file(name);
  g_free(name);
  if (!file.is_absolute()) return std::nullopt;
  // O_NOFOLLOW refuses a symbolic link as the last component, and O_NONBLOCK keeps opening a FIFO
  // from blocking before fstat can reject it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  // The checks run on the opened descriptor, so they describe exactly the file that is read.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size <= kLargestPicture) {
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // End of file before st_size bytes, or an error, stops the loop and leaves `done` short, so
      // nothing is returned.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == data.size()) bytes = std::move(data);
  }
  ::close(fd);
  if (!bytes) return std::nullopt;
  // A picture in a temporary place was made for this request alone: it goes, unless
  // another file took its name meanwhile.
  const char* tmp = std::getenv("TMPDIR");
  if (inside(file, tmp && *tmp ? tmp : "/tmp") || inside(file, std::getenv("XDG_RUNTIME_DIR"))) {
    struct stat now {};
    // Compared with the fstat of the file that was read, so a file put under that name since is
    // left alone.
    if (::lstat(file.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) ::unlink(file.c_str());
  }
  return bytes;
}

std::optional<DibSection> decodePicture(const std::string& bytes) {
  QImage image;
  // QImage guesses the format from the bytes themselves.
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
    return std::nullopt;
  // Three bytes per pixel in blue, green, red order, the layout copied into the DibSection below.
  image = image.convertToFormat(QImage::Format_BGR888);
  DibSection out;
  if (image.isNull() || !out.create(image.width(), image.height())) return std::nullopt;
  const auto rowBytes = static_cast<std::size_t>(image.width()) * 3;
  // Copied row by row because QImage pads each scan line to a multiple of four bytes: a 5-pixel
  // row holds 15 bytes of pixels in a 16-byte line.
  for (int y = 0; y < image.height(); ++y) std::memcpy(out.rowFromTop(y), image.constScanLine(y), rowBytes);
  return out;
}

}  // namespace mevro::portal
