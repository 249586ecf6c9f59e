// Chromium's Bookmarks JSON: any text is either refused with an error or read into
// folders whose Section lines are single lines, one header per folder with bookmarks.
#include "core/exchange/browser_bookmarks.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const BookmarkTree tree = readChromiumBookmarks(fuzz::bytes(data, size));
  if (!tree.ok()) {
    fuzz::require(tree.folders.empty(), "a refused file gives no folders");
    return 0;
  }
  // A bookmark without an address is no record.
  std::size_t bookmarks = 0;
  for (const auto& folder : tree.folders)
    for (const auto& bookmark : folder.bookmarks) bookmarks += bookmark.url.empty() ? 0u : 1u;
  const BrowserBookmarkSection section = bookmarkSectionLines(tree);
  fuzz::require(section.bookmarks == bookmarks, "every bookmark with an address becomes a record");
  fuzz::require(section.lines.size() >= bookmarks, "records and their headers");
  for (const auto& line : section.lines)
    fuzz::require(line.find_first_of("\r\n") == std::string::npos, "a Section line is one line");
  return 0;
}
