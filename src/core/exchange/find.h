#pragma once
// The Find panel's matching rule: a record matches when one of the chosen fields holds
// the search text, ignoring the case of Latin and Cyrillic letters. Used by the Find
// panel step by step and by mevro-cli for every match at once.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/line_file.h"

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
  // Case-insensitive substring test of one field.
  bool contains(std::string_view field) const;

 private:
  std::string folded_;                 // the text in lower case
  std::array<bool, 256> firstByte_{};  // bytes that fold to the text's first byte
  FindFields fields_;
  bool blank_ = true;
};

// One match in a Section's lines.
struct FindMatch {
  std::size_t line = 0;        // index in the Section's lines
  int subsection = 0;          // 1-based position of its header among the Section's headers
  std::string subsectionName;  // raw bytes
  int row = 0;                 // 1-based row of the record in its Subsection
};

// Every match in `lines`, in line order. With `subsection` only the records under the
// headers of that name (exact, case-sensitive) are searched. A row counts across every
// header of its Subsection's name, as the URL list shows them. Records before the first
// header belong to no Subsection and are never searched.
std::vector<FindMatch> findAll(const Lines& lines, const FindQuery& query,
                               const std::optional<std::string>& subsection = std::nullopt);

}  // namespace mevro
