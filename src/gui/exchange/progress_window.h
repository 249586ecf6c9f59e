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

 signals:
  // Cancel was pressed (or the window closed): the work is to stop.
  void cancelRequested();

 protected:
  void reject() override;

 private:
  QLabel* current_;
  QLabel* count_;
  QPushButton* cancel_;
};

}  // namespace mevro::gui
