// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search of mevro-cli's find: several words (every one, or any one, must occur), words
// that must occur in one field each, a word that leaves a record out, and regular
// expressions in place of words. Case is ignored for Latin and Cyrillic letters, as the
// Find panel ignores it.
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/find.h"
#include "core/storage/record.h"

namespace mevro {

struct RecordFilterQuery {
  std::vector<std::string> words;      // raw Windows-1251
  bool anyWord = false;                // one of the words is enough
  bool regex = false;                  // every word and condition is an ECMAScript expression
  FindFields fields;                   // where the words and the excluded word are looked for
  std::optional<std::string> address;  // each of these must occur in its own field
  std::optional<std::string> description;
  std::optional<std::string> date;
  std::optional<std::string> exclude;  // a record where it occurs is left out
};

// The fields the words are looked for in when none are named: the date only when asked,
// so that a number does not match every record through its date.
FindFields defaultWordFields();

class RecordFilter {
 public:
  // The filter, or the message for an expression that is not valid.
  static std::optional<RecordFilter> make(const RecordFilterQuery& query, std::string* error);

  bool matches(const RecordFields& record) const;

 private:
  // One word or expression, folded to lower case.
  class Pattern {
   public:
    Pattern(std::string_view raw, bool regex);
    bool in(std::string_view field) const;

   private:
    std::optional<FindQuery> plain_;
    std::optional<std::regex> regex_;
  };
  bool inFields(const Pattern& p, const RecordFields& r) const;

  std::vector<Pattern> words_;
  bool anyWord_ = false;
  FindFields fields_;
  std::optional<Pattern> address_;
  std::optional<Pattern> description_;
  std::optional<Pattern> date_;
  std::optional<Pattern> exclude_;
};

}  // namespace mevro
