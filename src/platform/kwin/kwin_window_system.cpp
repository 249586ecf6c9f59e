// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kwin/kwin_window_system.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include "core/storage/codepage.h"
#include "platform/kwin/kwin_report_receiver.h"

namespace mevro::kwin {

namespace {

// Besides being called, this name's current owner is what runScript() checks reports against.
const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
const QString kScriptInterface = QStringLiteral("org.kde.kwin.Script");
const QString kScreenShotPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kScreenShotInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

// The handle that stands for the whole screen.
constexpr WindowHandle kDesktopHandle = 0xffffffffu;
// How long KWin may take to run a script and answer, and to hand over a picture.
constexpr int kAnswerMs = 3000;
// Picture bytes are read from a pipe after the call returns and can be large, so they get their
// own, longer limit than kAnswerMs.
constexpr auto kPictureTime = std::chrono::milliseconds(5000);
// A listing younger than this answers questions about single windows.
constexpr auto kListingFresh = std::chrono::milliseconds(150);

// What every script starts with: the report back to us, the window list of Plasma 5 or
// 6, and reading properties whose types differ between the two (a byte array on Plasma 5
// reaches the script as an ArrayBuffer).
const char* const kPrelude = R"js(
function mevroReport(text) { callDBus(MEVRO_SERVICE, MEVRO_PATH, ")js" MEVRO_KWIN_REPORT_INTERFACE
                             R"js(", "report", MEVRO_TOKEN, text); }
function mevroWindows() {
  return typeof workspace.windowList === "function" ? workspace.windowList() : workspace.clientList();
}
function mevroText(v) {
  if (v === undefined || v === null) return "";
  if (typeof v === "string") return v;
  if (v instanceof ArrayBuffer) {
    var bytes = new Uint8Array(v), s = "";
    for (var i = 0; i < bytes.length; ++i) s += String.fromCharCode(bytes[i]);
    return s;
  }
  return String(v);
}
function mevroId(w) { return mevroText(w.internalId); }
)js";

// Reports JSON with the virtual screen's geometry and, per kept window, its id, caption, class,
// pid, frame and buffer corners, stacking index and whether it is shown. Panels, menus, tooltips
// and similar special windows are skipped.
const char* const kListBody = R"js(
function onDesktop(w) {
  if (w.onAllDesktops) return true;
  var current = workspace.currentDesktop;
  if (typeof current === "number") return w.desktop === current || w.desktop === -1;
  var desktops = w.desktops || [];
  if (desktops.length === 0) return true;
  for (var i = 0; i < desktops.length; ++i)
    if (desktops[i] && current && desktops[i].id === current.id) return true;
  return false;
}
var order = {};
var stacking = workspace.stackingOrder;
if (stacking && stacking.length !== undefined)
  for (var i = 0; i < stacking.length; ++i) if (stacking[i]) order[mevroId(stacking[i])] = i;
var all = mevroWindows(), out = [];
for (var i = 0; i < all.length; ++i) {
  var w = all[i];
  if (!w || w.deleted || w.desktopWindow || w.dock || w.outline || w.splash || w.notification ||
      w.criticalNotification || w.onScreenDisplay || w.popupWindow || w.dropdownMenu || w.popupMenu ||
      w.tooltip || w.comboBox || w.dndIcon || w.specialWindow && !w.normalWindow && !w.dialog)
    continue;
  var g = w.frameGeometry, b = w.bufferGeometry || g, id = mevroId(w);
  out.push({id: id, caption: mevroText(w.caption), cls: mevroText(w.resourceClass), pid: w.pid || 0,
            x: g.x, y: g.y, w: g.width, h: g.height, bx: b.x, by: b.y, x11: (w.windowId || 0) > 0,
            stack: order[id] !== undefined ? order[id] : (w.stackingOrder || 0),
            shown: !w.minimized && onDesktop(w)});
}
var s = workspace.virtualScreenGeometry;
mevroReport(JSON.stringify({screen: {x: s.x, y: s.y, w: s.width, h: s.height}, windows: out}));
)js";

// Asks every window whose id equals MEVRO_TARGET to close, then reports "closed", or "gone" when
// none matched.
const char* const kCloseBody = R"js(
var all = mevroWindows(), found = false;
for (var i = 0; i < all.length; ++i)
  if (all[i] && mevroId(all[i]) === MEVRO_TARGET) { all[i].closeWindow(); found = true; }
mevroReport(found ? "closed" : "gone");
)js";

