// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Find panel's matching rule: a record matches when one of the chosen fields holds
// the search text, ignoring the case of Latin and Cyrillic letters. Used by the Find
// panel step by step and by mevro-cli for every match at once.
//
// The search runs over the raw Windows-1251 bytes: the text is folded once, and a whole
// Section file is scanned for it with a vector search on its first and its rarest bytes, so
// only lines that hold the text are ever split into fields.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/line_list.h"

namespace mevro {

// The fields a search looks in (the panel's four check boxes).
struct FindFields {
  bool address = false;
  bool date = false;
  bool description = false;
  bool picture = false;

  static FindFields all() { return {true, true, true, true}; }
  bool any() const { return address || date || description || picture; }
};

// A search text (raw Windows-1251, as typed) and its fields.
class FindQuery {
 public:
  FindQuery(std::string_view text, FindFields fields);

  // A text that is empty after trimming blanks starts no search.
  bool empty() const { return blank_; }
  const FindFields& fields() const { return fields_; }

  // True when the record line splits into its four fields (address*date*picture*rest)
  // and one of the chosen fields contains the text. A line that cannot be split never
  // matches; with no field chosen nothing matches.
  bool matchesLine(std::string_view line) const;
  // The same for a line known to hold the text at `at` (found by `search`): when the
  // text holds no '*', that place lies inside one field, and if that field is chosen the
  // line matches without searching its fields again.
  bool matchesLineAt(std::string_view line, std::size_t at) const;
  // Case-insensitive substring test of one field.
  bool contains(std::string_view field) const;
  // The first place in [p, end) where the text starts, ignoring case; `end` when it does
  // not occur there.
  const char* search(const char* p, const char* end) const;

 private:
  bool sameAt(const char* p) const;
  // Whether a chosen field of the line, split at its first three '*', holds the text.
  bool fieldsContain(std::string_view line, std::size_t p1, std::size_t p2, std::size_t p3) const;

  std::string folded_;                         // the text in lower case
  std::array<unsigned char, 256> fold_{};      // byte -> lower-case byte
  std::array<unsigned char, 2> firstBytes_{};  // the raw bytes that fold to the first byte
  std::array<unsigned char, 2> lastBytes_{};   // ... and to the byte at keyAt_
  std::size_t keyAt_ = 0;
  bool vectorScan_ = false;
  bool impossible_ = false;  // a text with a line break occurs in no line
  bool starFree_ = true;     // the text holds no '*', so an occurrence never spans two fields
  FindFields fields_;
  bool blank_ = true;
};

// One match in a Section's lines.
struct FindMatch {
  std::size_t line = 0;        // index in the Section's lines
  int subsection = 0;          // 1-based position of its header among the Section's headers
  std::string subsectionName;  // raw bytes
  int row = 0;                 // 1-based row of the record in its Subsection
  std::string_view text;       // the record line (a view into the searched lines or text)
};

// Which matches a search reports: only those after line `after` (when given), and at most
// `count` of them.
struct FindLimit {
  std::optional<std::size_t> after;
  std::size_t count = static_cast<std::size_t>(-1);
};

// Every match in `lines`, in line order. With `subsection` only the records under the
// headers of that name (exact, case-sensitive) are searched. A row counts across every
// header of its Subsection's name, as the URL list shows them. Records before the first
// header belong to no Subsection and are never searched. A Section whose lines all stand
// as they were read is searched in its file's bytes, as findInText does.
std::vector<FindMatch> findAll(const LineList& lines, const FindQuery& query,
                               const std::optional<std::string>& subsection = std::nullopt,
                               const FindLimit& limit = {});

// The first match after line `after` (from the top without it): one press of Find.
std::optional<FindMatch> findFirst(const LineList& lines, const FindQuery& query,
                                   const std::optional<std::string>& subsection, std::optional<std::size_t> after);

// The same over the content of a Section file as it stands on disk (blank lines and any
// line ending included): `line` counts the non-blank lines, as loading keeps them. Lines
// are walked only up to the last place the text occurs.
std::vector<FindMatch> findInText(std::string_view text, const FindQuery& query,
                                  const std::optional<std::string>& subsection = std::nullopt,
                                  const FindLimit& limit = {});

// The same, each match handed to `f` as soon as it is found (its line is still in the
// cache for what `f` does with it); the match and its text live only during the call.
void forEachMatchInText(std::string_view text, const FindQuery& query, const std::optional<std::string>& subsection,
                        const FindLimit& limit, const std::function<void(const FindMatch&)>& f);

}  // namespace mevro
