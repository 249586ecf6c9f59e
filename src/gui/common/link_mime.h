// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A link as a browser hands it over, in a drag or on the clipboard: Firefox's
// text/x-moz-url (address and title), else a text/uri-list, else plain text.
#include <QString>

#include <optional>

class QMimeData;

namespace mevro::gui {

struct OfferedLink {
  QString address;
  QString title;  // empty when the offer has none
};

// Whether the data offers a link in one of the forms above.
bool offersLink(const QMimeData* data);
// The link of the data (the first when it holds several), or nothing.
std::optional<OfferedLink> linkFromMime(const QMimeData* data);

}  // namespace mevro::gui
