// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/link_mime.h"

#include <QMimeData>
#include <QStringList>

namespace mevro::gui {
namespace {

const QString kMozUrl = QStringLiteral("text/x-moz-url");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kNetscapeUrl = QStringLiteral("_NETSCAPE_URL");

// Firefox writes text/x-moz-url in UTF-16 (little-endian, sometimes with a byte order
// mark); other programs write UTF-8.
QString decodeText(const QByteArray& bytes) {
  // UTF-16 is assumed for an even length of at least two bytes that starts with the little-endian
  // byte order mark or holds any zero byte, which UTF-8 text does not contain; for example, the
  // four bytes "a\0b\0" read as "ab".
  const bool utf16 =
      bytes.size() >= 2 && bytes.size() % 2 == 0 && (bytes.startsWith("\xff\xfe") || bytes.contains('\0'));
  if (!utf16) return QString::fromUtf8(bytes);
  QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
  if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
  return text;
}

QStringList lines(const QString& text) {
  QStringList out;
  // Carriage returns and zero characters go before trimming, so CRLF lines and a trailing
  // terminator give clean entries; empty lines stay in the list.
  for (QString line : text.split(QLatin1Char('\n'))) {
    line.remove(QLatin1Char('\r'));
    line.remove(QChar(0));
    out.append(line.trimmed());
  }
  return out;
}

// "address\ntitle\naddress\ntitle...": the first pair.
std::optional<OfferedLink> addressAndTitle(const QString& text) {
  const QStringList l = lines(text);
  // An empty first line gives no link, even when a title follows it.
  if (l.isEmpty() || l.front().isEmpty()) return std::nullopt;
  return OfferedLink{l.front(), l.size() > 1 ? l[1] : QString()};
}

bool hasPlainText(const QMimeData* data) { return data->hasFormat(QStringLiteral("text/plain")); }

}  // namespace

bool offersLink(const QMimeData* data) {
  // Only the formats are checked, so linkFromMime can still return nothing, for example for a
  // uri-list of comments only.
  return data && (data->hasFormat(kMozUrl) || data->hasFormat(kUriList) || hasPlainText(data));
}

std::optional<OfferedLink> linkFromMime(const QMimeData* data) {
  if (!data) return std::nullopt;
  // A moz-url entry with no address falls through to the uri-list, then to plain text.
  if (data->hasFormat(kMozUrl))
    if (auto link = addressAndTitle(decodeText(data->data(kMozUrl)))) return link;
  if (data->hasFormat(kUriList)) {
    for (const QString& line : lines(QString::fromUtf8(data->data(kUriList)))) {
      if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
      OfferedLink link{line, {}};
      // Chromium adds the title in Netscape's form of the same link.
      if (data->hasFormat(kNetscapeUrl))
        if (auto named = addressAndTitle(decodeText(data->data(kNetscapeUrl))); named && named->address == line)
          link.title = named->title;
      return link;
    }
  }
  if (hasPlainText(data)) {
    for (const QString& line : lines(data->text()))
      if (!line.isEmpty()) return OfferedLink{line, {}};
  }
  return std::nullopt;
}

}  // namespace mevro::gui
