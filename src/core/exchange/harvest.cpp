// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/harvest.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/exchange/import_text.h"
#include "core/exchange/page_charset.h"
#include "core/storage/codepage.h"
#include "core/storage/record.h"
#include "core/storage/streamed_write.h"

namespace mevro {
namespace {

// How an address of the file becomes the address field of a record.
class AddressConverter {
 public:
  // A web page's addresses are attribute values: their character references are decoded.
  enum class Syntax { Text, Page };
  AddressConverter(bool utf8, Syntax syntax) : utf8_(utf8), page_(syntax == Syntax::Page) {}

  // Whether the address is stored as it stands.
  bool plain(std::string_view address) const {
    for (char ch : address) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 0x20 || b >= 0x7F || b == '*' || (page_ && b == '&')) return false;
    }
    return true;
  }

  std::string operator()(std::string_view address) const {
    if (plain(address)) return std::string(address);
    // A page in UTF-8: what the code page cannot hold is percent-encoded. A page in the
    // code page keeps its bytes; only the field separator and control characters go.
    std::string utf8 = utf8_ ? std::string(address) : decode(address);
    if (!page_) return addressToCodePage(utf8);
    // A quote that a reference put into the address is percent-encoded, as a browser
    // does: the address still ends before the page's next quote.
    std::string decoded;
    for (const char ch : decodeCharacterReferences(utf8)) {
      if (ch == '"')
        decoded += "%22";
      else
        decoded += ch;
    }
    return addressToCodePage(decoded);
  }
  bool utf8() const { return utf8_; }

 private:
  bool utf8_;
  bool page_;
};

// The converter for a page read in `form`.
AddressConverter pageConverter(const PageText& page) {
  const bool utf8 =
      page.form == PageText::Form::Utf8 || (page.form == PageText::Form::Undeclared && isValidUtf8(page.text));
  return AddressConverter(utf8, AddressConverter::Syntax::Page);
}

constexpr std::array<bool, 256> makeFieldEnds() {
  std::array<bool, 256> t{};
  t[static_cast<unsigned char>(',')] = true;
  t[static_cast<unsigned char>('\n')] = true;
  t[static_cast<unsigned char>('\r')] = true;
  return t;
}
constexpr auto kFieldEnd = makeFieldEnds();

// Calls `each(field)` for every field of the text, by the comma-delimited input rules,
// while it returns true.
template <class Each>
void forEachField(std::string_view s, Each&& each) {
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p >= end) break;
    if (*p == '"') {
      // A quoted field runs to the next quote on its line; text after it up to the
      // comma or the line end is dropped.
      const char* q = p + 1;
      while (q < end && *q != '"' && *q != '\n' && *q != '\r') ++q;
      if (!each(std::string_view(p + 1, static_cast<std::size_t>(q - p - 1)))) return;
      p = q < end && *q == '"' ? q + 1 : q;
      while (p < end && !kFieldEnd[static_cast<unsigned char>(*p)]) ++p;
    } else {
      const char* q = p;
      while (q < end && !kFieldEnd[static_cast<unsigned char>(*q)]) ++q;
      if (!each(std::string_view(p, static_cast<std::size_t>(q - p)))) return;
      p = q;
    }
    if (p < end) {
      if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
      ++p;
    }
  }
}

bool startsWebAddress(std::string_view field, std::size_t i) {
  // Called where "http" stands: "http://" or "https://" follows.
  const std::string_view rest = field.substr(i + 4);
  return rest.starts_with("://") || rest.starts_with("s://");
}

// Where an address starting at `i` ends, looking from `from`: at the next double quote,
// or, when a single quote opened it (an attribute value in single quotes), at the next
// quote of either kind, so that an address never holds a quote.
std::size_t addressEnd(std::string_view field, std::size_t i, std::size_t from) {
  return i > 0 && field[i - 1] == '\'' ? field.find_first_of("'\"", from) : field.find('"', from);
}

}  // namespace