// A JavaScript string literal holding `text` exactly.
QString scriptString(const QString& text) {
  // Serialising a one-element array and cutting the brackets leaves a quoted, escaped string. For
  // example, He said "hi" becomes ["He said \"hi\""], of which the quoted part is kept.
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Four random 32-bit numbers, each as eight zero-padded hex digits, give a 32-character token.
QString randomToken() {
  QString token;
  for (int i = 0; i < 4; ++i)
    token += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
  return token;
}

// Converts a UTF-8 caption into the code-page form used for window titles, through encode().
std::string toCodePage(const std::string& utf8) {
  std::string out;
  encode(utf8, out);
  return out;
}

// Reads a pipe until its writer closes it, or the time runs out (nullopt then).
std::optional<QByteArray> readPipe(int fd, std::chrono::milliseconds limit) {
  QByteArray data;
  // One deadline covers the whole read. Each poll gets only the time still left, so many small
  // chunks cannot stretch it.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[65536];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    // An interrupted poll or read is not a failure; the loop tries again with the time that
    // remains.
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the time ran out; a negative result is an error.
    if (ready <= 0) return std::nullopt;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::nullopt;
    // End of file: every writer has closed its end, so the data is complete.
    if (n == 0) return data;
    data.append(buffer, static_cast<qsizetype>(n));
  }
}

DibSection toDib(const QImage& picture) {
  // Converting to three bytes per pixel lets the loop swap the order: each output pixel holds B,
  // G, R where the input has R, G, B.
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  DibSection dib(rgb.width(), rgb.height());
  // A picture with no pixels comes back as it is.
  if (dib.empty()) return dib;
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* in = rgb.constScanLine(y);
    std::uint8_t* out = dib.rowFromTop(y);
    for (int x = 0; x < rgb.width(); ++x) {
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  return dib;
}

}  // namespace

std::unique_ptr<KWinWindowSystem> KWinWindowSystem::connect(QDBusConnection bus) {
  // Returns nullptr when there is no connected bus or KWin is not registered on it.
  if (!bus.isConnected() || !bus.interface()) return nullptr;
  const QDBusReply<bool> there = bus.interface()->isServiceRegistered(kKWinService);
  if (!there.isValid() || !there.value()) return nullptr;
  std::unique_ptr<KWinWindowSystem> system(new KWinWindowSystem(bus));
  // An empty path means the report object could not be registered; with no receiver, no script
  // could report, so no system is returned.
  if (system->objectPath_.isEmpty()) return nullptr;
  return system;
}

// The receiver lives as long as this object and is exported with all its slots, so report() can be
// called over the bus.
KWinWindowSystem::KWinWindowSystem(QDBusConnection bus) : bus_(std::move(bus)), receiver_(new ReportReceiver) {
  // Numbers each instance, so two instances on one bus register at different paths instead of the
  // second failing.
  static int instances = 0;
  const QString path = QStringLiteral("/io/github/mevro/KWinReport%1").arg(++instances);
  if (bus_.registerObject(path, receiver_.get(), QDBusConnection::ExportAllSlots)) objectPath_ = path;
}

KWinWindowSystem::~KWinWindowSystem() {
  // Only a path that was registered is removed.
  if (!objectPath_.isEmpty()) bus_.unregisterObject(objectPath_);
}

