#include "gui/mainwindow/link_state_view.h"

#include <QApplication>
#include <QStyle>

#include "gui/common/qt_text.h"

namespace mevro::gui {

QString linkStateCaption(LinkState state) {
  switch (state) {
    case LinkState::Ok: return QStringLiteral("OK");
    case LinkState::Moved: return QStringLiteral("Moved");
    case LinkState::Dead: return QStringLiteral("Dead");
    case LinkState::Error: return QStringLiteral("Error");
    case LinkState::Timeout: return QStringLiteral("Timeout");
    case LinkState::TlsError: return QStringLiteral("TLS error");
    case LinkState::NotChecked: break;
  }
  return QStringLiteral("Not checked");
}

QString linkStateText(const LinkResult& result) {
  const QString name = linkStateCaption(result.state);
  const bool withCode = (result.state == LinkState::Dead || result.state == LinkState::Error) && result.code > 0;
  return withCode ? QStringLiteral("%1 (%2)").arg(name).arg(result.code) : name;
}

QIcon linkStateIcon(LinkState state) {
  if (!qApp) return {};
  QStyle* style = QApplication::style();
  switch (state) {
    case LinkState::Ok: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case LinkState::Moved: return style->standardIcon(QStyle::SP_ArrowForward);
    case LinkState::Dead: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case LinkState::Error:
    case LinkState::TlsError: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case LinkState::Timeout: return style->standardIcon(QStyle::SP_BrowserStop);
    case LinkState::NotChecked: break;
  }
  return style->standardIcon(QStyle::SP_MessageBoxQuestion);
}

QString linkResultToolTip(const LinkResult& result) {
  QString tip = linkStateText(result);
  if (!result.finalAddress.empty()) tip += QStringLiteral("\nFinal address: ") + fromUtf8(result.finalAddress);
  if (result.checkedAt > 0) tip += QStringLiteral("\nChecked: ") + fromUtf8(formatUtcTime(result.checkedAt));
  return tip;
}

}  // namespace mevro::gui
