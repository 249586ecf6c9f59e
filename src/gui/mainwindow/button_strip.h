// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The row of Subsection and record buttons across the top of the main window, with the
// Find panel's button and the name of the browser in use (LblBRW) at its end. Each button
// runs the command it shares with the menus once the strip is bound to the command table.
#include <QWidget>

class QLabel;

namespace mevro::gui {

class CommandTable;

class ButtonStrip : public QWidget {
  Q_OBJECT
 public:
  explicit ButtonStrip(QWidget* parent = nullptr);

  // Every button follows its command: handler, visibility, enabled state and tool tip.
  void bindCommands(CommandTable& commands);
  void setBrowserName(const QString& name);

 private:
  QLabel* browserName_;
};

}  // namespace mevro::gui
