// SPDX-License-Identifier: GPL-3.0-or-later
// The Exchange menu: Section files out and in through the file dialogs, reports opened
// with the desktop, the merger dialog, and long work behind the progress window, whose
// Cancel stops it. The long work (the merger, "Load from Mevro...", a bookmark file) runs
// off the window's thread while the autosave timer, the tray menu and the second copy's
// requests stay live: held on its thread once it is done, it has not touched the window's
// catalogue, the commands that change the folder rest and the autosave writes nothing;
// let go, the window takes over what it made, and the catalogue and the files agree.
// Ended by the shutdown, its Sections and their protection flags are kept the same way.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>

#include "core/secret/keystream.h"
#include "core/secret/protection.h"
#include "core/storage/line_file.h"
#include "gui/common/background_work.h"
#include "gui/config/common_dialog.h"
#include "gui/exchange/progress_window.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/exchange_actions.h"
#include "gui/mainwindow/info_dialog.h"
#include "gui/mainwindow/main_window.h"
#include "support/secret_files.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

namespace fs = std::filesystem;
using mevro::gui::Command;
using mevro::gui::Menu;
using mevro::test::TempDir;

namespace {

// File and folder dialogs answered from a queue (cancelled when empty).
struct ScriptedDialogs : mevro::gui::CommonDialogBackend {
  std::optional<QString> file(QWidget*, const mevro::gui::FileRequest& r) override {
    titles << r.title;
    return next();
  }
  std::optional<QColor> colour(QWidget*, const QColor&) override { return std::nullopt; }
  std::optional<mevro::gui::FontChoice> font(QWidget*, const mevro::gui::FontRequest&) override { return std::nullopt; }
  std::optional<QString> folder(QWidget*, const QString& title, const QString&) override {
    titles << title;
    return next();
  }
  std::optional<QString> next() {
    if (answers.empty()) return std::nullopt;
    QString a = answers.front();
    answers.pop_front();
    return a;
  }
  std::deque<QString> answers;
  QStringList titles;
};

struct Harness : mevro::test::WindowHarness {
  // `flags`: the Sections' protection flags; `password`: the secret table's password.
  explicit Harness(std::initializer_list<const char*> flags = {}, const std::string& password = {}) {
    dir.write("Label.son", " 3\r\nA\r\nB\r\nC\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a*01-02-2003 04:05:06**<i>A</i>\r\n");
    dir.write("Vkl2.raz", "#news\r\nhttp://b*01-02-2003 04:05:06**B\r\n");
    dir.write("Vkl3.raz", "#Jazz\r\n");
    if (flags.size() > 0) mevro::test::writeProtectionFlags(dir, flags);
    if (!password.empty()) mevro::test::seedTablePassword(dir, password);
    openWindow();
    window->setTrayAvailable(false);
    start();
    actions().setDialogBackend(&dialogs);
    actions().setFileOpener([this](const QString& f) { opened << f; });
  }
  mevro::gui::ExchangeActions& actions() { return *window->findChild<mevro::gui::ExchangeActions*>(); }
  QStringList tabTexts() {
    QStringList out;
    for (int i = 0; i < controlsOf(*window).TabS1->count(); ++i) out << controlsOf(*window).TabS1->tabText(i);
    return out;
  }
  // Chooses the two Sections in the merger dialog and presses OK.
  void chooseMerger(int leftRow, int rightRow) {
    menusOf(*window).mnu1mergerSec->trigger();
    mevro::gui::InfoDialog* info = actions().infoDialog();
    info->LstLevt->setCurrentRow(leftRow);
    info->LstRight->setCurrentRow(rightRow);
    info->CmdMOK->click();
  }
  ScriptedDialogs dialogs;
  QStringList opened;
};

// Holds finished work on its thread until the test lets it go (or the work is asked to
// stop).
struct Hold {
  std::mutex mutex;
  std::condition_variable_any changed;
  bool reached = false;
  bool released = false;

  void wait(const mevro::Work& work) {
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    changed.wait(lock, work.stopToken(), [this] { return released; });
  }
  bool waitReached() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [this] { return reached; });
  }
  void release() {
    {
      const std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
  }
};

// What the window's catalogue holds.
struct State {
  std::vector<std::string> captions;
  std::vector<std::string> flags;
  int current = 0;
  std::vector<std::string> lines;
  bool modified = false;
  bool operator==(const State&) const = default;
};

State stateOf(const mevro::Catalogue& c) {
  return {c.tabs.captions(), c.tabs.protectionFlags(), c.currentSection, c.section.lines().toLines(),
          c.section.modified()};
}

