// SPDX-License-Identifier: GPL-3.0-or-later
// mevro_test_window TITLE [#RRGGBB]: a Qt window with that title (UTF-8) painted in one
// colour, for tests that need a real Qt client on their X display.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QString());
  if (argc > 2) {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(QString::fromLatin1(argv[2])));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
  }
  window.resize(240, 120);
  window.show();
  return QApplication::exec();
}
