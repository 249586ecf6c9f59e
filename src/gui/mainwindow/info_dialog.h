// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmInfo with its merger frame: two lists of Section names, the label
// left = left + right, OK and Cancel. Its progress frame is the ProgressWindow of
// gui/exchange, which the merger shows while it runs.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace mevro::gui {

class InfoDialog : public QDialog {
  Q_OBJECT
 public:
  explicit InfoDialog(QWidget* parent = nullptr);

  // The merger frame with every Section name in tab order.
  void showMerger(const QString& caption, const QStringList& sectionNames, const QString& cancelText);
  // 1-based positions of the two selections (0 for none).
  int leftSelection() const;
  int rightSelection() const;

  QListWidget* LstLevt = nullptr;
  QListWidget* LstRight = nullptr;
  QLabel* LblMInfo = nullptr;
  QPushButton* CmdMOK = nullptr;
  QPushButton* CmdMCancel = nullptr;

 signals:
  // OK of the merger frame with the two 1-based positions.
  void mergeChosen(int left, int right);

 private:
  void updateMergerLabel();
};

}  // namespace mevro::gui
