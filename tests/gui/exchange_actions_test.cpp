// The Exchange menu: Section files out and in through the file dialogs, reports opened
// with the desktop, the merger dialog, and long work behind the progress window, whose
// Cancel stops it.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <deque>

#include "core/storage/line_file.h"
#include "gui/config/common_dialog.h"
#include "gui/exchange/progress_window.h"
#include "gui/mainwindow/exchange_actions.h"
#include "gui/mainwindow/info_dialog.h"
#include "gui/mainwindow/main_window.h"
#include "support/secret_files.h"
#include "support/window_harness.h"
#include "support/window_controls.h"

namespace {

// File and folder dialogs answered from a queue (cancelled when empty).
struct ScriptedDialogs : mevro::gui::CommonDialogBackend {
  std::optional<QString> file(QWidget*, const mevro::gui::FileRequest& r) override {
    titles << r.title;
    return next();
  }
  std::optional<QColor> colour(QWidget*, const QColor&) override { return std::nullopt; }
  std::optional<mevro::gui::FontChoice> font(QWidget*, const mevro::gui::FontRequest&) override {
    return std::nullopt;
  }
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

}  // namespace

class ExchangeActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void exchangeMenuOffersItsEntries() {
    Harness h;
    const auto m = menusOf(*h.window);
    for (QAction* a : {m.mnu1SavSec, m.mnu1SavSubSec, m.mnu1LoadSec, m.mnu1LoadSubSec, m.mnu1FromMevro,
                       m.mnu1mergerSec, m.mnu1SaveToHtml, m.mnu1SaveToTxt, m.mnu1SavBookmarks, m.mnu1LoadBookmarks})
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
    progress->findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
    QVERIFY(!progress || !progress->isVisible());
    QVERIFY(finished.wait(10000));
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
};

QTEST_MAIN(ExchangeActionsTest)
#include "exchange_actions_test.moc"
