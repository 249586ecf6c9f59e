// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/exchange/find_panel_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace mevro::gui {

FindPanelWidget::FindPanelWidget(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameFindsPanel"));
  // The panel keeps the height of its two rows; the lists below take what the window adds.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* row = new QHBoxLayout();

  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("TxtFind"));
  text_->setMinimumWidth(120);
  text_->setClearButtonEnabled(true);
  find_ = new QPushButton(this);
  find_->setObjectName(QStringLiteral("CmdFind"));
  find_->setAutoDefault(false);

  static const char* const kFieldNames[] = {"ChkFindUrl", "ChkFindDescr", "ChkFindDate", "ChkFindPicture"};
  for (int i = 0; i < 4; ++i) {
    fields_[i] = new QCheckBox(this);
    fields_[i]->setObjectName(QString::fromLatin1(kFieldNames[i]));
  }
  fields_[0]->setChecked(true);
  fields_[1]->setChecked(true);
  all_ = new QRadioButton(this);
  all_->setObjectName(QStringLiteral("OptFindAll"));
  section_ = new QRadioButton(this);
  section_->setObjectName(QStringLiteral("OptFindSector"));
  subsection_ = new QRadioButton(this);
  subsection_->setObjectName(QStringLiteral("OptFindSubSector"));
  all_->setChecked(true);
  duplicates_ = new QToolButton(this);
  duplicates_->setObjectName(QStringLiteral("CmdDelDublikat"));
  duplicates_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  duplicates_->setAutoRaise(true);

  // Two rows, so that every caption fits the window's smallest width: the text with its
  // buttons, then the fields and the scopes.
  row->addWidget(text_, 1);
  row->addWidget(find_);
  row->addWidget(duplicates_);
  auto* choices = new QHBoxLayout();
  for (QCheckBox* box : fields_) choices->addWidget(box);
  choices->addSpacing(12);
  for (QRadioButton* option : {all_, section_, subsection_}) choices->addWidget(option);
  choices->addStretch(1);
  rows->addLayout(row);
  rows->addLayout(choices);

  connect(find_, &QPushButton::clicked, this, &FindPanelWidget::findPressed);
  // Enter in the text box presses Find.
  connect(text_, &QLineEdit::returnPressed, this, [this] {
    if (find_->isEnabled()) emit findPressed();
  });
  connect(text_, &QLineEdit::textChanged, this, &FindPanelWidget::searchChanged);
  for (QCheckBox* box : fields_) connect(box, &QCheckBox::toggled, this, &FindPanelWidget::searchChanged);
  for (QRadioButton* option : {all_, section_, subsection_})
    connect(option, &QRadioButton::toggled, this, [this](bool on) {
      if (on) emit searchChanged();
    });
  connect(duplicates_, &QToolButton::clicked, this, &FindPanelWidget::duplicatesPressed);
}

QString FindPanelWidget::text() const { return text_->text(); }

FindFields FindPanelWidget::fields() const {
  FindFields f;
  f.address = fields_[0]->isChecked();
  f.description = fields_[1]->isChecked();
  f.date = fields_[2]->isChecked();
  f.picture = fields_[3]->isChecked();
  return f;
}

FindScope FindPanelWidget::scope() const {
  if (section_->isChecked()) return FindScope::Section;
  if (subsection_->isChecked()) return FindScope::Subsection;
  return FindScope::All;
}

QRadioButton* FindPanelWidget::scopeButton(FindScope scope) const {
  switch (scope) {
    case FindScope::Section: return section_;
    case FindScope::Subsection: return subsection_;
    case FindScope::All: break;
  }
  return all_;
}

void FindPanelWidget::focusText() {
  text_->setFocus(Qt::ShortcutFocusReason);
  text_->selectAll();
}

void FindPanelWidget::setSearching(bool searching) {
  if (searching == searching_) return;
  searching_ = searching;
  find_->setEnabled(!searching);
  duplicates_->setEnabled(!searching);
  // Escape reaches the panel from wherever the focus is in the window while a walk runs.
  if (searching) {
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }
}

bool FindPanelWidget::eventFilter(QObject* watched, QEvent* event) {
  if (searching_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    const auto* target = qobject_cast<QWidget*>(watched);
    if (target && target->window() == window()) {
      emit stopPressed();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void FindPanelWidget::applyTexts(const std::function<QString(Text)>& text) {
  find_->setText(text(Text::Find));
  fields_[0]->setText(text(Text::UrlColumn));
  fields_[1]->setText(text(Text::DescriptionColumn));
  fields_[2]->setText(text(Text::DateColumn));
  fields_[3]->setText(text(Text::PictureColumn));
  all_->setText(text(Text::FindInAll));
  section_->setText(text(Text::FindInSection));
  subsection_->setText(text(Text::FindInSubsection));
  duplicates_->setToolTip(text(Text::DeleteDuplicates));
  // The captions make the rows taller than the empty controls were. The two rows are
  // layouts of their own, which would keep their old heights until the panel is next laid
  // out: the panel is laid out now, so that the window gives it the height its captions need
  // from the first time it is shown.
  layout()->activate();
}

}  // namespace mevro::gui