namespace {

// Calls onUrl / onMail with every address of the page as it stands in the bytes (a mail
// address with its "mailto:"), before any conversion. Every few thousand fields (or every
// megabyte, for a page of long lines) it reports the bytes scanned and looks at the stop
// token; false when the work was stopped.
template <class OnUrl, class OnMail>
bool scanPage(std::string_view bytes, const Work& work, OnUrl&& onUrl, OnMail&& onMail) {
  constexpr std::size_t kFieldsPerCheck = 4096;
  constexpr std::size_t kBytesPerCheck = 1u << 20;
  std::size_t fields = 0;
  std::size_t nextCheck = kBytesPerCheck;
  bool stopped = false;
  forEachField(bytes, [&](std::string_view field) {
    const auto at = static_cast<std::size_t>(field.data() - bytes.data());
    if (++fields == kFieldsPerCheck || at >= nextCheck) {
      if (work.stopRequested()) {
        stopped = true;
        return false;
      }
      work.report(at, bytes.size());
      fields = 0;
      nextCheck = at + kBytesPerCheck;
    }
    if (field.size() < 7) return true;
    for (std::size_t i = field.find("http"); i != std::string_view::npos; i = field.find("http", i + 1)) {
      if (!startsWebAddress(field, i)) continue;
      const std::size_t quote = addressEnd(field, i, i);
      onUrl(field.substr(i, quote == std::string_view::npos ? std::string_view::npos : quote - i));
    }
    for (std::size_t i = field.find("mailto:"); i != std::string_view::npos; i = field.find("mailto:", i + 1)) {
      const std::size_t quote = addressEnd(field, i, i + 7);
      if (quote == std::string_view::npos) continue;
      const std::string_view candidate = field.substr(i + 7, quote - i - 7);
      if (candidate.empty() || candidate.starts_with("//") || candidate.front() == ' ') continue;
      onMail(field.substr(i, quote - i));
    }
    return true;
  });
  if (stopped || work.stopRequested()) return false;
  work.report(bytes.size(), bytes.size());
  return true;
}

std::string recordTail(std::string_view descriptionRaw, std::string_view stamp) {
  std::string tail = "*";
  tail += stamp;
  tail += "**";
  tail += flattenLineBreaks(descriptionRaw);
  return tail;
}

}  // namespace

PageAddresses harvestPage(std::string_view bytes, const Work& work) {
  PageAddresses found;
  std::string converted;
  const PageText page = readPageText(bytes, converted);
  const AddressConverter convert = pageConverter(page);
  const bool whole = scanPage(
      page.text, work, [&](std::string_view url) { found.urls.push_back(convert(url)); },
      [&](std::string_view mail) { found.mails.push_back(convert(mail)); });
  if (!whole) {
    found = {};
    found.cancelled = true;
  }
  return found;
}

PageAddressViews harvestPageViews(std::string_view bytes, const Work& work) {
  PageAddressViews found;
  // A page converted from its charset stays with the views into it (a deque never moves
  // its elements).
  const PageText page = readPageText(bytes, found.converted.emplace_back());
  const AddressConverter convert = pageConverter(page);
  const auto keep = [&](std::string_view address) -> std::string_view {
    if (convert.plain(address)) return address;
    return found.converted.emplace_back(convert(address));
  };
  scanPage(
      page.text, work, [&](std::string_view url) { found.urls.push_back(keep(url)); },
      [&](std::string_view mail) { found.mails.push_back(keep(mail)); });
  return found;
}

std::vector<std::string_view> PageAddressViews::recordOrder() const {
  std::vector<std::string_view> batch;
  batch.reserve(mails.size() + urls.size());
  batch.insert(batch.end(), mails.begin(), mails.end());
  batch.insert(batch.end(), urls.begin(), urls.end());
  return batch;
}

std::vector<std::string> pageRecordOrder(PageAddresses&& found) {
  std::vector<std::string> batch = std::move(found.mails);
  batch.reserve(batch.size() + found.urls.size());
  batch.insert(batch.end(), std::make_move_iterator(found.urls.begin()), std::make_move_iterator(found.urls.end()));
  return batch;
}

std::vector<std::string> startSeparators() { return {"http://", "https://", "ftp://"}; }
std::vector<std::string> endSeparators() { return {" ", "-", ".htm"}; }

