// SPDX-License-Identifier: GPL-3.0-or-later
// The window's layout: tab styles with their check marks and setting 18, the smallest
// window, the splitter's limits, "Default size" on a maximised window and "Save Position".
#include <QAction>
#include <QHeaderView>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "gui/common/twips.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "gui/mainwindow/section_tab_bar.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::TabStyle;
using mevro::gui::Command;

namespace {

// Two Sections, the first with one record. mevro.ini is written only when settings are given;
// otherwise the window starts from its defaults.
struct Harness : mevro::test::WindowHarness {
  explicit Harness(const std::string& settings = {}) {
    dir.write("Label.son", " 2\r\nOne\r\nTwo\r\n");
    dir.write("Vkl1.raz", "#A\r\nhttp://a.org*01-01-2020 10:00:00**a\r\n");
    dir.write("Vkl2.raz", "#B\r\n");
    if (!settings.empty()) dir.write("mevro.ini", settings);
    openWindow();
    start();
  }
  mevro::test::WindowControls c() const { return mevro::test::controlsOf(*window); }
  // Converts twips to pixels for the window, so expected sizes are written in the same units the
  // settings use.
  int px(int twips) { return mevro::gui::twipsToPixels(twips, window.get()); }
  TabStyle style() { return static_cast<mevro::gui::SectionTabBar*>(c().TabS1)->tabStyle(); }
  // The check marks in menu order: Tab, Max buttons, Flat buttons.
  std::vector<bool> checks() {
    const auto m = menusOf(*window);
    return {m.mnu1ViewTab->isChecked(), m.mnu1ViewMaxBut->isChecked(), m.mnu1ViewFlatBut->isChecked()};
  }
  // The width of the splitter's first pane, in pixels.
  int left() { return c().splitter->sizes().front(); }
};

// mevro.ini with setting 8 (splitter) and 18 (tab style) given.
std::string settingsWith(const char* splitter, const char* tabStyle) {
  std::string ini;
  // Written one value per line in this order. Counting from 0, the value at position 8 is the
  // splitter argument and the one at position 18 is the tab style; all the others are fixed.
  const char* values[] = {"1",
                          "English(Default)",
                          "1",
                          "1",
                          "1",
                          "0",
                          "6255",
                          "8340",
                          splitter,
                          "1",
                          "1",
                          "1",
                          "-2147483643",
                          "-2147483640",
                          "MS Sans Serif",
                          "8",
                          "1",
                          "1",
                          tabStyle,
                          "1",
                          "2440",
                          "3440",
                          "1740",
                          "2240"};
  for (const char* v : values) ini += std::string(v) + "\r\n";
  return ini;
}

}  // namespace

class LayoutTest : public QObject {
  Q_OBJECT

 private slots:
  // At start only Tabs is checked. Each style command checks its own entry alone and writes 1, 2
  // or 3 to setting 18, and a second trigger of the same command leaves it checked.
  void eachTabStyleIsCheckedAloneAndWrittenToSetting18() {
    Harness h;
    QCOMPARE(h.checks(), (std::vector<bool>{true, false, false}));
    struct Case {
      Command command;
      TabStyle style;
      const char* setting;
      std::vector<bool> checks;
    } cases[] = {
        {Command::MaxButtons, TabStyle::Buttons, "2", {false, true, false}},
        {Command::FlatButtons, TabStyle::FlatButtons, "3", {false, false, true}},
        {Command::FlatButtons, TabStyle::FlatButtons, "3", {false, false, true}},  // again: stays checked
        {Command::TabButtons, TabStyle::Tabs, "1", {true, false, false}},
    };
    for (const auto& c : cases) {
      h.window->commands().trigger(c.command);
      QCOMPARE(h.checks(), c.checks);
      QCOMPARE(h.style(), c.style);
      QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptTabStyle), std::string(c.setting));
    }
  }

  void startUpTakesTheTabStyleOfSetting18AndTabsForAnyOtherValue() {
    Harness flat(settingsWith("3000", "3"));
    QCOMPARE(flat.style(), TabStyle::FlatButtons);
    QCOMPARE(flat.checks(), (std::vector<bool>{false, false, true}));
    // 7 is not a known style, so start-up falls back to Tabs.
    Harness other(settingsWith("3000", "7"));
    QCOMPARE(other.style(), TabStyle::Tabs);
    QCOMPARE(other.checks(), (std::vector<bool>{true, false, false}));
  }

  void theWindowAndTheSplitterKeepTheirLimits() {
    Harness h(settingsWith("500", "1"));
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // A stored splitter of 500 is used as 1500.
    QTRY_COMPARE(h.left(), h.px(1500));
    // A 100×100 request is held at the smallest window size, px(8340) wide and px(6250) high.
    h.window->resize(100, 100);
    QCOMPARE(h.window->width(), h.px(8340));
    QCOMPARE(h.window->height(), h.px(6250));

    // A drag to the far left stops at 2000.
    QWidget* handle = h.c().splitter->handle(1);
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    // Drags the handle left by the whole width of the first pane; the pane stops at px(2000)
    // instead of closing.
    QTest::mouseMove(handle, middle - QPoint(h.left(), 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle - QPoint(h.left(), 0));
    QTRY_COMPARE(h.left(), h.px(2000));
  }

  void defaultSizeReturnsAMaximisedWindowToNormalWithTheDefaultLayout() {
    Harness h;
    h.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
    // The first column is set to 300 px and "Save Position" stores it in twips, as
    // pixelsToTwips(300) in the first column-width setting.
    h.c().LV1->header()->resizeSection(0, 300);
    h.window->commands().trigger(Command::SaveListPosition);
    QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptColumnWidth1),
             std::to_string(mevro::gui::pixelsToTwips(300, h.window.get())));

    h.window->showMaximized();
    QTRY_VERIFY(h.window->isMaximized());
    // "Default size" restores a maximised window to normal at px(8340)×px(6255), puts the splitter
    // back at 2000, and resets the column settings to 2440 and 2240, with the second column
    // px(3440) wide.
    h.window->commands().trigger(Command::DefaultSize);
    QTRY_VERIFY(!h.window->isMaximized());
    QTRY_COMPARE(h.window->size(), QSize(h.px(8340), h.px(6255)));
    QTRY_COMPARE(h.left(), h.px(2000));
    QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptColumnWidth1), std::string("2440"));
    QCOMPARE(h.catalogue->prefs.options.get(mevro::kOptColumnWidth4), std::string("2240"));
    QCOMPARE(h.c().LV1->header()->sectionSize(1), h.px(3440));
  }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
