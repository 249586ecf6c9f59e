// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmPrev: a borderless window showing a record's picture at its own size. The left
// button on the picture drags the window; Escape, the right button or any other
// button closes it.
#include <QDialog>
#include <QPoint>

class QLabel;

namespace mevro::gui {

class PreviewWindow : public QDialog {
  Q_OBJECT
 public:
  // The window deletes itself when closed.
  PreviewWindow(const QPixmap& picture, QWidget* parent = nullptr);

  QLabel* picture() const { return pic; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* pic;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace mevro::gui