std::vector<std::string> harvestBetween(std::string_view bytes, const SeparatorChoice& choice, std::size_t limit,
                                        const Work& work, std::size_t* hashSkipped) {
  std::vector<std::string> found;
  const AddressConverter convert(isValidUtf8(bytes), AddressConverter::Syntax::Text);
  // The separators are typed text; a file in the code page is searched for their bytes
  // in the code page.
  std::string start = choice.start, end = choice.end;
  if (!convert.utf8()) {
    encode(choice.start, start);
    encode(choice.end, end);
  }
  if (start.empty() || end.empty()) return found;
  std::size_t lines = 0;
  std::size_t p = 0;
  while (p < bytes.size() && found.size() < limit) {
    if (work.stopRequested()) break;
    std::size_t eol = p;
    while (eol < bytes.size() && bytes[eol] != '\n' && bytes[eol] != '\r') ++eol;
    const std::string_view line = bytes.substr(p, eol - p);
    p = eol;
    if (p < bytes.size()) p += bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n' ? 2u : 1u;
    const std::size_t p1 = line.find(start);
    if (p1 != std::string_view::npos) {
      const std::size_t p2 = line.find(end, p1 + 2);
      if (p2 != std::string_view::npos) {
        std::string address(line.substr(p1, p2 - p1));
        if (choice.keepEnd) address += end;
        std::string stored = convert(address);
        if (!addressReadsAsHeader(stored))
          found.push_back(std::move(stored));
        else if (hashSkipped)
          ++*hashSkipped;
      }
    }
    if (++lines % 1024 == 0) work.note({}, found.size());
  }
  work.note({}, found.size());
  return found;
}

std::optional<std::size_t> harvestInsertPosition(const Catalogue& c, std::string_view subsection) {
  const LineList& lines = c.section.lines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (isHeader(lines[i]) && headerName(lines[i]) == subsection) return i + 1;
  return std::nullopt;
}

std::string harvestNoSubsectionMessage(const Catalogue& c) {
  return c.prefs.language.text(Text::ChooseSubsectionFirst);
}

bool insertHarvested(Catalogue& c, std::size_t position, const std::vector<std::string>& addresses,
                     std::string_view descriptionRaw, std::string_view stamp) {
  if (addresses.empty()) return !c.section.locked();
  const std::string tail = recordTail(descriptionRaw, stamp);
  return c.section.change([&](LineList& lines) {
    Lines records;
    records.reserve(addresses.size());
    for (const auto& address : addresses) {
      std::string line;
      line.reserve(address.size() + tail.size());
      line += address;
      line += tail;
      records.push_back(std::move(line));
    }
    lines.insert(std::min(position, lines.size()), records.begin(), records.end());
  });
}

Outcome saveHarvested(Catalogue& c, int n, std::size_t position, const std::vector<std::string_view>& addresses,
                      std::string_view descriptionRaw, std::string_view stamp) {
  if (addresses.empty()) return c.section.locked() ? Outcome::failure("the Section is locked") : Outcome::success();
  const std::string tail = recordTail(descriptionRaw, stamp);
  if (c.section.readOnly()) return Outcome::failure(c.readOnlyReason());
  if (c.section.locked()) return Outcome::failure("the Section is locked");
  // The file as saveSection writes it after insertHarvested: the loaded lines up to the
  // position, the records, the rest.
  const LineList& lines = c.section.lines();
  const auto at = lines.begin() + static_cast<std::ptrdiff_t>(std::min(position, lines.size()));
  const auto writeLines = [](WriteSink& out, LineList::const_iterator first, LineList::const_iterator last) {
    for (; first != last; ++first) {
      if (isBlank(*first)) continue;
      out.append(*first);
      out.append("\r\n");
    }
  };
  const auto path = c.folder().sectionFile(n);
  const bool written = writeFileAtomicStreamed(path, [&](WriteSink& out) {
    writeLines(out, lines.begin(), at);
    for (const std::string_view address : addresses) {
      out.append(address);
      out.append(tail);
      out.append("\r\n");
    }
    writeLines(out, at, lines.end());
  });
  return written ? Outcome::success() : Outcome::failure(writeErrorMessage(path));
}

std::string pageHarvestMessage(const Catalogue& c, std::size_t mails, std::size_t urls) {
  return c.prefs.language.text(Text::UrlsFound) + "\r\nMail - " + std::to_string(mails) + "\r\nUrl - " +
         std::to_string(urls);
}

std::string separatorProgressText(const Catalogue& c, std::size_t count) {
  return c.prefs.language.text(Text::UrlsFound) + " - " + std::to_string(count);
}

std::string harvestReadError(const std::filesystem::path& path) {
  return "Error find Url in " + displayPath(path) + " !" + missingFileNote(path);
}

YesNoQuestion harvestQuestion(const Catalogue& c, std::string_view subsection) {
  const std::string section = c.currentSection >= 1 && c.currentSection <= c.sectionCount()
                                  ? decode(c.tabs.caption(c.currentSection))
                                  : std::string();
  return {c.prefs.language.text(Text::FindUrlInFile, "Find Url in file..."),
          c.prefs.language.text(Text::DataWillLoadIn) + "\r\n" + section + "\\" + decode(subsection) + "\\"};
}

}  // namespace mevro
