// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and its dialogs at scale 1 and at QT_SCALE_FACTOR=2, with a dark
// palette: no control overlaps its neighbour, no caption is cut, the lists' text stands
// out from their background, and the layout is the same at both scales (in logical
// pixels). The test runs itself a second time at scale 2 and compares what both saw.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cmath>
#include <map>

#include "core/storage/catalogue.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

using mevro::gui::Command;

namespace {

QPalette darkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
  p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
  p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

// Contrast ratio of two colours (WCAG).
double contrast(const QColor& a, const QColor& b) {
  auto lum = [](const QColor& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
  };
  const double x = lum(a), y = lum(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QString pathOf(const QWidget* w) {
  QStringList parts;
  for (; w; w = w->parentWidget())
    parts.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
  return parts.join(QLatin1Char('/'));
}

// Checks one window: captions whole, laid-out neighbours apart. Returns the sizes of its
// named controls, for the comparison of the scales.
std::map<QString, QSize> checkWindow(QWidget* window, QStringList& faults) {
  std::map<QString, QSize> sizes;
  if (window->layout()) window->layout()->activate();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->isWindow()) continue;
    if (!w->objectName().isEmpty()) sizes[pathOf(w)] = w->size();
    const bool caption =
        (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->wordWrap() &&
         !static_cast<QLabel*>(w)->text().isEmpty() && !static_cast<QLabel*>(w)->hasScaledContents()) ||
        (qobject_cast<QAbstractButton*>(w) && !static_cast<QAbstractButton*>(w)->text().isEmpty());
    if (caption && (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height()))
      faults << QStringLiteral("cut: %1 %2x%3 < %4x%5")
                    .arg(pathOf(w))
                    .arg(w->width())
                    .arg(w->height())
                    .arg(w->minimumSizeHint().width())
                    .arg(w->minimumSizeHint().height());
    QLayout* layout = w->layout();
    if (!layout) continue;
    QList<QWidget*> managed;
    for (int i = 0; i < layout->count(); ++i)
      if (QWidget* c = layout->itemAt(i)->widget(); c && c->isVisibleTo(window)) managed << c;
    for (int i = 0; i < managed.size(); ++i)
      for (int j = i + 1; j < managed.size(); ++j)
        if (managed[i]->geometry().intersects(managed[j]->geometry()))
          faults << QStringLiteral("overlap: %1 and %2").arg(pathOf(managed[i]), pathOf(managed[j]));
  }
  return sizes;
}

struct Harness : mevro::test::WindowHarness {
  Harness() {
    dir.write("Label.son", " 2\r\nLinks\r\nMusic\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/page*01-02-2003 04:05:06**A page\r\n#Work\r\n");
    dir.write("Vkl2.raz", "#Rock\r\n");
    dir.write("mevrocmd.ini", "commands\r\n");
    openWindow();
    start();
    window->resize(1000, 700);
    window->show();
  }
};

// Every window the test opens, checked; its sizes written to `out` as "path w h" lines.
QStringList checkAll(QString* out) {
  Harness h;
  QStringList faults;
  std::map<QString, QSize> sizes = checkWindow(h.window.get(), faults);
  h.window->views().showSubsection(1);
  for (Command c : {Command::AddUrl, Command::Options, Command::SecretTable}) {
    h.window->commands().trigger(c);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == h.window.get() || !top->isVisible() || qobject_cast<QMenu*>(top)) continue;
      auto more = checkWindow(top, faults);
      sizes.insert(more.begin(), more.end());
      top->close();
    }
  }
  // The lists' text stands out from their background in the dark palette.
  for (QWidget* list : std::initializer_list<QWidget*>{controlsOf(*h.window).LV1, controlsOf(*h.window).TV1}) {
    const QPalette p = list->palette();
    if (contrast(p.color(QPalette::Text), p.color(QPalette::Base)) < 4.5)
      faults << QStringLiteral("unreadable: %1").arg(pathOf(list));
  }
  for (const auto& [path, size] : sizes)
    *out += QStringLiteral("%1 %2 %3\n").arg(path).arg(size.width()).arg(size.height());
  return faults;
}

}  // namespace

class ScaledLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setPalette(darkPalette()); }

  void nothingOverlapsOrIsCutAndBothScalesAgree() {
    QString mine;
    const QStringList faults = checkAll(&mine);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    if (qEnvironmentVariableIsSet("MEVRO_LAYOUT_OUT")) {
      QFile out(qEnvironmentVariable("MEVRO_LAYOUT_OUT"));
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(mine.toUtf8());
      return;
    }
    // The same at scale 2, in a process of its own.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.txt"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    // A screen as large in logical pixels as the one at scale 1 would be at 2x.
    QFile screen(dir.filePath(QStringLiteral("screen.json")));
    QVERIFY(screen.open(QIODevice::WriteOnly));
    screen.write(R"({"screens":[{"name":"hidpi","x":0,"y":0,"width":3200,"height":2000,"logicalDpi":96}]})");
    screen.close();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen.fileName());
    env.insert(QStringLiteral("MEVRO_LAYOUT_OUT"), file);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("nothingOverlapsOrIsCutAndBothScalesAgree")});
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitCode() == 0, child.readAll().constData());
    QFile scaled(file);
    QVERIFY(scaled.open(QIODevice::ReadOnly));
    const QStringList one = mine.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList two = QString::fromUtf8(scaled.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(one.size() > 20);
    QCOMPARE(two.size(), one.size());
    for (int i = 0; i < one.size(); ++i) {
      const QStringList a = one[i].split(QLatin1Char(' ')), b = two[i].split(QLatin1Char(' '));
      QCOMPARE(b[0], a[0]);
      // Logical pixels: the same layout, give or take the rounding of doubled pixels.
      QVERIFY2(std::abs(a[1].toInt() - b[1].toInt()) <= 2 && std::abs(a[2].toInt() - b[2].toInt()) <= 2,
               qPrintable(one[i] + QStringLiteral(" vs ") + two[i]));
    }
  }
};

QTEST_MAIN(ScaledLayoutTest)
#include "scaled_layout_test.moc"
