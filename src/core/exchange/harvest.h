// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collecting addresses from a file: "Find Url in file (*.htm,*html)..." reads a web page
// and takes every address beginning with "http://" or "https://" and every "mailto:"
// address; "Find Url in file (*.*)..." takes, from each line, the text between two
// separators the user chooses, at most 2000 records a run. A web page is read in the
// charset it declares (see page_charset.h); other files, and pages that declare none, are
// read as UTF-8 when they are well-formed UTF-8 and in the code page otherwise. Addresses
// go into the code page, percent-encoding what it cannot hold. The records go in as one
// batch at the top of the chosen Subsection.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/exchange/work.h"
#include "core/storage/catalogue.h"

namespace mevro {

// Addresses of a page (raw code-page bytes), each list in the order found.
struct PageAddresses {
  std::vector<std::string> urls;
  std::vector<std::string> mails;
  bool cancelled = false;  // the stop token ended the scan; both lists are then empty
};

// The page's fields (a field ends at a comma or a line end; leading blanks skipped; a
// field beginning with a double quote runs to the next double quote on its line and
// loses its quotes). In a field every "http://" or "https://" starts an address that ends
// before the next double quote or at the field's end; every "mailto:" whose text up to
// the next double quote neither begins with "//" nor with a blank, nor is empty, gives
// "mailto:" + that text. An address right after a single quote (an attribute value in
// single quotes) ends at the next single quote instead. Addresses are attribute values:
// their character references ("&amp;", "&#38;") are decoded, and a quote one gives is
// stored as %22.
// Progress reports the bytes scanned of the page's size; a stop, looked at every few
// thousand fields, ends the scan at once with nothing found.
PageAddresses harvestPage(std::string_view bytes, const Work& work = {});
// The same addresses as views, for a harvest that is written out at once: into the page's
// bytes where an address is stored as it stands, into `converted` where it had to change.
// Valid while the bytes and this object live.
struct PageAddressViews {
  std::vector<std::string_view> urls;
  std::vector<std::string_view> mails;
  std::deque<std::string> converted;
  // In the order they go in: the mail addresses, then the addresses.
  std::vector<std::string_view> recordOrder() const;
};
PageAddressViews harvestPageViews(std::string_view bytes, const Work& work = {});
// The records of a page in the order they go in: the mail addresses, then the addresses.
std::vector<std::string> pageRecordOrder(PageAddresses&& found);

inline constexpr std::size_t kSeparatorRecordLimit = 2000;

struct SeparatorChoice {
  std::string start;  // UTF-8, e.g. "http://"
  std::string end;    // UTF-8, e.g. " "
  bool keepEnd = false;
};

// The start and end separators offered by the dialog, first one the initial text.
std::vector<std::string> startSeparators();
std::vector<std::string> endSeparators();

// One address per line at most: from the first start separator up to the end separator
// found from two characters after it (the end separator appended when `keepEnd`). Stops
// after `limit` addresses or when the stop token is set; progress reports the count. An
// address beginning with '#' (a start separator "#...") is left out, since its record
// would read as a Subsection header, and counted in `hashSkipped`.
std::vector<std::string> harvestBetween(std::string_view bytes, const SeparatorChoice& choice,
                                        std::size_t limit = kSeparatorRecordLimit, const Work& work = {},
                                        std::size_t* hashSkipped = nullptr);

// Where harvested records go in the loaded Section: right after the first header named
// `subsection` (raw). nullopt when no header carries that name (no Subsection chosen, or
// it is gone): records put before the first header would belong to no Subsection and no
// view would show them.
std::optional<std::size_t> harvestInsertPosition(const Catalogue& catalogue, std::string_view subsection);
// "Choose the Subsection the addresses go into first."
std::string harvestNoSubsectionMessage(const Catalogue& catalogue);

// Inserts one record per address (in order) at `position` of the loaded Section, the
// description being the source file's path; one change, one modified mark.
// False when the Section is locked.
bool insertHarvested(Catalogue& catalogue, std::size_t position, const std::vector<std::string>& addresses,
                     std::string_view descriptionRaw, std::string_view stamp);

// What insertHarvested and saving Section n do together, with the records streamed into
// the file as they are made: for the command line, which ends after it (the loaded lines
// are left without the records). Refused when the Section is locked.
Outcome saveHarvested(Catalogue& catalogue, int n, std::size_t position, const std::vector<std::string_view>& addresses,
                      std::string_view descriptionRaw, std::string_view stamp);

// "It Is Found Url:" CR LF "Mail - " m CR LF "Url - " n.
std::string pageHarvestMessage(const Catalogue& catalogue, std::size_t mails, std::size_t urls);
// "It Is Found Url: - " n, the running count of the separator dialog.
std::string separatorProgressText(const Catalogue& catalogue, std::size_t count);
// "Error find Url in " + path + " !", and " (the file does not exist)" when it does not.
std::string harvestReadError(const std::filesystem::path& path);
// "Data will be load in:" CR LF Section "\" Subsection "\", titled "Find Url in file...".
YesNoQuestion harvestQuestion(const Catalogue& catalogue, std::string_view subsection);

}  // namespace mevro
