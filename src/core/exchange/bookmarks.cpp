// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/bookmarks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "core/editing/section_ops.h"
#include "core/exchange/import_text.h"
#include "core/exchange/report.h"
#include "core/exchange/section_files.h"
#include "core/storage/codepage.h"
#include "core/storage/record.h"
#include "core/storage/safe_write.h"

namespace mevro {

namespace {

bool digits(std::string_view s, std::size_t pos, std::size_t count, int& value) {
  if (pos + count > s.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> stampToUnix(std::string_view s) {
  int mon = 0, day = 0, year = 0, h = 0, m = 0, sec = 0;
  if (s.size() < 19 || s[2] != '-' || s[5] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
  if (!digits(s, 0, 2, mon) || !digits(s, 3, 2, day) || !digits(s, 6, 4, year) || !digits(s, 11, 2, h) ||
      !digits(s, 14, 2, m) || !digits(s, 17, 2, sec))
    return std::nullopt;
  if (mon < 1 || mon > 12 || day < 1 || day > 31 || h > 23 || m > 59 || sec > 60) return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = mon - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = sec;
  // The stamp is local time. mktime would look at the time zone file again for every
  // record; localtime_r reads the zone once per run. The clock reading is taken as UTC,
  // then moved by the zone's offset at that moment, and once more when the moment lies on
  // the other side of a change of offset.
  const std::time_t asUtc = timegm(&tm);
  std::tm local{};
  if (asUtc == static_cast<std::time_t>(-1) || !localtime_r(&asUtc, &local)) return std::nullopt;
  std::time_t t = asUtc - local.tm_gmtoff;
  std::tm then{};
  if (!localtime_r(&t, &then)) return std::nullopt;
  if (then.tm_gmtoff != local.tm_gmtoff) t = asUtc - then.tm_gmtoff;
  return static_cast<std::int64_t>(t);
}

std::optional<std::string> stampToIso8601(std::string_view stamp) {
  const auto seconds = stampToUnix(stamp);
  if (!seconds) return std::nullopt;
  const auto t = static_cast<std::time_t>(*seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return std::nullopt;
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  if (n == 0) return std::nullopt;
  const long offset = local.tm_gmtoff;
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return std::string(text);
}

std::string unixToStamp(std::int64_t seconds) {
  return formatStamp(std::chrono::system_clock::from_time_t(static_cast<std::time_t>(seconds)));
}

namespace {

void put(std::string& out, int depth, std::string_view text) {
  out.append(static_cast<std::size_t>(depth) * 4, ' ');
  out += text;
  out += '\n';
}

std::string utf8Html(std::string_view raw) { return escapeHtml(decode(raw)); }

void folder(std::string& out, int depth, std::string_view rawName) {
  put(out, depth, "<DT><H3>" + utf8Html(rawName) + "</H3>");
  put(out, depth, "<DL><p>");
}

}  // namespace

std::string bookmarkFileContent(const std::vector<BookmarkSection>& sections) {
  std::string out;
  out +=
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<!-- This is an automatically generated file.\n"
      "     It will be read and overwritten.\n"
      "     DO NOT EDIT! -->\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n"
      "<H1>Bookmarks</H1>\n"
      "<DL><p>\n";
  for (const auto& section : sections) {
    folder(out, 1, section.caption);
    bool inSubsection = false;
    for (const auto& line : *section.lines) {
      if (isHeader(line)) {
        if (inSubsection) put(out, 2, "</DL><p>");
        folder(out, 2, headerName(line));
        inSubsection = true;
        continue;
      }
      const auto rec = splitRecord(line);
      if (!rec || isBlank(rec->address)) continue;
      std::string link = "<DT><A HREF=\"" + utf8Html(rec->address) + "\"";
      if (const auto when = stampToUnix(rec->date)) link += " ADD_DATE=\"" + std::to_string(*when) + "\"";
      link += ">" + utf8Html(rec->description) + "</A>";
      put(out, inSubsection ? 3 : 2, link);
    }
    if (inSubsection) put(out, 2, "</DL><p>");
    put(out, 1, "</DL><p>");
  }
  out += "</DL><p>\n";
  return out;
}

Outcome exportBookmarks(const std::vector<BookmarkSection>& sections, const std::filesystem::path& file) {
  const bool secret = std::any_of(sections.begin(), sections.end(), [](const BookmarkSection& s) { return s.secret; });
  if (!writeFileAtomic(file, bookmarkFileContent(sections), exportWrite(secret)))
    return Outcome::failure(writeErrorMessage(file));
  return Outcome::success();
}

namespace {

// HTML text or attribute value to plain UTF-8: character references resolved, line
// breaks and tabs as blanks, surrounding blanks removed.
std::string unescape(std::string_view s) {
  std::string out = decodeCharacterReferences(s);
  for (char& ch : out)
    if (ch == '\r' || ch == '\n' || ch == '\t') ch = ' ';
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The value of attribute `name` in the text of a tag; nullopt when it is not there.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    const std::size_t start = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    const auto attr = tag.substr(start, i - start);
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || tag[i] != '=') {
      if (i == start) ++i;
      continue;
    }
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string_view value;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const char quote = tag[i];
      const auto end = tag.find(quote, i + 1);
      value = tag.substr(i + 1, (end == std::string_view::npos ? tag.size() : end) - i - 1);
      i = end == std::string_view::npos ? tag.size() : end + 1;
    } else {
      const std::size_t vstart = i;
      while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      value = tag.substr(vstart, i - vstart);
    }
    if (equalsIgnoringCase(attr, name)) return unescape(value);
  }
  return std::nullopt;
}

// The text up to the closing tag `closing` (e.g. "</a"), from `pos`; pos moves past it.
std::string_view textUntil(std::string_view html, std::size_t& pos, std::string_view closing) {
  std::size_t i = pos;
  while (true) {
    i = html.find('<', i);
    if (i == std::string_view::npos) break;
    if (equalsIgnoringCase(html.substr(i, closing.size()), closing)) break;
    ++i;
  }
  const std::size_t end = i == std::string_view::npos ? html.size() : i;
  const auto text = html.substr(pos, end - pos);
  pos = end;
  return text;
}

// UTF-8 to the code page, '?' for what it cannot hold; the number of such characters.
std::string textFromUtf8(std::string_view utf8, std::size_t& replaced) {
  bool changed = false;
  std::string out = nameToCodePage(utf8, changed);
  if (!changed) return out;
  const auto before = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '?'));
  const auto after = static_cast<std::size_t>(std::count(out.begin(), out.end(), '?'));
  replaced += after - std::min(after, before);
  return out;
}

// A folder of the file: its name (UTF-8), whether an <H3> named it, and its parent.
struct Folder {
  std::string name;
  bool named = false;
  std::size_t parent = 0;  // kNoFolder at the outermost list
};
constexpr std::size_t kNoFolder = static_cast<std::size_t>(-1);

struct Link {
  std::size_t folder = kNoFolder;  // the innermost open list
  std::string address;             // UTF-8
  std::string title;               // UTF-8
  std::string comment;             // UTF-8, the <DD> after the link
  std::string tags;                // UTF-8, "tag1, tag2"
  std::optional<std::int64_t> added;
};

// The TAGS attribute ("a,b , c") as "a, b, c".
std::string tagList(std::string_view value) {
  std::string out;
  std::size_t start = 0;
  while (start <= value.size()) {
    const auto comma = std::min(value.find(',', start), value.size());
    const auto tag = trimSpaces(value.substr(start, comma - start));
    if (!tag.empty()) {
      if (!out.empty()) out += ", ";
      out += tag;
    }
    start = comma + 1;
  }
  return out;
}

// "title — comment [tags]", leaving out what is empty.
std::string linkDescription(const Link& l) {
  std::string text = l.title;
  if (!l.comment.empty()) text += (text.empty() ? "" : " \u2014 ") + l.comment;
  if (!l.tags.empty()) text += (text.empty() ? "[" : " [") + l.tags + "]";
  return text;
}

}  // namespace

std::string addressFromUtf8(std::string_view utf8, bool* encoded) {
  std::string plain;
  if (encoded) *encoded = !encode(utf8, plain) || utf8.find('*') != std::string_view::npos;
  return std::string(trimSpaces(addressToCodePage(trimSpaces(utf8))));
}

ParsedBookmarks parseBookmarks(std::string_view html, std::string_view fallbackCaption) {
  ParsedBookmarks out;
  std::vector<Link> links;
  // Every list of the file, flat: a deep file costs one entry per list, never a copy of
  // its path per link.
  std::vector<Folder> folders;
  std::vector<std::size_t> open;  // the open lists, innermost last
  std::size_t depth = 0;          // lists open beyond kFolderDepthLimit are not in `open`
  std::optional<std::string> pendingFolder;
  std::size_t lastLink = kNoFolder;  // the link a <DD> would describe
  std::string title;
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    const auto close = html.find('>', pos);
    if (close == std::string_view::npos) break;
    auto tag = html.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    const bool ending = !tag.empty() && tag[0] == '/';
    if (ending) tag.remove_prefix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < tag.size() && std::isalnum(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
    const auto name = tag.substr(0, nameEnd);
    if (ending && !equalsIgnoringCase(name, "dl")) continue;
    const std::size_t describes = std::exchange(lastLink, kNoFolder);
    if (equalsIgnoringCase(name, "dl")) {
      if (ending) {
        if (depth > 0 && depth-- <= kFolderDepthLimit) open.pop_back();
      } else {
        if (++depth <= kFolderDepthLimit) {
          folders.push_back({pendingFolder.value_or(std::string()), pendingFolder.has_value(),
                             open.empty() ? kNoFolder : open.back()});
          open.push_back(folders.size() - 1);
        } else if (pendingFolder) {
          ++out.flattenedFolders;
        }
        pendingFolder.reset();
      }
    } else if (equalsIgnoringCase(name, "h3")) {
      pendingFolder = unescape(textUntil(html, pos, "</h3"));
    } else if (equalsIgnoringCase(name, "h1") && title.empty()) {
      title = unescape(textUntil(html, pos, "</h1"));
    } else if (equalsIgnoringCase(name, "dd") && describes != kNoFolder) {
      links[describes].comment = unescape(textUntil(html, pos, "<"));
    } else if (equalsIgnoringCase(name, "a")) {
      Link link;
      const auto attrs = tag.substr(nameEnd);
      link.address = attribute(attrs, "href").value_or(std::string());
      if (const auto added = attribute(attrs, "add_date")) {
        std::int64_t v = 0;
        const auto res = std::from_chars(added->data(), added->data() + added->size(), v);
        if (res.ec == std::errc() && v > 0) {
          // Some browsers write milliseconds or microseconds.
          while (v > 100'000'000'000LL) v /= 1000;
          link.added = v;
        }
      }
      if (const auto tags = attribute(attrs, "tags")) link.tags = tagList(*tags);
      link.title = unescape(textUntil(html, pos, "</a"));
      link.folder = open.empty() ? kNoFolder : open.back();
      links.push_back(std::move(link));
      lastLink = links.size() - 1;
    }
  }

  // The outermost named folder of a list, and the path of names below it.
  const auto outermostNamed = [&](std::size_t f) {
    std::size_t found = kNoFolder;
    for (; f != kNoFolder; f = folders[f].parent)
      if (folders[f].named) found = f;
    return found;
  };
  // One top folder holding every link: that folder is the Section.
  bool oneTop = !links.empty();
  std::optional<std::string_view> topName;
  for (const auto& l : links) {
    const std::size_t top = outermostNamed(l.folder);
    if (top == kNoFolder || (topName && *topName != folders[top].name)) oneTop = false;
    if (!oneTop) break;
    topName = folders[top].name;
  }
  const std::string captionUtf8 =
      oneTop ? std::string(*topName) : (title.empty() ? std::string(fallbackCaption) : title);
  out.caption = textFromUtf8(flattenLineBreaks(captionUtf8), out.replacedCharacters);
  out.caption = importedSectionName(out.caption);

  // Each list's Subsection name, made once.
  std::vector<std::optional<std::string>> groupOf(folders.size());
  const auto groupName = [&](std::size_t f) -> const std::string& {
    static const std::string none;
    if (f == kNoFolder) return none;
    if (!groupOf[f]) {
      std::vector<std::size_t> chain;
      for (std::size_t g = f; g != kNoFolder; g = folders[g].parent)
        if (folders[g].named) chain.push_back(g);
      std::string name;
      for (std::size_t i = chain.size() - (oneTop && !chain.empty() ? 1 : 0); i-- > 0;)
        appendFolderName(name, folders[chain[i]].name);
      groupOf[f] = std::move(name);
    }
    return *groupOf[f];
  };

  std::vector<std::string> order;
  std::unordered_map<std::string, Lines> groups;
  const std::string now = currentStamp();
  for (const auto& l : links) {
    bool encoded = false;
    UrlRecord rec;
    rec.address = addressFromUtf8(l.address, &encoded);
    if (rec.address.empty()) continue;
    if (addressReadsAsHeader(rec.address)) {
      ++out.hashSkipped;
      continue;
    }
    if (encoded) ++out.encodedAddresses;
    rec.date = l.added ? unixToStamp(*l.added) : now;
    rec.description = textFromUtf8(flattenLineBreaks(linkDescription(l)), out.replacedCharacters);
    if (!l.comment.empty()) ++out.joinedComments;
    if (!l.tags.empty()) ++out.joinedTags;
    std::string group = groupName(l.folder);
    if (group.empty()) group = captionUtf8;
    auto [it, isNew] = groups.try_emplace(group);
    if (isNew) order.push_back(group);
    it->second.push_back(composeRecord(rec));
    ++out.records;
  }
  for (const auto& g : order) {
    std::size_t ignored = 0;
    out.lines.push_back(makeHeader(textFromUtf8(flattenLineBreaks(g), ignored)));
    auto& recs = groups[g];
    out.lines.insert(out.lines.end(), std::make_move_iterator(recs.begin()), std::make_move_iterator(recs.end()));
  }
  return out;
}

std::string bookmarkImportSummary(const LanguageTable& language, const ParsedBookmarks& parsed) {
  std::string summary = std::to_string(parsed.records) + " links imported";
  if (parsed.replacedCharacters > 0)
    summary += "; " + std::to_string(parsed.replacedCharacters) +
               " characters of descriptions the code page cannot hold became \"?\"";
  if (parsed.joinedComments > 0)
    summary += "; " + std::to_string(parsed.joinedComments) + " descriptions took in their comment after \" \u2014 \"";
  if (parsed.joinedTags > 0)
    summary += "; " + std::to_string(parsed.joinedTags) + " descriptions took in their tags in [brackets]";
  if (parsed.flattenedFolders > 0)
    summary += "; " + std::to_string(parsed.flattenedFolders) + " folders nested deeper than " +
               std::to_string(kFolderDepthLimit) + " levels gave their links to the folder above them";
  if (parsed.hashSkipped > 0) summary += "; " + hashSkippedLine(language, parsed.hashSkipped);
  return summary;
}

BookmarkImport importBookmarks(Catalogue& c, const std::filesystem::path& file, const Work& work) {
  BookmarkImport out;
  work.report(0, 2);
  const auto html = readFile(file);
  if (!html) {
    out.result = EditResult::refused(importReadErrorMessage(file));
    return out;
  }
  const auto parsed = parseBookmarks(*html, decode(file.stem().string()));
  if (work.stopRequested()) return out;
  work.report(1, 2);
  if (parsed.records == 0) {
    std::string refusal = textWith(c.prefs.language, Text::NoLinksIn, {displayPath(file)});
    if (parsed.hashSkipped > 0) refusal += "; " + hashSkippedLine(c.prefs.language, parsed.hashSkipped);
    out.result = EditResult::refused(refusal);
    return out;
  }
  out.result = addSection(c, parsed.caption, parsed.lines);
  EditResult& r = out.result;
  if (!r.changed) return out;
  out.records = parsed.records;
  out.replacedCharacters = parsed.replacedCharacters;
  r.messages.push_back(bookmarkImportSummary(c.prefs.language, parsed));
  return out;
}

}  // namespace mevro
