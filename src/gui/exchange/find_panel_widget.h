// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrameFindsPanel: the search text (TxtFind), the Find button (CmdFind), the four field
// boxes, the three scopes and the duplicate-removal button (CmdDelDublikat). The panel
// only asks: it says when Find is pressed, when the search must start again (any change
// of text, field or scope) and when the user stops a long search.
#include <QFrame>

#include <functional>

#include "core/exchange/find_session.h"
#include "core/storage/language.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace mevro::gui {

class FindPanelWidget : public QFrame {
  Q_OBJECT
 public:
  explicit FindPanelWidget(QWidget* parent = nullptr);

  QString text() const;
  FindFields fields() const;
  FindScope scope() const;

  // Puts the focus in the text box (after the panel is shown).
  void focusText();
  // While a search walks the Sections, Find is unavailable and Escape stops the walk.
  void setSearching(bool searching);
  bool searching() const { return searching_; }

  void applyTexts(const std::function<QString(Text)>& text);

  QLineEdit* textBox() const { return text_; }
  QPushButton* findButton() const { return find_; }
  QCheckBox* fieldBox(int i) const { return fields_[i]; }  // address, description, date, picture
  QRadioButton* scopeButton(FindScope scope) const;
  QToolButton* duplicatesButton() const { return duplicates_; }

 signals:
  void findPressed();
  void searchChanged();
  void stopPressed();
  void duplicatesPressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* text_;
  QPushButton* find_;
  QCheckBox* fields_[4];
  QRadioButton* all_;
  QRadioButton* section_;
  QRadioButton* subsection_;
  QToolButton* duplicates_;
  bool searching_ = false;
};

}  // namespace mevro::gui
