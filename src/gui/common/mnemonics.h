// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keyboard mnemonics (the underlined letter of Alt+letter) given automatically to every
// menu, menu entry, button, labelled field, group box and dialog page, whatever language
// the texts come from: each keeps a mnemonic it already has when that letter is still
// free, else takes the first free letter or digit of its caption. The texts of the
// language tables stay as they are; only the shown captions gain the '&'.
#include <QChar>
#include <QSet>
#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

namespace mevro::gui {

// The mnemonic of a caption (lower case), or a null QChar.
QChar mnemonicOf(const QString& caption);
// The caption without its mnemonic marker ("&&" stays, as it shows one '&').
QString withoutMnemonic(const QString& caption);
// The caption with a mnemonic that is not in `used`, which then holds it too. Only the
// part before a tab (where a menu shows its key) is looked at. Without a free letter the
// caption comes back without a mnemonic.
QString withMnemonic(const QString& caption, QSet<QChar>& used);

// Mnemonics for the visible entries of one menu (submenus are entries too).
void assignMnemonics(QMenu* menu);
// Mnemonics for a window: its menu bar's menus first, then its buttons, its labels that
// name a field (a label without a buddy gets the field after it in its layout), group
// boxes and the pages of tab widgets, in tab order.
void assignMnemonics(QWidget* window);

// From now on every window and menu of the application gets its mnemonics when shown.
// Safe to call more than once.
void manageMnemonics();

}  // namespace mevro::gui
