// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Netscape bookmark file (bookmarks.html), which every browser and bookmark manager
// reads and writes: UTF-8 HTML where <H3> opens a folder, <DL> holds its entries and
// <A HREF=... ADD_DATE=...>title</A> is a link. A Section is a folder, each Subsection a
// folder inside it, each record a link with its date as Unix time.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editing/edit_result.h"
#include "core/exchange/work.h"
#include "core/storage/catalogue.h"
#include "core/storage/line_list.h"

namespace mevro {

// One Section to write: its caption and lines (raw Windows-1251).
struct BookmarkSection {
  std::string caption;
  const LineList* lines = nullptr;
  bool secret = false;  // a secret Section's records: the file is written owner-only
};

// The record date MM-DD-YYYY hh:mm:ss (local time) as Unix time; nullopt when it is not
// such a date. And back.
std::optional<std::int64_t> stampToUnix(std::string_view stamp);
std::string unixToStamp(std::int64_t seconds);
// The record date as ISO 8601 with the local offset of that moment
// ("2004-03-27T18:05:09+03:00"); nullopt when it is not such a date.
std::optional<std::string> stampToIso8601(std::string_view stamp);

// The whole file. Records whose lines cannot be split are left out.
std::string bookmarkFileContent(const std::vector<BookmarkSection>& sections);
Outcome exportBookmarks(const std::vector<BookmarkSection>& sections, const std::filesystem::path& file);

// What a bookmark file gives: the Section's caption and lines (raw Windows-1251).
struct ParsedBookmarks {
  std::string caption;
  Lines lines;
  std::size_t records = 0;
  // Characters of descriptions the code page cannot hold, each written as '?'.
  std::size_t replacedCharacters = 0;
  // Addresses in which such characters were percent-encoded.
  std::size_t encodedAddresses = 0;
  // Links whose description took in their comment (<DD>), and their tags (TAGS).
  std::size_t joinedComments = 0;
  std::size_t joinedTags = 0;
  // Links skipped because their address begins with '#' (it would read as a header).
  std::size_t hashSkipped = 0;
  // Folders nested deeper than kFolderDepthLimit, whose links went into their ancestor.
  std::size_t flattenedFolders = 0;
};

// Reads a bookmark file's text (UTF-8). Folders become Subsections, nested ones named
// "A / B"; links outside any folder go under a header at the top. A file whose links
// all lie in one top folder (as one Section exported here) gives that folder as the
// Section, its folders as the Subsections. `fallbackCaption` names the Section when the
// file has no title. Links without an address are skipped, and so are links whose
// address begins with '#'. A link's description is its title, then " — " and its comment
// (the <DD> after it), then its tags in brackets: "title — comment [tag1, tag2]".
// Folders deeper than kFolderDepthLimit give their links to their ancestor at that depth.
ParsedBookmarks parseBookmarks(std::string_view html, std::string_view fallbackCaption);

// An address from the file for a record: characters the code page cannot hold and '*'
// percent-encoded (UTF-8 bytes), line breaks as blanks, surrounding blanks removed.
std::string addressFromUtf8(std::string_view utf8, bool* encoded = nullptr);

struct BookmarkImport {
  EditResult result;
  std::size_t records = 0;
  std::size_t replacedCharacters = 0;
};

// The closing message of a bookmark import: the records, then what was changed, joined
// or skipped on the way.
std::string bookmarkImportSummary(const LanguageTable& language, const ParsedBookmarks& parsed);

// Imports the file as a new Section at the end (not secret), written safely, Label.son
// rewritten and the new Section loaded as the current one. The final message is
// bookmarkImportSummary.
BookmarkImport importBookmarks(Catalogue& catalogue, const std::filesystem::path& file, const Work& work = {});

}  // namespace mevro
