// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/desktop_launcher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "core/launch/open_url.h"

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
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::TolerantMode));
  // No parent: a handler still running when the program ends (a browser it became) is
  // left running rather than killed with its QProcess.
  auto* process = new QProcess;
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  const auto report = [failed = openFailed, message = openFailedMessage(url)] {
    if (failed) failed(message);
  };
  QObject::connect(process, &QProcess::finished, process, [process, report](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) report();
    process->deleteLater();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    report();
    process->deleteLater();
  });
  process->start(opener, {QString::fromStdString(url)});
  return true;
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
