// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmInfo with its progress frame: the window that long exchange work (folder walks,
// harvesting, browser imports) shows while it runs off the window's thread. It names what
// the work is at and how many items it has found; Cancel asks the work to stop at once.
// It blocks input to the main window (not its painting) so that nothing there changes
// what the work reads or where its result goes.
#include <QDialog>

class QLabel;
class QPushButton;

namespace mevro::gui {

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  ProgressWindow(QWidget* parent, const QString& caption, const QString& cancelText);

  // What the work is at (the folder walked) and its count so far.
  void showProgress(const QString& what, int count);
  void setCount(int count);
  // A count line of the work's own (several counts in words).
  void setCountText(const QString& text);
  // Cancel (or closing the window) asks the work to stop; by default the window goes at
  // once, otherwise it stays, its Cancel disabled, until finish() when the work has ended.
  void setClosesOnCancel(bool closes) { closesOnCancel_ = closes; }
  // The work has ended: the window goes.
  void finish();

 signals:
  // Cancel was pressed (or the window closed): the work is to stop.
  void cancelRequested();

 protected:
  void reject() override;

 private:
  QLabel* current_;
  QLabel* count_;
  QPushButton* cancel_;
  bool closesOnCancel_ = true;
  bool finished_ = false;
};

}  // namespace mevro::gui
