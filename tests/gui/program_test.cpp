// SPDX-License-Identifier: GPL-3.0-or-later
// The mevro program as a process: --help and --version without a display, the first
// run, the second copy handing over to the first, SIGTERM saving like Exit, and SIGTERM
// ending a start-up that waits on a message.
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <map>

#include "core/storage/line_file.h"
#include "core/storage/settings.h"
#include "platform/desktop/single_instance.h"
#include "support/temp_dir.h"

using mevro::test::TempDir;

namespace {

QStringList dataDirArgs(const TempDir& dir) {
  return {QStringLiteral("--data-dir"), QString::fromStdString(dir.path().string())};
}

// Every file of a folder with its content.
std::map<std::string, std::string> snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) files[e.path().string()] = mevro::readFile(e.path()).value_or("");
  return files;
}

// Waits until the copy on `dir` answers on its socket.
bool waitUntilListening(const TempDir& dir) {
  const QString name = mevro::platform::SingleInstance::serverName(QString::fromStdString(dir.path().string()));
  for (int i = 0; i < 200; ++i) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(50)) return true;
    QTest::qWait(50);
  }
  return false;
}

// Starts the program on `dir`, sends SIGTERM once it answers other copies, and waits for
// its end.
bool startAndTerminate(QProcess& p, const TempDir& dir) {
  p.start(QStringLiteral(MEVRO_BINARY), dataDirArgs(dir));
  if (!p.waitForStarted() || !waitUntilListening(dir)) return false;
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  return p.waitForFinished(10000);
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void helpAndVersionNeedNoDisplay() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MEVRO_BINARY), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput().trimmed(), QByteArray("mevro 2.15"));
    p.start(QStringLiteral(MEVRO_BINARY), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("--data-dir"));
  }

  void secondCopyRaisesTheFirstAndWritesNothing() {
    TempDir dir;
    QProcess first;
    first.start(QStringLiteral(MEVRO_BINARY), dataDirArgs(dir));
    QVERIFY(first.waitForStarted());
    // It answers once its window is up.
    const QString name = mevro::platform::SingleInstance::serverName(QString::fromStdString(dir.path().string()));
    QTRY_VERIFY_WITH_TIMEOUT(mevro::platform::SingleInstance(name).askRunningCopyToShow(500), 20000);
    QVERIFY(std::filesystem::exists(dir / "Label.son"));  // the first run made a catalogue
    const auto before = snapshot(dir);

    QProcess second;
    second.start(QStringLiteral(MEVRO_BINARY), dataDirArgs(dir));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(snapshot(dir), before);
    QCOMPARE(first.state(), QProcess::Running);

    first.terminate();
    QVERIFY(first.waitForFinished(10000));
  }

  void aSecondCopyStartedWhileTheFirstStartsHandsOver() {
    TempDir dir;
    QProcess first;
    first.start(QStringLiteral(MEVRO_BINARY), dataDirArgs(dir));
    QVERIFY(first.waitForStarted());
    // The first copy holds the folder (a first run: it has a catalogue to make yet).
    QTRY_VERIFY_WITH_TIMEOUT(dir.read(".mevro.lock").starts_with("window"), 10000);
    QProcess second;
    second.start(QStringLiteral(MEVRO_BINARY), dataDirArgs(dir) << QStringLiteral("--auto-add"));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
  }

  void sigtermEndsTheProgramThroughTheShutdown() {
    TempDir dir;
    // A short settings file: the shutdown writes every position back.
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\n");
    dir.write("mevro.ini", "1\r\nEnglish(Default)\r\n1\r\n1\r\n1\r\n0\r\n6255\r\n8340\r\n3000\r\n1\r\n1\r\n1\r\n");
    dir.write("mevrocmd.ini", "commands\r\n");
    QProcess p;
    QVERIFY(startAndTerminate(p, dir));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(mevro::readLines(dir / "mevro.ini").value().size(), std::size_t{mevro::kOptionCount});
    QCOMPARE(dir.read("Vkl1.raz"), std::string("#News\r\n"));
  }

  void sigtermEndsTheProgramWhileStartUpShowsAMessage() {
    TempDir dir;
    // No mevro.ini: start-up shows its read error and waits for OK.
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\n");
    auto before = snapshot(dir);
    QProcess p;
    QVERIFY(startAndTerminate(p, dir));
    // Nothing was written: the settings it never read are not made up.
    auto after = snapshot(dir);
    after.erase((dir / ".mevro.lock").string());
    QCOMPARE(after, before);
  }
};

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
