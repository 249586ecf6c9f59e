// SPDX-License-Identifier: GPL-3.0-or-later
// Socket names per data folder, a socket left by a copy that died, and a second copy that
// waits for a first one still starting. (The hand-over between two running copies is
// tested on the real program in program_test.)
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/desktop/single_instance.h"

using mevro::platform::SingleInstance;

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  void namesDifferPerDataFolder() {
    QCOMPARE(SingleInstance::serverName(QStringLiteral("/tmp/a/../b")),
             SingleInstance::serverName(QStringLiteral("/tmp/b")));
    QVERIFY(SingleInstance::serverName(QStringLiteral("/tmp/a")) !=
            SingleInstance::serverName(QStringLiteral("/tmp/b")));
  }

  void aStaleSocketIsReplaced() {
    const QString name = SingleInstance::serverName(QDir::tempPath() + QStringLiteral("/mevro-si-stale"));
    const QByteArray path = QDir(QDir::tempPath()).filePath(name).toLocal8Bit();
    // A socket file nobody listens on, as a copy that was killed leaves it.
    QLocalServer::removeServer(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

    SingleInstance next(name);
    QVERIFY(!next.askRunningCopyToShow(200));
    QVERIFY(next.listen());
  }

  void autoAddAsksTheRunningCopyForItsDialog() {
    const QString name = SingleInstance::serverName(QDir::tempPath() + QStringLiteral("/mevro-si-auto-add"));
    SingleInstance first(name);
    QVERIFY(first.listen());
    QSignalSpy autoAdd(&first, &SingleInstance::autoAddRequested);
    QSignalSpy show(&first, &SingleInstance::showRequested);
    // The second copy asks from a thread of its own: this one answers.
    std::atomic<int> answered{-1};
    std::thread second([&answered, name] {
      SingleInstance next(name);
      answered = next.askRunningCopy(SingleInstance::Request::AutoAdd, 5000) ? 1 : 0;
    });
    QTRY_COMPARE(answered.load(), 1);
    second.join();
    QTRY_COMPARE(autoAdd.count(), 1);
    QCOMPARE(show.count(), 0);
  }

  void aSecondCopyWaitsForAFirstThatIsStillStarting() {
    const QString name = SingleInstance::serverName(QDir::tempPath() + QStringLiteral("/mevro-si-starting"));
    QLocalServer::removeServer(name);
    SingleInstance first(name);
    QSignalSpy autoAdd(&first, &SingleInstance::autoAddRequested);
    // The first copy holds the folder but does not listen yet.
    std::atomic<int> tries{0};
    std::atomic<int> answered{-1};
    std::thread second([&] {
      SingleInstance next(name);
      const auto stillStarting = [&] {
        ++tries;
        return true;
      };
      answered = next.handOver(SingleInstance::Request::AutoAdd, stillStarting, 20000) ? 1 : 0;
    });
    QTRY_VERIFY(tries.load() >= 1);
    // It listens, and keeps the request until its window is up.
    first.holdRequests();
    QVERIFY(first.listen());
    QTRY_VERIFY(first.hasHeldRequests());
    QCOMPARE(answered.load(), -1);
    QCOMPARE(autoAdd.count(), 0);
    first.releaseRequests();
    QTRY_COMPARE(answered.load(), 1);
    second.join();
    QCOMPARE(autoAdd.count(), 1);
  }

  void aSecondCopyGivesUpWhenTheFirstEndsOrNeverListens() {
    const QString name = SingleInstance::serverName(QDir::tempPath() + QStringLiteral("/mevro-si-never"));
    QLocalServer::removeServer(name);
    SingleInstance next(name);
    // The holder of the folder ended: no waiting at all.
    int asked = 0;
    QVERIFY(!next.handOver(
        SingleInstance::Request::Show, [&] { return ++asked < 1; }, 60000));
    QCOMPARE(asked, 1);
    // It holds the folder but never listens: given up once the time is out.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!next.handOver(
        SingleInstance::Request::Show, [] { return true; }, 300));
    QVERIFY(clock.elapsed() < 10000);
  }
};

QTEST_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
