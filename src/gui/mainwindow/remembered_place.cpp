// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/remembered_place.h"

#include <QCryptographicHash>
#include <QSettings>

namespace mevro::gui {
namespace {

// One group per data folder, named by a digest of its path (paths make poor keys).
QString groupOf(const std::filesystem::path& folder) {
  // The path is normalised first, so spellings such as "a/./b" and "a/b" share one group.
  const QByteArray path = QByteArray::fromStdString(folder.lexically_normal().string());
  // The group is "folder-" followed by the first 16 hex digits of the SHA-1 of the path.
  return QStringLiteral("folder-") +
         QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16));
}

}  // namespace

std::optional<RememberedPlace> loadPlace(const std::filesystem::path& folder) {
  // The settings are per-user, in the platform's native store.
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("mevro"), QStringLiteral("mevro"));
  s.beginGroup(groupOf(folder));
  // A group without a "section" key counts as no remembered place, whatever else it holds.
  if (!s.contains(QStringLiteral("section"))) return std::nullopt;
  RememberedPlace place;
  place.section = s.value(QStringLiteral("section")).toInt();
  place.subsection = s.value(QStringLiteral("subsection")).toByteArray();
  place.record = s.value(QStringLiteral("record")).toByteArray();
  if (s.contains(QStringLiteral("position"))) place.windowPosition = s.value(QStringLiteral("position")).toPoint();
  return place;
}

void storePlace(const std::filesystem::path& folder, const RememberedPlace& place) {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("mevro"), QStringLiteral("mevro"));
  s.beginGroup(groupOf(folder));
  // The plain path is written beside the values, though loadPlace never reads it.
  s.setValue(QStringLiteral("path"), QString::fromStdString(folder.string()));
  s.setValue(QStringLiteral("section"), place.section);
  // For a secret Section, the Subsection and record are removed, so nothing inside it is
  // remembered.
  if (place.secret) {
    s.remove(QStringLiteral("subsection"));
    s.remove(QStringLiteral("record"));
  } else {
    s.setValue(QStringLiteral("subsection"), place.subsection);
    s.setValue(QStringLiteral("record"), place.record);
  }
  if (place.windowPosition)
    s.setValue(QStringLiteral("position"), *place.windowPosition);
  else
    s.remove(QStringLiteral("position"));
}

}  // namespace mevro::gui
