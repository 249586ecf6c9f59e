// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/capture/preview_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace mevro::gui {

// The label fills the frameless window with no margins, so the window takes the picture's own
// size; the event filter on the label sends its mouse presses, moves and releases through
// eventFilter below.
PreviewWindow::PreviewWindow(const QPixmap& picture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FrmPrev"));
  setAttribute(Qt::WA_DeleteOnClose);
  pic = new QLabel(this);
  pic->setObjectName(QStringLiteral("pic"));
  pic->setPixmap(picture);
  pic->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pic);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) close();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != pic) return QDialog::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  // Only the picture's press, move and release are handled here; any other event on the label goes
  // on unchanged.
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (type) {
    case QEvent::MouseButtonPress:
      // Any button but the left one closes the window, and the press goes no further.
      if (mouse->button() != Qt::LeftButton) {
        close();
        return true;
      }
      setCursor(Qt::SizeAllCursor);
      // The window manager moves the window with the pointer; where it cannot, the
      // window follows the pointer itself.
      dragging_ = !(windowHandle() && windowHandle()->startSystemMove());
      dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
      if (!dragging_) unsetCursor();
      return true;
    case QEvent::MouseMove:
      if (dragging_) move(mouse->globalPosition().toPoint() - dragOffset_);
      // Moves go on to the label unless this window is following the pointer itself.
      return dragging_;
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      unsetCursor();
      return true;
    default: return false;
  }
}

}  // namespace mevro::gui