std::optional<QString> KWinWindowSystem::runScript(const QString& body) {
  // The receiver accepts reports only from this unique name, the one owning org.kde.KWin right
  // now.
  const QDBusReply<QString> owner = bus_.interface()->serviceOwner(kKWinService);
  if (!owner.isValid()) {
    lastError_ = QStringLiteral("KWin is not on the session bus");
    return std::nullopt;
  }
  // A fresh token per run, so a late report from an earlier script does not count for this one.
  const QString token = randomToken();
  // KWin loads scripts from a file. The QTemporaryFile removes it when it goes out of scope, after
  // the script is unloaded.
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/mevro-kwin-XXXXXX.js"));
  // The wrapper function keeps the script's variables out of KWin's global scope. Service, path
  // and token go in as escaped literals for mevroReport.
  const QString script = QStringLiteral("(function () {\nvar MEVRO_SERVICE = %1, MEVRO_PATH = %2, MEVRO_TOKEN = %3;\n")
                             .arg(scriptString(bus_.baseService()), scriptString(objectPath_), scriptString(token)) +
                         QString::fromUtf8(kPrelude) + body + QStringLiteral("\n})();\n");
  if (!file.open() || file.write(script.toUtf8()) < 0 || !file.flush()) {
    lastError_ = QStringLiteral("cannot write the script: ") + file.errorString();
    return std::nullopt;
  }
  // Unique per process and per run, for example mevro-1234-7; the same name unloads the script
  // below.
  const QString plugin = QStringLiteral("mevro-%1-%2").arg(QCoreApplication::applicationPid()).arg(++scriptsRun_);

  // Set before loading, so any report from then on is checked against this owner and token.
  receiver_->expect(owner.value(), token);
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(receiver_.get(), &ReportReceiver::reported, &loop, &QEventLoop::quit);

  QDBusMessage load = QDBusMessage::createMethodCall(kKWinService, QStringLiteral("/Scripting"), kScriptingInterface,
                                                     QStringLiteral("loadScript"));
  load << file.fileName() << plugin;
  const QDBusReply<int> id = bus_.call(load, QDBus::Block, kAnswerMs);
  // A negative id means KWin refused the script.
  if (!id.isValid() || id.value() < 0) {
    lastError_ = QStringLiteral("KWin did not load the script: ") + id.error().message();
    // Clearing the expectation makes any report for this token be refused.
    receiver_->expect({}, {});
    return std::nullopt;
  }
  // Plasma 6 keeps a loaded script at /Scripting/Script<id>, Plasma 5 at /<id>.
  bool ran = false;
  // The path of the other Plasma version gives an error reply; the first path that replies ends
  // the loop.
  for (const QString& path :
       {QStringLiteral("/Scripting/Script%1").arg(id.value()), QStringLiteral("/%1").arg(id.value())}) {
    QDBusMessage run = QDBusMessage::createMethodCall(kKWinService, path, kScriptInterface, QStringLiteral("run"));
    const QDBusMessage answer = bus_.call(run, QDBus::Block, kAnswerMs);
    if (answer.type() == QDBusMessage::ReplyMessage) {
      ran = true;
      break;
    }
    // When a path does run, this message is replaced at the end, either cleared by an answer or by
    // the no-answer message.
    lastError_ = QStringLiteral("KWin did not run the script: ") + answer.errorMessage();
  }
  // Waits only when no report is in yet; the loop ends on reported() or after kAnswerMs.
  if (ran && !receiver_->answered()) {
    timer.start(kAnswerMs);
    // User input is held back while waiting, so clicks and keys are not handled inside this call.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  QDBusMessage unload = QDBusMessage::createMethodCall(kKWinService, QStringLiteral("/Scripting"), kScriptingInterface,
                                                       QStringLiteral("unloadScript"));
  unload << plugin;
  // Unloads whether or not the script answered; the reply is not checked.
  bus_.call(unload, QDBus::Block, kAnswerMs);

  const bool answered = receiver_->answered();
  const QString text = receiver_->text();
  // From here any further report is refused, as no sender or token is expected.
  receiver_->expect({}, {});
  if (!answered) {
    // When the script never ran, the load or run error set above is kept.
    if (ran) lastError_ = QStringLiteral("the KWin script did not answer");
    return std::nullopt;
  }
  lastError_.clear();
  return text;
}

WindowHandle KWinWindowSystem::handleOf(const QString& id) {
  // An id seen for the first time gets nextHandle_, and the counter moves on. Afterwards the same
  // id keeps its handle, so ids A, B, A map to n, n+1, n.
  auto [it, added] = handles_.emplace(id, nextHandle_);
  if (added) ++nextHandle_;
  return it->second;
}

