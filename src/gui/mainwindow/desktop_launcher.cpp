/*
 * Starts programs and opens addresses through the desktop, and finds the default web browser.
 * start() turns a LaunchRequest into a detached QProcess. openWithDesktop() hands an address to
 * QDesktopServices, and programExists() checks a given path or searches PATH.
 * detectDefaultBrowser() asks xdg-settings for the default browser's desktop id and gives it, with
 * the data folders built from XDG_DATA_HOME, XDG_DATA_DIRS and HOME, to
 * builtinBrowserDefinition().
 */
#include "gui/mainwindow/desktop_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

#include "core/launch/default_browser.h"

namespace mevro::gui {

bool DesktopLauncher::start(const LaunchRequest& request) {
  QStringList arguments;
  for (const auto& a : request.arguments) arguments << QString::fromStdString(a);
  QString dir = QString::fromStdString(request.workingDir.string());
  // A folder that does not exist here (a path written on another system) is no reason
  // to refuse the start: the program then runs in our own folder.
  if (!dir.isEmpty() && !QFileInfo(dir).isDir()) dir.clear();
  return QProcess::startDetached(QString::fromStdString(request.program), arguments, dir);
}

bool DesktopLauncher::openWithDesktop(const std::string& url) {
  // TolerantMode lets QUrl correct common mistakes in an address typed by hand instead of
  // rejecting it.
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
}

bool DesktopLauncher::programExists(const std::string& program) {
  const QString p = QString::fromStdString(program);
  if (p.isEmpty()) return false;
  // A name with a slash is taken as a path and must be an executable file; a bare name counts only
  // if it is found in PATH.
  if (p.contains(QLatin1Char('/'))) {
    const QFileInfo info(p);
    return info.isFile() && info.isExecutable();
  }
  return !QStandardPaths::findExecutable(p).isEmpty();
}

BrowserDefinition detectDefaultBrowser() {
  QProcess query;
  query.start(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
  std::string desktopId;
  // Waits at most three seconds. On a timeout, a crash or a nonzero exit the process is killed and
  // the id stays empty, and that empty id still goes to builtinBrowserDefinition().
  if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0)
    desktopId = query.readAllStandardOutput().trimmed().toStdString();
  else
    query.kill();
  return builtinBrowserDefinition(
      desktopId, desktopDataDirs(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME")));
}

}  // namespace mevro::gui
