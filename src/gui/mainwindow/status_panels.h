// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status bar panels 1..5 of the main window: 1 the Subsection's position, 2 the record's
// row, 3 the modified mark, 4 and 5 free for messages (the last one stretches).
#include <QObject>
#include <QString>

#include <array>

class QLabel;
class QStatusBar;

namespace mevro::gui {

class StatusPanels : public QObject {
  Q_OBJECT
 public:
  explicit StatusPanels(QStatusBar& bar);

  // Panels outside 1..5 are ignored (and read as empty).
  void setText(int panel, const QString& text);
  QString text(int panel) const;
  // A lasting notice at the bar's right end (the folder is read-only), which the panels'
  // messages never cover; hidden while empty.
  void setNotice(const QString& text);
  QString notice() const;

 private:
  std::array<QLabel*, 5> panels_{};
  QLabel* notice_ = nullptr;
};

}  // namespace mevro::gui