bool KWinWindowSystem::refresh(bool force) {
  // A listing under 150 ms old is reused, so several questions about single windows in a row cost
  // one script run; force skips this.
  if (!force && listed_ && std::chrono::steady_clock::now() - listedAt_ < kListingFresh) return true;
  const std::optional<QString> text = runScript(QString::fromUtf8(kListBody));
  // Cleared before the result is checked, so a failed run leaves no old listing to answer from.
  listed_ = false;
  windows_.clear();
  if (!text) return false;
  const QJsonObject listing = QJsonDocument::fromJson(text->toUtf8()).object();
  const QJsonObject screen = listing.value(QStringLiteral("screen")).toObject();
  // Plasma 6 gives geometry in fractions of a pixel.
  auto number = [](const QJsonObject& o, const char* key) { return qRound(o.value(QLatin1String(key)).toDouble()); };
  // Stored as left, top, right, bottom: x 0 and w 1920 give left 0 and right 1920.
  screen_ = {number(screen, "x"), number(screen, "y"), number(screen, "x") + number(screen, "w"),
             number(screen, "y") + number(screen, "h")};
  std::vector<std::pair<int, KWinWindow>> stacked;
  for (const QJsonValue& value : listing.value(QStringLiteral("windows")).toArray()) {
    const QJsonObject o = value.toObject();
    KWinWindow w;
    w.id = o.value(QStringLiteral("id")).toString();
    // A window without an id could not be matched by handleOf() or closeWindow(), so it is
    // dropped.
    if (w.id.isEmpty()) continue;
    w.caption = o.value(QStringLiteral("caption")).toString().toStdString();
    w.resourceClass = o.value(QStringLiteral("cls")).toString().toStdString();
    w.pid = number(o, "pid");
    w.frame = {number(o, "x"), number(o, "y"), number(o, "x") + number(o, "w"), number(o, "y") + number(o, "h")};
    // A listing that lacks "shown" counts the window as on screen.
    w.onScreen = o.value(QStringLiteral("shown")).toBool(true);
    w.x11 = o.value(QStringLiteral("x11")).toBool();
    w.surfaceLeft = number(o, "bx");
    w.surfaceTop = number(o, "by");
    stacked.emplace_back(number(o, "stack"), std::move(w));
  }
  // The highest in the stacking order is in front.
  std::stable_sort(stacked.begin(), stacked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // stable_sort keeps windows with equal stack indexes in the script's order. Each window gets its
  // lasting handle here.
  for (auto& [order, w] : stacked) windows_.emplace_back(handleOf(w.id), std::move(w));
  listedAt_ = std::chrono::steady_clock::now();
  listed_ = true;
  return true;
}

const KWinWindow* KWinWindowSystem::find(WindowHandle window) {
  // Handle 0 never matches. refresh() here may reuse the cached listing, so a window's details can
  // be up to 150 ms old.
  if (window == 0 || !refresh()) return nullptr;
  for (const auto& [handle, w] : windows_)
    if (handle == window) return &w;
  return nullptr;
}

WindowSystemAbilities KWinWindowSystem::abilities() { return {"KDE Plasma (Wayland)", true, true, true, true}; }

std::vector<TopLevelWindow> KWinWindowSystem::topLevelWindows() {
  std::vector<TopLevelWindow> out;
  // Always runs the script, so the full list is current rather than cached.
  if (!refresh(true)) return out;
  for (const auto& [handle, w] : windows_) out.push_back({handle, toCodePage(w.caption)});
  return out;
}

// Built from the UTF-8 caption, so both title forms come from the same listing.
std::string KWinWindowSystem::windowTitle(WindowHandle window) { return toCodePage(windowTitleUtf8(window)); }

std::string KWinWindowSystem::windowTitleUtf8(WindowHandle window) {
  const KWinWindow* w = find(window);
  return w ? w->caption : std::string();
}

std::string KWinWindowSystem::windowClass(WindowHandle window) {
  const KWinWindow* w = find(window);
  return w ? w->resourceClass : std::string();
}

std::optional<ScreenRect> KWinWindowSystem::windowRect(WindowHandle window) {
  // The desktop handle stands for the whole virtual screen from the last listing.
  if (window == kDesktopHandle) {
    if (!refresh()) return std::nullopt;
    return screen_;
  }
  const KWinWindow* w = find(window);
  if (!w) return std::nullopt;
  return w->frame;
}

std::optional<ScreenRect> KWinWindowSystem::accessibleRectOnScreen(WindowHandle window, const ScreenRect& rect,
                                                                   const std::optional<ScreenRect>& frame) {
  // KWin knows where the surface begins; the frame's place in it is not needed.
  (void)frame;
  const KWinWindow* w = find(window);
  if (!w) return std::nullopt;
  // A program on Xwayland gives places on the X screen, which is KWin's; a Wayland
  // program gives them from the corner of its surface (its shadows included).
  if (w->x11) return rect;
  // A surface corner at 100, 50 moves a rect of 10, 10, 30, 20 to 110, 60, 130, 70.
  return ScreenRect{rect.left + w->surfaceLeft, rect.top + w->surfaceTop, rect.right + w->surfaceLeft,
                    rect.bottom + w->surfaceTop};
}

int KWinWindowSystem::windowProcess(WindowHandle window) {
  const KWinWindow* w = find(window);
  return w ? w->pid : 0;
}

bool KWinWindowSystem::windowOnScreen(WindowHandle window) {
  const KWinWindow* w = find(window);
  // A window that is not found counts as on screen.
  return !w || w->onScreen;
}

// The desktop handle is offered only when a listing succeeds; otherwise 0.
WindowHandle KWinWindowSystem::desktopWindow() { return refresh() ? kDesktopHandle : 0; }

std::optional<DibSection> KWinWindowSystem::capture(const ScreenRect& rect) {
  if (!refresh()) return std::nullopt;
  // Only the part inside the virtual screen is asked for; an area entirely outside it gives
  // nullopt.
  const ScreenRect area = rect.intersected(screen_);
  if (area.empty()) return std::nullopt;
  int fds[2];
  // KWin writes the picture into the writing end, which travels with the call as a file
  // descriptor.
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  QDBusMessage answer;
  {
    QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, kScreenShotPath, kScreenShotInterface,
                                                       QStringLiteral("CaptureArea"));
    // The picture is asked for without the cursor and with window decorations.
    const QVariantMap options{{QStringLiteral("include-cursor"), false},
                              {QStringLiteral("include-decoration"), true},
                              {QStringLiteral("native-resolution"), false}};
    call << area.left << area.top << static_cast<uint>(area.width()) << static_cast<uint>(area.height()) << options
         << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    answer = bus_.call(call, QDBus::Block, kAnswerMs);
  }
  // The message held a copy of the writing end: with it and ours closed, only KWin's copy
  // is left, and the picture ends when KWin closes it.
  ::close(fds[1]);
  std::optional<QByteArray> data;
  // The pipe is read only after a reply, since an error reply means no picture will come.
  if (answer.type() == QDBusMessage::ReplyMessage) data = readPipe(fds[0], kPictureTime);
  ::close(fds[0]);
  if (answer.type() != QDBusMessage::ReplyMessage) {
    lastError_ = QStringLiteral("KWin took no picture: ") + answer.errorMessage();
    return std::nullopt;
  }
  if (!data) {
    lastError_ = QStringLiteral("KWin did not hand over the picture");
    return std::nullopt;
  }
  // The reply's first argument is a map that describes the picture in the pipe.
  const QVariantMap results = qdbus_cast<QVariantMap>(answer.arguments().value(0));
  QImage picture;
  if (results.value(QStringLiteral("type")).toString() == QLatin1String("raw")) {
    const int width = results.value(QStringLiteral("width")).toInt();
    const int height = results.value(QStringLiteral("height")).toInt();
    const qsizetype stride = results.value(QStringLiteral("stride")).toLongLong();
    const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
    // The description has to fit the data. For example, 100 by 50 pixels with a stride of 400
    // bytes need at least 20000 bytes; less data, or a format outside QImage's range, is refused.
    if (width <= 0 || height <= 0 || stride < width || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats || data->size() < stride * height) {
      lastError_ = QStringLiteral("KWin's picture is not what it said");
      return std::nullopt;
    }
    // This QImage only wraps the bytes of data; copy() gives it its own buffer, since data goes
    // out of scope.
    picture = QImage(reinterpret_cast<const uchar*>(data->constData()), width, height, stride, format).copy();
  } else {
    // Any other type is decoded by guessing its format from the bytes.
    picture.loadFromData(*data);
  }
  if (picture.isNull()) {
    lastError_ = QStringLiteral("KWin's picture could not be read");
    return std::nullopt;
  }
  // A scaled output gives more pixels than the area has; the picture keeps the area's size.
  if (picture.width() != area.width() || picture.height() != area.height())
    picture = picture.scaled(area.width(), area.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  lastError_.clear();
  DibSection dib = toDib(picture);
  // A DibSection with no pixels counts as no picture.
  if (dib.empty()) return std::nullopt;
  return dib;
}

bool KWinWindowSystem::closeWindow(WindowHandle window) {
  const KWinWindow* w = find(window);
  if (!w) return false;
  // The target id goes in as an escaped literal ahead of the close body, inside runScript's
  // wrapper.
  const QString body =
      QStringLiteral("var MEVRO_TARGET = %1;\n").arg(scriptString(w->id)) + QString::fromUtf8(kCloseBody);
  const std::optional<QString> text = runScript(body);
  // The listing no longer reflects the closed window, so the next question runs the listing script
  // again.
  listed_ = false;
  // True only when the script found the window and asked it to close; "gone" or no answer gives
  // false.
  return text && *text == QLatin1String("closed");
}

}  // namespace mevro::kwin
