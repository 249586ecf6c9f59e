// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/help_guide.h"

#include <QFile>
#include <QStandardPaths>

#include <system_error>

#include "core/storage/data_folder.h"
#include "core/storage/safe_write.h"

// The guide lives in the resources of the static GUI library, which a program has to
// register itself (outside any namespace).
static void registerGuide() { Q_INIT_RESOURCE(guide); }

namespace mevro::gui {
namespace fs = std::filesystem;

fs::path guideInFolder(const fs::path& root) { return root / "help" / "index.html"; }

// Registers the bundled resources on each call, then reads the whole embedded guide and writes it
// to the path after making its parent folder; false when the resource cannot be opened or the
// atomic write does not succeed.
bool writeGuide(const fs::path& path) {
  registerGuide();
  QFile bundled(QStringLiteral(":/mevro/guide/index.html"));
  if (!bundled.open(QIODevice::ReadOnly)) return false;
  const QByteArray content = bundled.readAll();
  createPrivateFolder(path.parent_path());
  return writeFileAtomic(path, std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
}

// Tries the data folder's help file, then the guide in the data folder, then the installed copy
// when the build defines MEVRO_GUIDE_PATH, then writing the built-in guide into the data folder,
// and last into the user's cache; the error_code turns a failing check into "not a regular file"
// instead of an exception.
std::optional<fs::path> helpDocument(const DataFolder& folder) {
  std::error_code ec;
  if (fs::is_regular_file(folder.helpFile(), ec)) return folder.helpFile();
  const fs::path inFolder = guideInFolder(folder.root());
  if (fs::is_regular_file(inFolder, ec)) return inFolder;
#ifdef MEVRO_GUIDE_PATH
  if (fs::is_regular_file(MEVRO_GUIDE_PATH, ec)) return fs::path(MEVRO_GUIDE_PATH);
#endif
  if (writeGuide(inFolder)) return inFolder;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  // With no writable cache location there is nowhere left to write, so Help gets nothing.
  if (cache.isEmpty()) return std::nullopt;
  const fs::path cached = fs::path(cache.toStdString()) / "guide" / "index.html";
  if (writeGuide(cached)) return cached;
  return std::nullopt;
}

}  // namespace mevro::gui
