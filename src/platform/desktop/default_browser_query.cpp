// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/default_browser_query.h"

#include <QProcess>
#include <QTimer>

#include <cstdlib>

#include "core/launch/default_browser.h"

namespace mevro::platform {

// The timer is single-shot. It only ends a query that is still running, and finish() stops it as
// soon as any answer is in.
DefaultBrowserQuery::DefaultBrowserQuery(QObject* parent)
    : QObject(parent), process_(new QProcess(this)), timeout_(new QTimer(this)) {
  timeout_->setSingleShot(true);
  connect(timeout_, &QTimer::timeout, this, [this] {
    // Killing the process may still bring a finished signal later; done_ in finish() turns that
    // second call into nothing, so the fallback stays.
    process_->kill();
    finish({});
  });
  connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    const bool answered = status == QProcess::NormalExit && exitCode == 0;
    // A crash or a nonzero exit, such as xdg-settings naming no browser, gives an empty id and
    // therefore the fallback definition.
    finish(answered ? process_->readAllStandardOutput().trimmed().toStdString() : std::string());
  });
  connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // Only a failed start is handled here; a process that did start ends through finished or
    // through the timer.
    if (error == QProcess::FailedToStart) finish({});
  });
}

DefaultBrowserQuery::~DefaultBrowserQuery() {
  // A query still running ends with the program; nothing waits for it.
  if (process_->state() != QProcess::NotRunning) {
    process_->kill();
    process_->waitForFinished(1000);
  }
}

void DefaultBrowserQuery::start(int timeoutMs) {
  timeout_->start(timeoutMs);
  process_->start(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")});
}

void DefaultBrowserQuery::finish(const std::string& desktopId) {
  // Keeps found() to one emission, since the timer, finished and errorOccurred can each reach this
  // call.
  if (done_) return;
  done_ = true;
  timeout_->stop();
  emit found(builtinBrowserDefinition(
      desktopId, desktopDataDirs(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME"))));
}

}  // namespace mevro::platform
