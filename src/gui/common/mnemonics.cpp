// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <vector>

namespace mevro::gui {
namespace {

// Index of the '&' that marks the mnemonic, or -1.
qsizetype markerAt(const QString& caption) {
  const qsizetype end = caption.indexOf(QLatin1Char('\t'));
  const qsizetype n = end < 0 ? caption.size() : end;
  for (qsizetype i = 0; i + 1 < n; ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

bool usable(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

QChar mnemonicOf(const QString& caption) {
  const qsizetype at = markerAt(caption);
  return at < 0 ? QChar() : caption[at + 1].toLower();
}

QString withoutMnemonic(const QString& caption) {
  const qsizetype at = markerAt(caption);
  if (at < 0) return caption;
  QString out = caption;
  out.remove(at, 1);
  return out;
}

QString withMnemonic(const QString& caption, QSet<QChar>& used) {
  const QChar own = mnemonicOf(caption);
  if (!own.isNull() && usable(own) && !used.contains(own)) {
    used.insert(own);
    return caption;
  }
  QString plain = withoutMnemonic(caption);
  const qsizetype end = plain.indexOf(QLatin1Char('\t'));
  const qsizetype n = end < 0 ? plain.size() : end;
  for (qsizetype i = 0; i < n; ++i) {
    if (plain[i] == QLatin1Char('&')) {  // a literal "&&"
      ++i;
      continue;
    }
    const QChar c = plain[i].toLower();
    if (!usable(c) || used.contains(c)) continue;
    used.insert(c);
    plain.insert(i, QLatin1Char('&'));
    return plain;
  }
  return plain;
}

void assignMnemonics(QMenu* menu) {
  if (!menu) return;
  QSet<QChar> used;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible() || a->text().isEmpty()) continue;
    const QString text = withMnemonic(a->text(), used);
    if (text != a->text()) a->setText(text);
  }
}

namespace {

// The layout item of `widget` inside `layout` or its nested layouts, with its layout.
bool findInLayout(QLayout* layout, QWidget* widget, QLayout*& owner, int& index) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) {
      owner = layout;
      index = i;
      return true;
    }
    if (QLayout* inner = item->layout(); inner && findInLayout(inner, widget, owner, index)) return true;
  }
  return false;
}

QWidget* focusTarget(QWidget* w) {
  if (!w || w->isHidden()) return nullptr;
  if (w->focusProxy()) return w->focusProxy();
  if (w->focusPolicy() & Qt::TabFocus) return w;
  for (QWidget* child : w->findChildren<QWidget*>())
    if ((child->focusPolicy() & Qt::TabFocus) && !child->isHidden()) return child;
  return nullptr;
}

QWidget* widgetOf(QLayoutItem* item) { return item ? item->widget() : nullptr; }

// The field a label names: what stands after it in its layout (the field of a form row,
// the next cell of a grid row or the one below, the next item of a box).
QWidget* fieldAfter(QLabel* label) {
  QWidget* parent = label->parentWidget();
  if (!parent || !parent->layout()) return nullptr;
  QLayout* owner = nullptr;
  int index = -1;
  if (!findInLayout(parent->layout(), label, owner, index)) return nullptr;
  if (auto* form = qobject_cast<QFormLayout*>(owner)) {
    int row = 0;
    QFormLayout::ItemRole role{};
    form->getItemPosition(index, &row, &role);
    if (role == QFormLayout::LabelRole) return focusTarget(widgetOf(form->itemAt(row, QFormLayout::FieldRole)));
    return nullptr;
  }
  if (auto* grid = qobject_cast<QGridLayout*>(owner)) {
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    if (QWidget* w = focusTarget(widgetOf(grid->itemAtPosition(row, column + columnSpan)))) return w;
    return focusTarget(widgetOf(grid->itemAtPosition(row + rowSpan, column)));
  }
  for (int i = index + 1; i < owner->count(); ++i) {
    QWidget* w = widgetOf(owner->itemAt(i));
    if (!w) continue;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) return nullptr;
    return focusTarget(w);
  }
  return nullptr;
}

// A caption of a window and how to set it.
struct Caption {
  QString text;
  std::function<void(const QString&)> set;
};

void collect(QWidget* w, std::vector<Caption>& out) {
  if (auto* tool = qobject_cast<QToolButton*>(w)) {
    // Picture buttons carry their caption as a tool tip; only a shown caption is marked.
    if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    out.push_back({button->text(), [button](const QString& t) { button->setText(t); }});
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->wordWrap() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
      return;
    if (!label->buddy())
      if (QWidget* field = fieldAfter(label)) label->setBuddy(field);
    if (label->buddy()) out.push_back({label->text(), [label](const QString& t) { label->setText(t); }});
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    out.push_back({group->title(), [group](const QString& t) { group->setTitle(t); }});
  } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    // Only the pages of a dialog; the window's own tab bars show the user's names.
    if (!qobject_cast<QTabWidget*>(tabs->parentWidget())) return;
    for (int i = 0; i < tabs->count(); ++i)
      out.push_back({tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); }});
  }
}

}  // namespace

void assignMnemonics(QWidget* window) {
  if (!window) return;
  if (auto* menu = qobject_cast<QMenu*>(window)) {
    assignMnemonics(menu);
    return;
  }
  std::vector<Caption> captions;
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    if (QMenuBar* bar = main->menuBar()) {
      for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->isVisible())
          captions.push_back({a->text(), [a](const QString& t) { a->setText(t); }});
    }
  }
  // Tab order, which follows the screen.
  QWidget* w = window;
  do {
    if (w != window && w->window() == window && w->isVisibleTo(window)) collect(w, captions);
    w = w->nextInFocusChain();
  } while (w && w != window);

  // Mnemonics given before stay where they are (a page coming to the front moves none of
  // the others); the captions without one then take the free letters.
  QSet<QChar> used;
  std::vector<bool> kept(captions.size(), false);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const QChar own = mnemonicOf(captions[i].text);
    if (own.isNull() || !own.isLetterOrNumber() || used.contains(own)) continue;
    used.insert(own);
    kept[i] = true;
  }
  for (std::size_t i = 0; i < captions.size(); ++i) {
    if (kept[i] || captions[i].text.isEmpty()) continue;
    const QString marked = withMnemonic(captions[i].text, used);
    if (marked != captions[i].text) captions[i].set(marked);
  }
}

namespace {

class MnemonicFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      // A window, or a part of a shown window coming into view (a dialog page, a frame
      // that was hidden): its captions get theirs.
      if (w->isWindow())
        assignMnemonics(w);
      else if (w->layout() && w->window()->isVisible())
        assignMnemonics(w->window());
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void manageMnemonics() {
  if (!qApp || qApp->property("mevroMnemonics").toBool()) return;
  qApp->setProperty("mevroMnemonics", true);
  qApp->installEventFilter(new MnemonicFilter(qApp));
}

}  // namespace mevro::gui
