// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/record_filter.h"

#include "core/storage/codepage.h"

namespace mevro {

namespace {

// An expression in lower case, as the fields it is matched against: every letter except
// the one that follows a backslash (\D, \S, \W, \B stay what they are).
std::string foldExpression(std::string_view raw) {
  // Letters are folded so the expression matches the lower-case text it is searched in. A
  // backslash keeps the next character as written, so "\D" still means a non-digit and does not
  // become "\d". The backslash itself is never folded. In "\\W" the second backslash is the one
  // kept, so the W after it is folded to w.
  std::string out(raw);
  bool escaped = false;
  for (char& c : out) {
    if (escaped) {
      escaped = false;
      continue;
    }
    if (c == '\\')
      escaped = true;
    else
      c = foldCaseByte(c);
  }
  return out;
}

}  // namespace

FindFields defaultWordFields() {
  // Every field except the date. A word such as "12" would otherwise match any record whose date
  // holds that number.
  FindFields fields = FindFields::all();
  fields.date = false;
  return fields;
}

// With regex off, the word goes to a FindQuery over all fields. Only its contains test is used
// here. The expression is compiled without capture groups, because a search only needs to know
// whether it matches.
RecordFilter::Pattern::Pattern(std::string_view raw, bool regex) {
  if (regex)
    regex_.emplace(foldExpression(raw), std::regex::ECMAScript | std::regex::nosubs);
  else
    plain_.emplace(raw, FindFields::all());
}

bool RecordFilter::Pattern::in(std::string_view field) const {
  if (plain_) return plain_->contains(field);
  // The expression was folded when it was built, so the field is folded too. Both sides are then
  // lower case.
  const std::string folded = foldCase(field);
  return std::regex_search(folded, *regex_);
}

std::optional<RecordFilter> RecordFilter::make(const RecordFilterQuery& query, std::string* error) {
  RecordFilter f;
  f.anyWord_ = query.anyWord;
  f.fields_ = query.fields;
  // Building a Pattern from a bad expression throws regex_error. One bad word or condition makes
  // the whole filter fail, and `error` may be null.
  try {
    for (const auto& w : query.words) f.words_.emplace_back(w, query.regex);
    if (query.address) f.address_.emplace(*query.address, query.regex);
    if (query.description) f.description_.emplace(*query.description, query.regex);
    if (query.date) f.date_.emplace(*query.date, query.regex);
    if (query.exclude) f.exclude_.emplace(*query.exclude, query.regex);
  } catch (const std::regex_error& e) {
    if (error) *error = std::string("not a valid regular expression: ") + e.what();
    return std::nullopt;
  }
  return f;
}

bool RecordFilter::inFields(const Pattern& p, const RecordFields& r) const {
  return (fields_.address && p.in(r.address)) || (fields_.description && p.in(r.description)) ||
         (fields_.date && p.in(r.date)) || (fields_.picture && p.in(r.picture));
}

bool RecordFilter::matches(const RecordFields& r) const {
  // These three conditions each look only in their own field and ignore fields_. Only the words
  // and the excluded word use fields_.
  if (address_ && !address_->in(r.address)) return false;
  if (description_ && !description_->in(r.description)) return false;
  if (date_ && !date_->in(r.date)) return false;
  if (exclude_ && inFields(*exclude_, r)) return false;
  if (words_.empty()) return true;
  // With anyWord the first word found decides, so the record matches. Otherwise the first word
  // missing decides, so it fails. Reaching the end means all words were found, or with anyWord
  // that none was. For example, {"a","b"} with anyWord and neither present gives false.
  for (const auto& w : words_) {
    const bool found = inFields(w, r);
    if (anyWord_ && found) return true;
    if (!anyWord_ && !found) return false;
  }
  return !anyWord_;
}

}  // namespace mevro
