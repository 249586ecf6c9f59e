// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon: the icon theme's when the program is installed there, else the
// pictures built into the program, at every size the desktop asks for.
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTest>

#include <filesystem>

#include "gui/common/app_icon.h"
#include "support/temp_dir.h"

using mevro::test::TempDir;

class AppIconTest : public QObject {
  Q_OBJECT

 private slots:
  void installedIconComesFromTheTheme() {
    // A theme folder as an installation leaves it, with a picture the program does not carry.
    TempDir dir;
    dir.write("hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
              "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    std::filesystem::create_directories(dir / "hicolor/48x48/apps");
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString file = QString::fromStdString((dir / "hicolor/48x48/apps").string()) + QDir::separator() +
                         mevro::gui::appId() + QStringLiteral(".png");
    QVERIFY(red.save(file));
    QIcon::setThemeSearchPaths({QString::fromStdString(dir.path().string())});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    const QIcon icon = mevro::gui::appIcon();
    QCOMPARE(icon.name(), mevro::gui::appId());
    QCOMPARE(icon.pixmap(48).toImage().pixelColor(24, 24), QColor(Qt::red));
  }

  void withoutAnInstallationTheBuiltInPicturesServe() {
    TempDir empty;
    QIcon::setThemeSearchPaths({QString::fromStdString(empty.path().string())});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    const QIcon icon = mevro::gui::appIcon();
    QVERIFY(icon.name().isEmpty());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
      QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
    }
    // Not a blank square: the globe's blue is in the middle of the small icon.
    const QColor middle = icon.pixmap(16).toImage().pixelColor(7, 7);
    QVERIFY(middle.blue() > middle.red());
  }
};

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