std::map<std::string, std::string> files(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) out[e.path().string()] = mevro::readFile(e.path()).value_or("");
  return out;
}

// The Exchange menu's long work, held on its thread once it is done.
struct LongWorkHarness : Harness {
  LongWorkHarness() {
    other.write("label.son", " 1\r\nOther\r\n");
    other.write("Vkl1.raz", "#O\r\nhttp://o*01-02-2003 04:05:06**O\r\n");
    other.write("image/p.jpg", "p");
    // The other folder's Section is secret there, and must arrive secret here.
    mevro::Catalogue theirs{mevro::DataFolder(other.path())};
    (void)theirs.readSectionIndex();
    (void)theirs.readSettings();
    theirs.tabs.setSecret(1, true);
    mevro::KeystreamGenerator generator;
    (void)mevro::writeProtectionFile(theirs, generator);
    other.write("marks.html",
                "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<TITLE>Bookmarks</TITLE>\n<H1>Marks</H1>\n<DL><p>\n"
                "<DT><H3>Folder</H3>\n<DL><p>\n<DT><A HREF=\"http://m\" ADD_DATE=\"1000000000\">M</A>\n"
                "</DL><p>\n</DL><p>\n");
    mevro::gui::workDoneProbe() = [this](const mevro::Work& work) { hold.wait(work); };
  }
  ~LongWorkHarness() {
    hold.release();
    window.reset();
    mevro::gui::workDoneProbe() = nullptr;
  }
  void startWork(const QString& work) {
    const auto menus = menusOf(*window);
    if (work == QLatin1String("merger")) {
      menus.mnu1mergerSec->trigger();
      mevro::gui::InfoDialog* info = actions().infoDialog();
      info->LstLevt->setCurrentRow(0);
      info->LstRight->setCurrentRow(1);
      info->CmdMOK->click();
    } else if (work == QLatin1String("load from")) {
      dialogs.answers = {QString::fromStdString(other.path().string())};
      menus.mnu1FromMevro->trigger();
    } else {
      dialogs.answers = {QString::fromStdString((other / "marks.html").string())};
      menus.mnu1LoadBookmarks->trigger();
    }
  }

  // The catalogue and the files agree: the tabs are Label.son's, the protection flags
  // section.rin's, and the loaded Section its file's.
  void checkAgreesWithFiles() {
    mevro::Catalogue disk{mevro::DataFolder(dir.path())};
    QVERIFY(disk.readSectionIndex());
    (void)disk.readSettings();
    mevro::KeystreamGenerator generator;
    mevro::readProtectionFile(disk, generator);
    QCOMPARE(catalogue->tabs.captions(), disk.tabs.captions());
    QCOMPARE(catalogue->tabs.protectionFlags(), disk.tabs.protectionFlags());
    if (!catalogue->section.locked()) {
      QVERIFY(disk.loadSection(catalogue->currentSection));
      QCOMPARE(catalogue->section.lines().toLines(), disk.section.lines().toLines());
    }
  }

  mevro::test::TempDir other{"mevro-other"};
  Hold hold;
};

}  // namespace

class ExchangeActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void exchangeMenuOffersItsEntries() {
    Harness h;
    const auto m = menusOf(*h.window);
    for (QAction* a : {m.mnu1SavSec, m.mnu1SavSubSec, m.mnu1LoadSec, m.mnu1LoadSubSec, m.mnu1FromMevro, m.mnu1mergerSec,
                       m.mnu1SaveToHtml, m.mnu1SaveToTxt, m.mnu1SavBookmarks, m.mnu1LoadBookmarks})
      QVERIFY2(a->isVisible(), qPrintable(a->objectName()));
    QCOMPARE(m.mnu1mergerSec->text(), QStringLiteral("Merger of Sections..."));
    QCOMPARE(m.mnu1SaveToHtml->text(), QStringLiteral("report.htm"));
  }

  void sectionFileOutAndInAndAReportOpened() {
    Harness h;
    const QString base = QString::fromStdString((h.dir.path() / "out").string());
    h.dialogs.answers = {base, base + QStringLiteral(".obs")};
    menusOf(*h.window).mnu1SavSec->trigger();
    QCOMPARE(QString::fromStdString(h.dir.read("out.obs")),
             QStringLiteral("#A\r\n#News\r\nhttp://a*01-02-2003 04:05:06**<i>A</i>\r\n"));
    menusOf(*h.window).mnu1LoadSec->trigger();
    QCOMPARE(h.tabTexts(), (QStringList{"A", "B", "C", "A"}));
    QCOMPARE(controlsOf(*h.window).TabS1->currentIndex(), 3);
    QCOMPARE(h.dialogs.titles, (QStringList{"Save Section", "Load Section"}));

    menusOf(*h.window).mnu1SaveToHtml->trigger();
    QCOMPARE(h.opened.size(), 1);
    QVERIFY(h.opened[0].endsWith(QStringLiteral("Report.htm")));
    const std::string page = h.dir.read("Report.htm");
    QVERIFY(page.find("&lt;i&gt;A&lt;/i&gt;") != std::string::npos);
  }

  void mergerDialogMergesAndCancelOfTheProgressStops() {
    Harness h;
    menusOf(*h.window).mnu1mergerSec->trigger();
    mevro::gui::InfoDialog* info = h.actions().infoDialog();
    QVERIFY(info && info->isVisible());
    QCOMPARE(info->windowTitle(), QStringLiteral("Merger of Sections"));
    QVERIFY(!info->CmdMOK->isEnabled());
    info->LstLevt->setCurrentRow(0);
    info->LstRight->setCurrentRow(0);
    QVERIFY(!info->CmdMOK->isEnabled());
    info->LstRight->setCurrentRow(1);
    QCOMPARE(info->LblMInfo->text(), QStringLiteral("A = A + B"));
    QVERIFY(info->CmdMOK->isEnabled());
    QSignalSpy finished(&h.actions(), &mevro::gui::ExchangeActions::workFinished);
    info->CmdMOK->click();
    QVERIFY(finished.wait(10000));
    QVERIFY(!h.actions().progressWindow() || !h.actions().progressWindow()->isVisible());
    QCOMPARE(h.tabTexts(), (QStringList{"A", "C"}));
    QCOMPARE(QString::fromStdString(h.dir.read("Vkl1.raz")),
             QStringLiteral("#News\r\nhttp://b*01-02-2003 04:05:06**B\r\nhttp://a*01-02-2003 04:05:06**<i>A</i>\r\n"));

    // Load from another folder, stopped by Cancel before it could add anything.
    mevro::test::TempDir other("mevro-other");
    other.write("label.son", " 1\r\nOther\r\n");
    other.write("Vkl1.raz", "#O\r\n");
    other.write("image/p.jpg", "p");
    h.dialogs.answers = {QString::fromStdString(other.path().string())};
    h.prompter.messages.clear();
    menusOf(*h.window).mnu1FromMevro->trigger();
    QPointer<mevro::gui::ProgressWindow> progress = h.actions().progressWindow();
    QVERIFY(progress && progress->isVisible());
    QCOMPARE(progress->windowTitle(), QStringLiteral("Load from Mevro..."));
    // The progress window stays, its Cancel spent, until the work has stopped.
    auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"));
    cancel->click();
    QVERIFY(progress && !cancel->isEnabled());
    QVERIFY(finished.wait(10000));
    QVERIFY(!progress || !progress->isVisible());
    // Whether the stop came before or after the one Section, the tabs and the index agree.
    const auto index = mevro::readNonBlankLines(h.dir.path() / "Label.son").value();
    QCOMPARE(h.tabTexts().size(), static_cast<qsizetype>(index.size() - 1));

    // An empty image folder is not a data folder.
    mevro::test::TempDir empty("mevro-empty");
    empty.write("label.son", " 1\r\nOther\r\n");
    std::filesystem::create_directories(empty.path() / "image");
    h.dialogs.answers = {QString::fromStdString(empty.path().string())};
    menusOf(*h.window).mnu1FromMevro->trigger();
    QCOMPARE(h.prompter.messages.last(), QStringLiteral("Не верный каталог!"));
  }

  void mergingSecretSectionsTakesTheSecretTablesPassword() {
    // B and C are secret.
    Harness h({"0", "1", "1"}, "pw");
    const std::string b = h.dir.read("Vkl2.raz"), c = h.dir.read("Vkl3.raz");
    QSignalSpy finished(&h.actions(), &mevro::gui::ExchangeActions::workFinished);
    struct Attempt {
      int left, right;
      QString answer;  // null: the password box is cancelled
      bool refused;
    };
    for (const Attempt& a : {Attempt{1, 2, QString(), false}, Attempt{1, 2, QStringLiteral("wrong"), true},
                             Attempt{0, 1, QStringLiteral("PW"), true}}) {
      h.prompter.passwords = {a.answer};
      h.prompter.prompts.clear();
      h.prompter.messages.clear();
      h.chooseMerger(a.left, a.right);
      QCOMPARE(h.prompter.prompts, QStringList{QStringLiteral("Enter password:")});
      QCOMPARE(h.prompter.messages, a.refused ? QStringList{QStringLiteral("In access refused !")} : QStringList{});
      QVERIFY(!h.actions().progressWindow());
      QCOMPARE(h.tabTexts(), (QStringList{"A", "B", "C"}));
      QCOMPARE(h.dir.read("Vkl2.raz"), b);
      QCOMPARE(h.dir.read("Vkl3.raz"), c);
    }
    QCOMPARE(finished.count(), 0);

    // The right password merges C into B.
    h.prompter.passwords = {QStringLiteral("pw")};
    h.chooseMerger(1, 2);
    QVERIFY(finished.wait(10000));
    QCOMPARE(h.tabTexts(), (QStringList{"A", "B"}));
    QCOMPARE(h.dir.read("Vkl2.raz"), std::string("#news\r\nhttp://b*01-02-2003 04:05:06**B\r\n#Jazz\r\n"));
    QVERIFY(!std::filesystem::exists(h.dir.path() / "Vkl3.raz"));
  }

  void theWindowKeepsItsCatalogueWhileTheWorkRuns_data() {
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("sections");
    QTest::newRow("merger") << QStringLiteral("merger") << 2;
    QTest::newRow("load from") << QStringLiteral("load from") << 4;
    QTest::newRow("bookmark file") << QStringLiteral("bookmarks") << 4;
  }
  void theWindowKeepsItsCatalogueWhileTheWorkRuns() {
    QFETCH(QString, work);
    QFETCH(int, sections);
    LongWorkHarness h;
    const State before = stateOf(*h.catalogue);
    h.startWork(work);
    QVERIFY(h.hold.waitReached());

    // The work is done on its thread and waits there: the window's catalogue is as it was.
    QVERIFY(stateOf(*h.catalogue) == before);
    QVERIFY(h.window->longWorkRunning());
    auto& commands = h.window->commands();
    h.window->updateCommandStates();
    for (Command c : {Command::TrayAddUrl, Command::TrayAutoAddUrl, Command::TraySecretTable, Command::AddUrl,
                      Command::NewSection, Command::MergeSections})
      QVERIFY2(!commands.action(c)->isEnabled(), qPrintable(commands.action(c)->objectName()));

    // The tray menu's entries, a double click on the icon (option 9: Add URL), the second
    // copy's Auto add and the autosave timer's tick all find the catalogue busy.
    const auto written = files(h.dir);
    for (QAction* entry : commands.menu(Menu::Tray)->actions())
      if (!entry->isSeparator() && entry != commands.action(Command::TrayExit) &&
          entry != commands.action(Command::TrayBrowserManager))
        entry->trigger();
    h.window->trayDoubleClicked();
    h.window->autoAdd();
    h.window->autosave();
    for (const char* name : {"FrmAddUrl", "FrmAutoAddUrl", "FrmSecret"})
      QVERIFY2(!h.window->findChild<QWidget*>(QString::fromLatin1(name)), name);
    QVERIFY(stateOf(*h.catalogue) == before);
    QVERIFY(files(h.dir) == written);

    // Let go: the window takes over the work's Sections, on its own thread.
    QSignalSpy finished(&h.actions(), &mevro::gui::ExchangeActions::workFinished);
    h.hold.release();
    QVERIFY(finished.wait(20000));
    QVERIFY(!h.window->longWorkRunning());
    h.window->updateCommandStates();
    QVERIFY(commands.action(Command::NewSection)->isEnabled());
    QCOMPARE(h.catalogue->sectionCount(), sections);
    QCOMPARE(controlsOf(*h.window).TabS1->count(), sections);
    h.checkAgreesWithFiles();
    if (work == QLatin1String("load from")) QVERIFY(h.catalogue->isSecret(4));
    if (work == QLatin1String("merger"))
      QCOMPARE(h.dir.read("Vkl1.raz"),
               std::string("#News\r\nhttp://b*01-02-2003 04:05:06**B\r\nhttp://a*01-02-2003 04:05:06**<i>A</i>\r\n"));
  }

  void theShutdownEndsTheWorkAndKeepsWhatItMade() {
    LongWorkHarness h;
    h.startWork(QStringLiteral("load from"));
    QVERIFY(h.hold.waitReached());
    // The work is asked to stop and waited for; the shutdown then writes the protection
    // flags of every Section, the new secret one included.
    h.window->shutDown(true);
    QCOMPARE(h.prompter.messages, QStringList());
    QCOMPARE(h.catalogue->sectionCount(), 4);
    QVERIFY(h.catalogue->isSecret(4));
    h.checkAgreesWithFiles();
  }
};

QTEST_MAIN(ExchangeActionsTest)
#include "exchange_actions_test.moc"
