// SPDX-License-Identifier: GPL-3.0-or-later
// Long work off the window's thread: progress and the result arrive on the window's
// thread, and a stop request ends the work early.
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

#include "core/storage/outcome.h"
#include "gui/common/background_work.h"

using mevro::Outcome;
using mevro::Work;
using mevro::gui::runInBackground;

class BackgroundWorkTest : public QObject {
  Q_OBJECT

 private slots:
  void resultAndProgressArriveOnTheWindowThread() {
    QObject context;
    QThread* workThread = nullptr;
    int lastDone = -1, lastTotal = -1;
    bool progressOnGuiThread = true;
    std::optional<int> result;
    // The work runs on another thread. The two callbacks run on the thread that owns `context`,
    // here the main thread.
    auto run = runInBackground<int>(
        &context,
        [&workThread](const Work& work) {
          workThread = QThread::currentThread();
          // Three reports: 1/3, 2/3, 3/3.
          for (std::size_t i = 1; i <= 3; ++i) work.report(i, 3);
          return 42;
        },
        [&](int done, int total) {
          // Stays true only if every progress call came on the main thread.
          progressOnGuiThread = progressOnGuiThread && QThread::currentThread() == qApp->thread();
          lastDone = done;
          lastTotal = total;
        },
        [&](int value) {
          QCOMPARE(QThread::currentThread(), qApp->thread());
          result = value;
        });
    // QTRY_VERIFY spins the event loop, which delivers the queued result.
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, 42);
    QVERIFY(workThread != qApp->thread());
    QVERIFY(progressOnGuiThread);
    // Polled separately, since the test does not assume progress arrives before the result.
    QTRY_COMPARE(lastTotal, 3);
    QTRY_COMPARE(lastDone, 3);
  }

  void aStopRequestEndsTheWork() {
    QObject context;
    std::atomic<bool> started{false};
    std::optional<Outcome> result;
    auto run = runInBackground<Outcome>(
        &context,
        [&started](const Work& work) {
          // Set so the stop request below is sent only once the work is surely running.
          started = true;
          while (!work.stopRequested()) QThread::yieldCurrentThread();
          return Outcome::failure("stopped");
        },
        {}, [&](Outcome outcome) { result = std::move(outcome); });
    QTRY_VERIFY(started.load());
    QVERIFY(run.running());
    run.requestStop();
    QTRY_VERIFY(result.has_value());
    QCOMPARE(QString::fromStdString(result->message), QStringLiteral("stopped"));
  }

  void aContextGoneFirstHearsNothing() {
    bool called = false;
    auto context = std::make_unique<QObject>();
    auto run = runInBackground<int>(
        context.get(),
        [](const Work& work) {
          while (!work.stopRequested()) QThread::yieldCurrentThread();
          return 1;
        },
        {}, [&called](int) { called = true; });
    // The context is destroyed while the work still runs.
    context.reset();
    run.stopAndWait();
    // Flushes anything queued for the destroyed context. The callback must stay uncalled even so.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!called);
  }
};

QTEST_MAIN(BackgroundWorkTest)
#include "background_work_test.moc"
