// SPDX-License-Identifier: GPL-3.0-or-later
// Harvesting a file: every address of a page starts as it should and fits in one record
// field; the separator harvest keeps its cap and its separators.
#include "core/exchange/harvest.h"
#include "fuzz_folder.h"

using namespace mevro;

namespace {

// Record lines split into fields at '*' and end at CR/LF. An address holding any of these
// characters would add a field or break the record line in two.
void requireOneField(const std::string& address) {
  for (const char ch : address)
    fuzz::require(ch != '*' && ch != '\r' && ch != '\n', "harvested address stays one field of one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The same view feeds both harvests below, so the page and separator checks run on identical
  // text.
  const std::string_view page = fuzz::bytes(data, size);
  PageAddresses found = harvestPage(page);
  for (const auto& url : found.urls) {
    fuzz::require(url.starts_with("http://") || url.starts_with("https://"), "page address starts with http");
    fuzz::require(url.find('"') == std::string::npos, "page address ends before a quote");
    requireOneField(url);
  }
  for (const auto& mail : found.mails) {
    // "mailto:" is seven characters, so size() > 7 also requires at least one character after the
    // prefix.
    fuzz::require(mail.size() > 7 && mail.starts_with("mailto:"), "mail address starts with mailto:");
    requireOneField(mail);
  }
  // The total is counted before `found` is moved into pageRecordOrder. After the move its vectors
  // can no longer be relied on.
  const std::size_t total = found.urls.size() + found.mails.size();
  fuzz::require(pageRecordOrder(std::move(found)).size() == total, "page records keep every address");

  constexpr std::size_t kLimit = 5;
  // Each input is harvested twice: once with keepEnd false and once with keepEnd true.
  for (const bool keepEnd : {false, true}) {
    const auto between = harvestBetween(page, {"http://", " ", keepEnd}, kLimit);
    // The cap is only an upper bound. An input with fewer matches passes with fewer addresses.
    fuzz::require(between.size() <= kLimit, "separator harvest keeps its cap");
    for (const auto& address : between) {
      fuzz::require(address.starts_with("http://"), "separator address starts with its start");
      // Only with keepEnd set must the trailing space stay on the address. Without it, nothing is
      // asserted about the end.
      fuzz::require(!keepEnd || address.ends_with(" "), "separator address keeps its end");
      requireOneField(address);
    }
  }
  return 0;
}
