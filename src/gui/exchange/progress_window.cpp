// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/exchange/progress_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mevro::gui {

// The window blocks input to its parent's window and deletes itself when closed. Cancel goes
// through reject(), the same path Escape takes.
ProgressWindow::ProgressWindow(QWidget* parent, const QString& caption, const QString& cancelText)
    : QDialog(parent),
      current_(new QLabel(this)),
      count_(new QLabel(this)),
      cancel_(new QPushButton(cancelText, this)) {
  setObjectName(QStringLiteral("FrmInfo"));
  setWindowTitle(caption);
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  current_->setObjectName(QStringLiteral("LblInfo"));
  current_->setMinimumWidth(420);
  current_->setTextFormat(Qt::PlainText);
  current_->setWordWrap(true);
  count_->setObjectName(QStringLiteral("LblCount"));
  cancel_->setObjectName(QStringLiteral("CmdCancel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(current_);
  layout->addWidget(count_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
  setCount(0);
}

// An empty `what` keeps the previous text, so reports that carry only a count do not blank the
// label.
void ProgressWindow::showProgress(const QString& what, int count) {
  if (!what.isEmpty()) current_->setText(what);
  setCount(count);
}

void ProgressWindow::setCount(int count) { count_->setText(QString::number(count)); }

void ProgressWindow::setCountText(const QString& text) { count_->setText(text); }

// finished_ is set before close() so that the closing reject() does not report a cancel.
void ProgressWindow::finish() {
  finished_ = true;
  close();
}

// Before finish(), a cancel is reported first. If closesOnCancel_ is false, the window then stays
// open with Cancel disabled until finish(). Otherwise, or once finished, the dialog closes.
void ProgressWindow::reject() {
  if (!finished_) {
    emit cancelRequested();
    if (!closesOnCancel_) {
      cancel_->setEnabled(false);
      return;
    }
  }
  QDialog::reject();
}

}  // namespace mevro::gui
