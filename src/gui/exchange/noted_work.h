// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long work whose reports name what it is at (the folder a walk is in) as well as its
// count: runs like runInBackground, and `note(what, count)` follows the reports on the
// window's thread (at most a few dozen times a second).
#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <limits>
#include <string_view>

#include "gui/common/background_work.h"

namespace mevro::gui {

template <typename T>
BackgroundRun<T> runNotedInBackground(QObject* context, std::function<T(const Work&)> work,
                                      std::function<void(const QString& what, int count)> note,
                                      std::function<void(T)> finished) {
  BackgroundRun<T> run;
  auto* watcher = new QFutureWatcher<T>(context);
  // The count travels in front of the text: Qt passes one text with the progress value,
  // and the value must grow for a report to be passed on at all.
  if (note)
    QObject::connect(watcher, &QFutureWatcherBase::progressTextChanged, context, [note](const QString& text) {
      const auto tab = text.indexOf(QLatin1Char('\t'));
      note(text.mid(tab + 1), text.left(tab).toInt());
    });
  QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, finished] {
    if (finished && watcher->future().resultCount() > 0) finished(watcher->result());
    watcher->deleteLater();
  });
  run.future = QtConcurrent::run([work = std::move(work), token = run.stop.get_token()](QPromise<T>& promise) {
    int step = 0;
    promise.setProgressRange(0, std::numeric_limits<int>::max());
    const Work control(token, {}, [&promise, &step](std::string_view what, std::size_t count) {
      if (step < std::numeric_limits<int>::max()) ++step;
      promise.setProgressValueAndText(step, QString::number(count) + QLatin1Char('\t') +
                                                QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size())));
    });
    promise.addResult(finishWork(work(control), control));
  });
  watcher->setFuture(run.future);
  return run;
}

}  // namespace mevro::gui
