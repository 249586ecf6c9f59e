// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs long work off the window's thread (QtConcurrent with a watcher), never in a loop
// that pumps events. The work is a core function taking a `Work` (core/exchange/work.h):
// it reports progress and stops when asked.
//
//   run_ = runInBackground<Found>(
//       this, [lines](const Work& work) { return findAll(lines, work); },
//       [this](int done, int total) { progressBar_->setRange(0, total); progressBar_->setValue(done); },
//       [this](Found found) { addFound(catalogue_, found); });
//   ... a Stop button: run_.requestStop();
//
// The work runs on data of its own (copies, file names) and gives its result back as a
// value, which `finished` applies on the window's thread: it never touches the catalogue
// the window uses, which the autosave timer, the tray menu and the second copy's requests
// reach at any time. Work that writes the data folder's files holds the window's changes
// meanwhile (MainWindow::setLongWorkRunning). Whatever the work does share must outlive
// it: the owner of `context` calls stopAndWait() before it frees them.
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>
#include <limits>
#include <stop_token>
#include <utility>

#include "core/exchange/work.h"

namespace mevro::gui {

// Tests: a function that every piece of long work runs on its own thread once it is done,
// before its result goes back to the window (to hold the work there while the test looks
// at the window). Set it while no work runs.
inline std::function<void(const Work&)>& workDoneProbe() {
  static std::function<void(const Work&)> probe;
  return probe;
}

// The work's result, after the test's probe has run.
template <typename T>
T finishWork(T result, const Work& control) {
  if (const auto& probe = workDoneProbe()) probe(control);
  return result;
}

template <typename T>
struct BackgroundRun {
  std::stop_source stop;
  QFuture<T> future;

  void requestStop() { stop.request_stop(); }
  bool running() const { return future.isRunning(); }
  // Asks the work to stop and waits until it has ended (its result still reaches
  // `finished` while `context` lives).
  void stopAndWait() {
    stop.request_stop();
    if (future.isValid()) future.waitForFinished();
  }
};

// Starts `work` on Qt's thread pool. On the thread of `context`, `progress(done, total)`
// follows its reports and `finished(result)` runs once at the end; neither runs once
// `context` is gone.
template <typename T>
BackgroundRun<T> runInBackground(QObject* context, std::function<T(const Work&)> work,
                                 std::function<void(int done, int total)> progress, std::function<void(T)> finished) {
  BackgroundRun<T> run;
  auto* watcher = new QFutureWatcher<T>(context);
  if (progress)
    QObject::connect(watcher, &QFutureWatcherBase::progressValueChanged, context,
                     [watcher, progress](int done) { progress(done, watcher->progressMaximum()); });
  QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, finished] {
    if (finished && watcher->future().resultCount() > 0) finished(watcher->result());
    watcher->deleteLater();
  });
  run.future = QtConcurrent::run([work = std::move(work), token = run.stop.get_token()](QPromise<T>& promise) {
    auto clamp = [](std::size_t n) {
      return static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(std::numeric_limits<int>::max())));
    };
    const Work control(token, [&promise, clamp](std::size_t done, std::size_t total) {
      promise.setProgressRange(0, clamp(total));
      promise.setProgressValue(clamp(done));
    });
    promise.addResult(finishWork(work(control), control));
  });
  watcher->setFuture(run.future);
  return run;
}

}  // namespace mevro::gui
