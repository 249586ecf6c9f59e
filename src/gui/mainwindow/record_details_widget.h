// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The strip below the URL list: the chosen record's description (TxtOp) and picture
// (ImgLogo), and the command box (ComboVCommand) with the default command. It owns its
// controls; the views fill it and the launch controller reads the command chosen.
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace mevro::gui {

class RecordDetailsWidget : public QWidget {
  Q_OBJECT
 public:
  explicit RecordDetailsWidget(QWidget* parent = nullptr);

  // The description of the chosen record (empty: none).
  void setDescription(const QString& text);
  // The record's picture; a null pixmap shows nothing. showDefaultPicture() shows the
  // program's own picture when no record is chosen.
  void setRecordPicture(const QPixmap& picture);
  void showDefaultPicture();
  // The picture of the chosen record as shown; null when the default (or none) is shown.
  QPixmap recordPicture() const;

  // The command box: the entries of LstMevroCmd after the first, `current` selected (the
  // first when out of range). Filling it announces no choice.
  void setCommands(const std::vector<QString>& commands, int current);
  int currentCommand() const;
  void setCommandsToolTip(const QString& text);
  void setCommandsEnabled(bool enabled);

  // The controls that take the list colours and font (ColorFon).
  std::vector<QWidget*> appearanceTargets() const;

 signals:
  // The user chose an entry of the command box (0-based).
  void commandChosen(int index);

 private:
  QLineEdit* descriptionEdit_;
  QComboBox* commandBox_;
  QLabel* pictureLabel_;
  bool showsRecordPicture_ = false;
};

}  // namespace mevro::gui
