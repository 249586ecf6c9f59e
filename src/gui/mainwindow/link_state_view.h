// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the URL list shows what a link check found: a short text, an icon and a tool tip
// for each result.
#include <QIcon>
#include <QString>

#include "core/linkcheck/link_result.h"
#include "core/storage/language.h"

namespace mevro::gui {

// In the loaded language: "OK", "Moved", "Dead (404)", "Error (500)", "Timeout",
// "TLS error", "Not checked", "Unreachable".
QString linkStateText(const LanguageTable& language, const LinkResult& result);
// The name of a state alone, as the progress window counts it.
QString linkStateCaption(const LanguageTable& language, LinkState state);
QIcon linkStateIcon(LinkState state);
// The text, where a moved link went and when it was checked (UTC).
QString linkResultToolTip(const LanguageTable& language, const LinkResult& result);

}  // namespace mevro::gui
