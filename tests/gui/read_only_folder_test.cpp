// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a data folder it cannot write (another user's folder: the window runs as
// an unprivileged user when the test runs as root): it says so in its title and status
// bar, every command that would change the folder rests, the Sections are still browsed,
// and nothing is written, neither by the autosave nor at the end. The program itself on
// such a folder starts, answers a second copy and ends without an error.
#include <QAction>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "core/storage/line_file.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/list_pane.h"
#include "platform/desktop/single_instance.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

namespace fs = std::filesystem;
using mevro::gui::Command;
using mevro::test::TempDir;

namespace {

// Every file of a folder with its content and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& dir) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    files[e.path().string()] = {e.is_regular_file() ? mevro::readFile(e.path()).value_or("") : std::string(),
                                e.last_write_time()};
  return files;
}

void writeCatalogue(const TempDir& dir) {
  dir.write("Label.son", " 2\r\nA\r\nB\r\n");
  dir.write("Vkl1.raz", "#News\r\nhttp://a*01-02-2003 04:05:06**A\r\n#Old\r\n");
  dir.write("Vkl2.raz", "#Jazz\r\nhttp://b*01-02-2003 04:05:06**B\r\n");
  dir.write("mevro.ini", "1\r\nEnglish(Default)\r\n1\r\n1\r\n1\r\n0\r\n6255\r\n8340\r\n3000\r\n1\r\n1\r\n1\r\n");
  dir.write("mevrocmd.ini", "commands\r\n");
}

// Another user's folder: everybody may read it, only its owner (root, or nobody at all
// when the test does not run as root) may write it.
void makeOthers(const TempDir& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    ::chmod(e.path().c_str(), e.is_directory() ? mode_t{0555} : mode_t{0444});
  ::chmod(dir.path().c_str(), 0555);
}

}  // namespace

class ReadOnlyFolderTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowSaysSoAndChangesNothing() {
    mevro::test::WindowHarness h;
    writeCatalogue(h.dir);
    makeOthers(h.dir);
    const auto before = snapshot(h.dir.path());
    TempDir home;
    mevro::test::Unprivileged user(home.path());
    h.openWindow();
    h.window->setTrayAvailable(false);
    h.start();

    const QString reason = QStringLiteral("Read only: ") + QString::fromStdString(h.dir.path().string());
    QCOMPARE(h.window->windowTitle(), QStringLiteral("MEVRO 2.15 - ") + reason);
    auto* notice = h.window->findChild<QLabel*>(QStringLiteral("StatusNotice"));
    QVERIFY(notice);
    QCOMPARE(notice->text(), reason);
    QVERIFY(!notice->isHidden());

    // Every command that changes the folder rests, the tray's and the buttons' too, and
    // stays so whatever the views ask; reading, exporting and leaving do not.
    auto& commands = h.window->commands();
    h.window->views().showSubsection(1);
    h.window->updateCommandStates();
    for (int i = 0; i < static_cast<int>(Command::Count); ++i) {
      const auto command = static_cast<Command>(i);
      if (commands.changes(command))
        QVERIFY2(!commands.action(command)->isEnabled(), qPrintable(commands.action(command)->objectName()));
    }
    QVERIFY(commands.changes(Command::TrayAddUrl));
    QVERIFY(!controlsOf(*h.window).CmdAdd->isEnabled());
    for (Command c : {Command::SaveSection, Command::NextSection, Command::Exit, Command::TrayShow})
      QVERIFY2(commands.action(c)->isEnabled(), qPrintable(commands.action(c)->objectName()));

    // Nothing opens to take what could not be kept; Delete in the list asks nothing.
    commands.trigger(Command::TrayAddUrl);
    h.window->autoAdd();
    QVERIFY(!h.window->findChild<QWidget*>(QStringLiteral("FrmAddUrl")));
    // A double click on the tray icon meant to add a record shows or hides the window.
    h.catalogue->prefs.options.set(mevro::kOptTrayDoubleClick, "2");
    const bool shown = h.window->isVisible();
    h.window->trayDoubleClicked();
    QCOMPARE(h.window->isVisible(), !shown);
    QVERIFY(!h.window->findChild<QWidget*>(QStringLiteral("FrmAddUrl")));
    auto* list = controlsOf(*h.window).LV1;
    QVERIFY(list->isEnabled());
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    QVERIFY(h.prompter.questions.isEmpty());
    QCOMPARE(list->model()->rowCount(), 1);

    // The other Section is browsed as well, read-only too.
    h.window->views().selectSection(2);
    h.window->views().showSubsection(1);
    QCOMPARE(h.catalogue->currentSection, 2);
    QVERIFY(h.catalogue->section.readOnly());
    QVERIFY(list->isEnabled());
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("http://b"));

    h.window->autosave();
    h.window->shutDown(true);
    QCOMPARE(h.prompter.messages, QStringList());
    QVERIFY(snapshot(h.dir.path()) == before);
  }

  void theProgramStartsAnswersAndEndsWithoutWriting() {
    TempDir dir;
    writeCatalogue(dir);
    makeOthers(dir);
    const auto before = snapshot(dir.path());
    // As root the program runs as nobody; any other user finds the folder read-only anyway.
    const bool asRoot = ::geteuid() == 0;
    const uid_t childUser = asRoot ? mevro::test::Unprivileged::kNobody : ::getuid();
    QProcess p;
    if (asRoot)
      p.setChildProcessModifier([] {
        constexpr uid_t nobody = mevro::test::Unprivileged::kNobody;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
          ::_exit(120);
      });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MEVRO_BINARY), {QStringLiteral("--data-dir"), QString::fromStdString(dir.path().string())});
    QVERIFY(p.waitForStarted());

    // The copy running as the other user answers on its channel.
    QString name = mevro::platform::SingleInstance::serverName(QString::fromStdString(dir.path().string()));
    name.replace(QStringLiteral("mevro-%1-").arg(::getuid()), QStringLiteral("mevro-%1-").arg(childUser));
    const auto answers = [&name] {
      QLocalSocket socket;
      socket.connectToServer(name);
      return socket.waitForConnected(1000);
    };
    QTRY_VERIFY_WITH_TIMEOUT(answers() || p.state() != QProcess::Running, 20000);
    QCOMPARE(p.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY(p.waitForFinished(20000));
    const QByteArray errors = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(!errors.contains("Error write"), errors.constData());
    QVERIFY(snapshot(dir.path()) == before);
  }
};

QTEST_MAIN(ReadOnlyFolderTest)
#include "read_only_folder_test.moc"
