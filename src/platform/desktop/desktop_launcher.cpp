#include "platform/desktop/desktop_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>


namespace mevro::platform {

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
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
}

bool DesktopLauncher::programExists(const std::string& program) {
  const QString p = QString::fromStdString(program);
  if (p.isEmpty()) return false;
  if (p.contains(QLatin1Char('/'))) {
    const QFileInfo info(p);
    return info.isFile() && info.isExecutable();
  }
  return !QStandardPaths::findExecutable(p).isEmpty();
}

}  // namespace mevro::platform
