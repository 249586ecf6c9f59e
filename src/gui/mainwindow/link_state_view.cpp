// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/link_state_view.h"

#include <QApplication>
#include <QStyle>

#include "gui/common/qt_text.h"

namespace mevro::gui {

namespace {

// NotChecked, and any value not listed, comes out as the not-checked text.
Text stateText(LinkState state) {
  switch (state) {
    case LinkState::Ok: return Text::LinkOk;
    case LinkState::Moved: return Text::LinkMoved;
    case LinkState::Dead: return Text::LinkDead;
    case LinkState::Error: return Text::LinkError;
    case LinkState::Timeout: return Text::LinkTimeout;
    case LinkState::TlsError: return Text::LinkTlsError;
    case LinkState::Unreachable: return Text::LinkUnreachable;
    case LinkState::NotChecked: break;
  }
  return Text::LinkNotChecked;
}

}  // namespace

QString linkStateCaption(const LanguageTable& language, LinkState state) {
  return fromUtf8(language.text(stateText(state)));
}

QString linkStateText(const LanguageTable& language, const LinkResult& result) {
  const QString name = linkStateCaption(language, result.state);
  // A code is added only for Dead or Error with a code above zero: Dead with 404 reads "name
  // (404)", while Dead with code 0 reads as the name alone.
  const bool withCode = (result.state == LinkState::Dead || result.state == LinkState::Error) && result.code > 0;
  return withCode ? QStringLiteral("%1 (%2)").arg(name).arg(result.code) : name;
}

QIcon linkStateIcon(LinkState state) {
  // Without a QApplication there is no style to ask, so an empty icon is returned.
  if (!qApp) return {};
  QStyle* style = QApplication::style();
  switch (state) {
    case LinkState::Ok: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case LinkState::Moved: return style->standardIcon(QStyle::SP_ArrowForward);
    case LinkState::Dead: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case LinkState::Error:
    case LinkState::TlsError: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case LinkState::Timeout:
    case LinkState::Unreachable: return style->standardIcon(QStyle::SP_BrowserStop);
    case LinkState::NotChecked: break;
  }
  // NotChecked, and any unlisted state, gets the question icon.
  return style->standardIcon(QStyle::SP_MessageBoxQuestion);
}

QString linkResultToolTip(const LanguageTable& language, const LinkResult& result) {
  QString tip = linkStateText(language, result);
  if (!result.finalAddress.empty())
    tip += QLatin1Char('\n') + fromUtf8(textWith(language, Text::FinalAddress, {result.finalAddress}));
  // A checkedAt of 0 or less means no time is known, so the line is left out.
  if (result.checkedAt > 0)
    tip += QLatin1Char('\n') + fromUtf8(textWith(language, Text::CheckedAt, {formatUtcTime(result.checkedAt)}));
  return tip;
}

}  // namespace mevro::gui
