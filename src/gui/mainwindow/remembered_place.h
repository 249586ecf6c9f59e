// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the user was when the window closed — the Section, the Subsection and the record
// shown, and where the window stood — for the next start on the same data folder. Kept
// in the user's configuration folder (QSettings), never in the data folder's files.
#include <QByteArray>
#include <QPoint>

#include <filesystem>
#include <optional>

namespace mevro::gui {

struct RememberedPlace {
  int section = 1;        // 1-based tab
  QByteArray subsection;  // the name's bytes; empty when none was shown
  QByteArray record;      // the address of the chosen record; empty when none
  std::optional<QPoint> windowPosition;
  // The Section is secret: the configuration file is readable without its password, so
  // only the Section's number is kept (the Subsection and the record are left out, and
  // those kept from before it became secret are removed).
  bool secret = false;
};

// The place kept for a data folder; nothing when the window never closed on it.
std::optional<RememberedPlace> loadPlace(const std::filesystem::path& folder);
void storePlace(const std::filesystem::path& folder, const RememberedPlace& place);

}  // namespace mevro::gui
