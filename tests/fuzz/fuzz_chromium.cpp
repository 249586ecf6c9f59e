// SPDX-License-Identifier: GPL-3.0-or-later
// Chromium's Bookmarks JSON: any text, nested however deep, is either refused with an
// error or read in bounded memory into folders whose Section lines are single lines, one
// header per folder with bookmarks, and no record line reads as a header.
#include "core/exchange/browser_bookmarks.h"
#include "core/exchange/import_text.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const BookmarkTree tree = readChromiumBookmarks(fuzz::bytes(data, size));
  if (!tree.ok()) {
    fuzz::require(tree.folders.empty(), "a refused file gives no folders");
    return 0;
  }
  // A bookmark without an address is no record, nor one whose address begins with '#'.
  std::size_t bookmarks = 0;
  for (const auto& folder : tree.folders) {
    fuzz::require(folder.path.size() <= kFolderPathLimit, "paths stay bounded");
    for (const auto& bookmark : folder.bookmarks) bookmarks += bookmark.url.empty() ? 0u : 1u;
  }
  const BrowserBookmarkSection section = bookmarkSectionLines(tree);
  fuzz::require(section.bookmarks + section.hashSkipped == bookmarks, "every bookmark with an address is counted");
  fuzz::require(section.lines.size() >= section.bookmarks, "records and their headers");
  fuzz::requireSectionLines(section.lines, section.bookmarks);
  return 0;
}
