// SPDX-License-Identifier: GPL-3.0-or-later
// The window comes back where the user left it (Section, Subsection, record, position),
// kept in the user's configuration, and a first run opens at a size that suits the screen.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>

#include "core/secret/cipher.h"
#include "core/storage/catalogue.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/main_window.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

namespace {

// Fixture over WindowHarness that writes a small catalogue before any window opens. As the tests
// below use it, Label.son names two Sections, and the second Subsection of Section 2, Jazz, holds
// two records, J1 and J2.
struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 2\r\nLinks\r\nMusic\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n");
    dir.write("Vkl2.raz",
              "#Rock\r\n#Jazz\r\nhttp://j1.example/*01-02-2003 04:05:06**J1\r\nhttp://j2.example/*01-02-2003 "
              "04:05:06**J2\r\n");
    dir.write("mevrocmd.ini", "commands\r\n");
  }
  // mevro.ini with a window size no screen holds (another screen, a larger scale).
  void storeSizeLargerThanAnyScreen() {
    // Starts from the defaults so that only the two sizes differ from a normal mevro.ini; entries
    // are joined one per line with CRLF, like the other data files.
    mevro::Settings s = mevro::Settings::defaults();
    s.set(mevro::kOptWindowWidth, "90000");
    s.set(mevro::kOptWindowHeight, "60000");
    std::string ini;
    for (const auto& e : s.entries) ini += e + "\r\n";
    dir.write("mevro.ini", ini);
  }
  // setRemembersPlace is called after openWindow creates the window and before start runs it.
  // open(false) lets a test check the stored size with no remembered place involved.
  void open(bool remembers = true) {
    openWindow();
    window->setRemembersPlace(remembers);
    start();
  }
};

// Every path under root, found recursively and sorted so two calls compare equal. It catches
// added, removed or renamed files but not changed contents.
std::vector<std::string> folderFiles(const std::filesystem::path& root) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class WindowPlaceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The user's own configuration is never touched.
    QStandardPaths::setTestModeEnabled(true);
    // Empties the mevro settings in the test location so no place saved by an earlier run is
    // restored here.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("mevro"), QStringLiteral("mevro")).clear();
  }

  void theLastSectionSubsectionAndRecordComeBack() {
    Harness h;
    h.open();
    h.window->views().selectSection(2);
    h.window->views().showSubsection(2);
    auto* lv = controlsOf(*h.window).LV1;
    // Model row 1 is the second record, J2, as the address check confirms.
    lv->setCurrentIndex(lv->model()->index(1, 0));
    QCOMPARE(h.window->views().selectedRecord()->address, std::string("http://j2.example/"));
    // shutDown(false) stores the place. The folder snapshot is taken after this first close, so
    // the second session's close must add nothing to the data folder.
    h.window->shutDown(false);
    const auto files = folderFiles(h.dir.path());

    // Destroying the window makes the next open restore only from what was stored.
    h.window.reset();
    h.open();
    QCOMPARE(h.catalogue->currentSection, 2);
    // The tab index counts from 0, so 1 is the second Subsection. selectedRow counts from 1, so 2
    // is the second record, J2.
    QCOMPARE(controlsOf(*h.window).TabS1->currentIndex(), 1);
    QCOMPARE(h.window->views().currentSubsectionName(), std::string("Jazz"));
    QCOMPARE(h.window->views().selectedRow(), 2);
    QVERIFY(h.window->views().recordChosen());
    // Nothing of it went into the data folder.
    h.window->shutDown(false);
    QCOMPARE(folderFiles(h.dir.path()), files);
    // The settings file must lie under the generic config location, which shows the place lives in
    // the user's configuration.
    QVERIFY(QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("mevro"),
                                QStringLiteral("mevro"))
                          .fileName())
                .absoluteFilePath()
                .startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
  }

  void aSecretSectionIsRememberedByItsNumberAlone() {
    // Whole settings file as text, or an empty string when it cannot be opened, so the checks can
    // search it for names.
    const auto settingsText = [] {
      QFile file(
          QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("mevro"), QStringLiteral("mevro"))
              .fileName());
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Only this folder's place in the file.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("mevro"), QStringLiteral("mevro")).clear();
    Harness h;
    h.open();
    h.window->views().selectSection(2);
    h.window->views().showSubsection(2);
    auto* lv = controlsOf(*h.window).LV1;
    lv->setCurrentIndex(lv->model()->index(1, 0));
    h.window->shutDown(false);
    // While the Section is still open to all, its record address is kept.
    QVERIFY(settingsText().contains(QStringLiteral("j2.example")));

    // The Section became secret since: the place kept before loses its Subsection and
    // record at the next close, and an opened secret Section adds none.
    mevro::KeystreamGenerator g;
    mevro::Cipher cipher(g);
    cipher.setKey("Vorkelmas");
    const std::string zero = cipher.encrypt("0");
    const std::string one = cipher.encrypt("1");
    // Once this file is written, the reopened window finds Section 2 locked, as the checks below
    // show.
    h.dir.write("section.rin", zero + "\r\n" + one + "\r\n");
    h.window.reset();
    h.open();
    QCOMPARE(h.catalogue->currentSection, 2);
    QVERIFY(h.catalogue->section.locked());
    auto* password = h.window->findChild<QLineEdit*>(QStringLiteral("TxtEnterPass"));
    password->setText(QStringLiteral("4tav8"));  // no table password yet: the special word opens it
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(!h.catalogue->section.locked());
    h.window->views().showSubsection(2);
    lv = controlsOf(*h.window).LV1;
    // A record is chosen in the opened secret Section, so the close has a Subsection and record it
    // could store.
    lv->setCurrentIndex(lv->model()->index(0, 0));
    QVERIFY(h.window->views().selectedRecord());
    h.window->shutDown(false);
    const QString kept = settingsText();
    QVERIFY(!kept.contains(QStringLiteral("Jazz")));
    // "example" matches every record address here, so no address of either session survives.
    QVERIFY(!kept.contains(QStringLiteral("example")));
    h.window.reset();
    h.open();
    QCOMPARE(h.catalogue->currentSection, 2);
  }

  void aPlaceThatIsGoneFallsBackToTheStart() {
    Harness h;
    h.open();
    h.window->views().selectSection(2);
    h.window->views().showSubsection(2);
    h.window->shutDown(false);
    // The Section and its Subsection were removed elsewhere.
    h.dir.write("Label.son", " 1\r\nLinks\r\n");
    h.window.reset();
    h.open();
    // Falls back to Section 1 and its first Subsection.
    QCOMPARE(h.catalogue->currentSection, 1);
    QCOMPARE(h.window->views().currentSubsectionPosition(), 1);
  }

  void aStoredSizeLargerThanTheScreenIsCutToIt() {
    Harness h;
    h.storeSizeLargerThanAnyScreen();
    h.open(false);
    const QRect area = h.window->screen()->availableGeometry();
    // The 90000×60000 size from mevro.ini must be cut so that the window's position and size fit
    // inside the screen's available area.
    QVERIFY(area.contains(QRect(h.window->pos(), h.window->size())));
  }

  void aRememberedPlaceKeepsATooLargeWindowOnTheScreen() {
    Harness h;
    h.open();
    const QRect area = h.window->screen()->availableGeometry();
    // Put 40 pixels from the right edge, so the stored position plus an oversized size would run
    // far off the screen.
    h.window->move(area.right() - 40, area.top() + 10);
    h.window->shutDown(false);
    // Written after the close, so the huge size replaces what shutDown saved to mevro.ini, while
    // the position kept at close stays.
    h.storeSizeLargerThanAnyScreen();
    h.window.reset();
    h.open();
    QVERIFY(area.contains(QRect(h.window->pos(), h.window->size())));
  }

  void firstRunFitsTheScreenAndTheColumnsFitADate() {
    Harness h;
    h.openWindow();
    h.window->setFirstRun(true);
    h.start();
    const QRect area = h.window->screen()->availableGeometry();
    // Two thirds of the screen, unless the window's controls need more.
    QVERIFY(h.window->width() >= area.width() * 2 / 3 - 2);
    QVERIFY(h.window->height() >= area.height() * 2 / 3 - 2);
    auto* header = controlsOf(*h.window).LV1->header();
    const QFontMetrics metrics(controlsOf(*h.window).LV1->font());
    // The date column must be wider than a full date and time in the list's font, and the first
    // column at least as wide as a typical address.
    QVERIFY(header->sectionSize(2) > metrics.horizontalAdvance(QStringLiteral("12-31-2000 23:59:59")));
    QVERIFY(header->sectionSize(0) >= metrics.horizontalAdvance(QStringLiteral("http://www.example.org/")));
  }

  void theColumnWidthsOfTheFirstStartAndOfADragComeBack() {
    Harness h;
    h.openWindow();
    h.window->setFirstRun(true);
    h.start();
    auto widths = [&h] {
      auto* header = controlsOf(*h.window).LV1->header();
      return QList<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2)};
    };
    // Compares column by column, treating a difference of one pixel as equal.
    auto closeToEach = [](const QList<int>& a, const QList<int>& b) {
      for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1) return false;  // twips round to a pixel
      return true;
    };
    // Widths fitted by the first run, taken before the close stores them.
    const QList<int> fitted = widths();
    h.window->shutDown(false);
    h.window.reset();
    h.open();
    QVERIFY2(closeToEach(widths(), fitted), "the first start's columns did not come back");

    // The user drags the right edge of the description column 60 pixels further.
    h.window->show();
    // The window must be shown and exposed so the header has real geometry and receives the mouse
    // events.
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    auto* header = controlsOf(*h.window).LV1->header();
    // The last pixel of column 1 in viewport coordinates, where the header's resize handle sits.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const int y = header->height() / 2;
    QList<int> dragged = widths();
    dragged[1] += 60;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    // Moving in two steps makes the header see a drag under way before the release.
    QTest::mouseMove(header->viewport(), QPoint(edge + 30, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 60, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));
    // The live drag must give exactly +60; only the stored round trip gets the one-pixel slack.
    QCOMPARE(widths(), dragged);
    h.window->shutDown(false);
    h.window.reset();
    h.open();
    QVERIFY2(closeToEach(widths(), dragged), "the dragged column did not keep its width");
  }
};

// Builds main to create the application and run the private slots, with initTestCase first.
QTEST_MAIN(WindowPlaceTest)
#include "window_place_test.moc"
