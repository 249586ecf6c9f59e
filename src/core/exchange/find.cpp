// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/exchange/find.h"

#include <functional>
#include <map>

#include "core/storage/codepage.h"
#include "core/storage/cpu_features.h"
#include "core/storage/record.h"
#include "core/storage/text_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mevro {

namespace {

// The (at most two) raw bytes that fold to `folded`; false when there are more.
bool bytesFoldingTo(const std::array<unsigned char, 256>& fold, unsigned char folded,
                    std::array<unsigned char, 2>& out) {
  int count = 0;
  for (int b = 0; b < 256; ++b) {
    if (fold[static_cast<std::size_t>(b)] != folded) continue;
    if (count == 2) return false;
    out[static_cast<std::size_t>(count++)] = static_cast<unsigned char>(b);
  }
  if (count == 1) out[1] = out[0];
  return count > 0;
}

// How common a folded byte is in catalogue text (addresses, dates, Russian and English
// descriptions): the vector search keys on the text's rarest byte besides its first.
int commonness(unsigned char b) {
  static constexpr std::string_view kCommon[] = {
      // Most common first: Latin, punctuation of addresses and dates, Cyrillic (cp1251).
      " ./:-0123456789etaoinsrhlcdwpm",
      "\xEE\xE5\xE0\xE8\xED\xF2\xF1\xF0\xE2\xEB\xEA",  // о е а и н т с р в л к
  };
  for (const auto common : kCommon) {
    const auto at = common.find(static_cast<char>(b));
    if (at != std::string_view::npos) return 100 - static_cast<int>(at);
  }
  return 0;
}

#if defined(MEVRO_X86_DISPATCH)
// Thirty-two starting places at once, for processors with AVX2: those whose first byte
// and whose key byte both fold to the text's are checked in full by `sameAt`. The first
// place that holds the text, or nullptr with `p` moved to where fewer than 32 places are
// left.
template <class SameAt>
MEVRO_TARGET_AVX2 const char* searchAvx2(const char*& p, const char* last, std::size_t keyAt,
                                         const std::array<unsigned char, 2>& firstBytes,
                                         const std::array<unsigned char, 2>& keyBytes, const SameAt& sameAt) {
  const __m256i f0 = _mm256_set1_epi8(static_cast<char>(firstBytes[0]));
  const __m256i f1 = _mm256_set1_epi8(static_cast<char>(firstBytes[1]));
  const __m256i k0 = _mm256_set1_epi8(static_cast<char>(keyBytes[0]));
  const __m256i k1 = _mm256_set1_epi8(static_cast<char>(keyBytes[1]));
  while (last - p >= 31) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + keyAt));
    const __m256i firstOk = _mm256_or_si256(_mm256_cmpeq_epi8(x, f0), _mm256_cmpeq_epi8(x, f1));
    const __m256i keyOk = _mm256_or_si256(_mm256_cmpeq_epi8(y, k0), _mm256_cmpeq_epi8(y, k1));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(firstOk, keyOk)));
    while (mask) {
      const char* q = p + __builtin_ctz(mask);
      if (sameAt(q)) return q;
      mask &= mask - 1;
    }
    p += 32;
  }
  return nullptr;
}
#endif

// Walks a Section's lines in order and keeps the Subsection, row and line counts that a
// match reports. A row counts across every header of its Subsection's name, as the URL
// list shows them; records before the first header belong to no Subsection. Each match
// goes to the sink as it is found.
class MatchCounter {
 public:
  using Sink = std::function<void(const FindMatch&)>;
  MatchCounter(const FindQuery& query, const std::optional<std::string>& subsection, const FindLimit& limit,
               const Sink& sink)
      : query_(query), subsection_(subsection), limit_(limit), sink_(sink) {}

  // Enough matches were found: the walk may stop.
  bool full() const { return count_ >= limit_.count; }

  // One non-blank line; `mayMatch` false skips the field test for a line known not to
  // hold the text; `hitAt`, when known, is where the text occurs in it.
  void take(std::string_view line, bool mayMatch, std::size_t hitAt = std::string_view::npos) {
    const std::size_t index = index_++;
    if (isHeader(line)) {
      ++headers_;
      const std::string_view name = headerName(line);
      match_.subsectionName = name;
      row_ = !subsection_ || name == *subsection_ ? &rowsOf_[name] : nullptr;
      return;
    }
    if (!row_) return;
    ++*row_;
    if (mayMatch && (!limit_.after || index > *limit_.after) &&
        (hitAt == std::string_view::npos ? query_.matchesLine(line) : query_.matchesLineAt(line, hitAt))) {
      match_.line = index;
      match_.subsection = headers_;
      match_.row = *row_;
      match_.text = line;
      ++count_;
      sink_(match_);
    }
  }

 private:
  const FindQuery& query_;
  const std::optional<std::string>& subsection_;
  const FindLimit& limit_;
  const Sink& sink_;
  std::map<std::string_view, int> rowsOf_;
  std::size_t index_ = 0;
  std::size_t count_ = 0;
  int headers_ = 0;
  int* row_ = nullptr;
  FindMatch match_;  // the Subsection of the line at hand, and the last match
};

// Collects the matches of a walk.
struct Collected {
  std::vector<FindMatch> found;
  MatchCounter::Sink sink() {
    return [this](const FindMatch& m) { found.push_back(m); };
  }
};

}  // namespace

FindQuery::FindQuery(std::string_view text, FindFields fields)
    : folded_(foldCase(text)), fields_(fields), blank_(isBlank(text)) {
  for (int b = 0; b < 256; ++b)
    fold_[static_cast<std::size_t>(b)] = static_cast<unsigned char>(foldCaseByte(static_cast<char>(b)));
  impossible_ = folded_.find_first_of("\r\n") != std::string::npos;
  starFree_ = folded_.find('*') == std::string::npos;
  if (folded_.empty()) return;
  // The second byte the scan keys on: the rarest one after the first.
  for (std::size_t k = 1; k < folded_.size(); ++k)
    if (commonness(static_cast<unsigned char>(folded_[k])) < commonness(static_cast<unsigned char>(folded_[keyAt_])) ||
        keyAt_ == 0)
      keyAt_ = k;
  vectorScan_ = bytesFoldingTo(fold_, static_cast<unsigned char>(folded_.front()), firstBytes_) &&
                bytesFoldingTo(fold_, static_cast<unsigned char>(folded_[keyAt_]), lastBytes_);
}

bool FindQuery::sameAt(const char* p) const {
  const std::size_t m = folded_.size();
  for (std::size_t k = 0; k < m; ++k)
    if (fold_[static_cast<unsigned char>(p[k])] != static_cast<unsigned char>(folded_[k])) return false;
  return true;
}

const char* FindQuery::search(const char* p, const char* end) const {
  const std::size_t m = folded_.size();
  if (m == 0) return p;
  if (impossible_ || static_cast<std::size_t>(end - p) < m) return end;
  const char* const last = end - m;  // the last place the text can start
#if defined(MEVRO_X86_DISPATCH)
  if (vectorScan_ && cpuHasAvx2())
    if (const char* hit =
            searchAvx2(p, last, keyAt_, firstBytes_, lastBytes_, [this](const char* q) { return sameAt(q); }))
      return hit;
#endif
#if defined(__SSE2__)
  if (vectorScan_) {
    // Sixteen starting places at once: those whose first byte and whose key byte both
    // fold to the text's are checked in full.
    const __m128i f0 = _mm_set1_epi8(static_cast<char>(firstBytes_[0]));
    const __m128i f1 = _mm_set1_epi8(static_cast<char>(firstBytes_[1]));
    const __m128i l0 = _mm_set1_epi8(static_cast<char>(lastBytes_[0]));
    const __m128i l1 = _mm_set1_epi8(static_cast<char>(lastBytes_[1]));
    while (last - p >= 15) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + keyAt_));
      const __m128i firstOk = _mm_or_si128(_mm_cmpeq_epi8(x, f0), _mm_cmpeq_epi8(x, f1));
      const __m128i lastOk = _mm_or_si128(_mm_cmpeq_epi8(y, l0), _mm_cmpeq_epi8(y, l1));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(firstOk, lastOk)));
      while (mask) {
        const char* q = p + __builtin_ctz(mask);
        if (sameAt(q)) return q;
        mask &= mask - 1;
      }
      p += 16;
    }
  }
#endif
  const auto first = static_cast<unsigned char>(folded_.front());
  for (; p <= last; ++p)
    if (fold_[static_cast<unsigned char>(*p)] == first && sameAt(p)) return p;
  return end;
}

bool FindQuery::contains(std::string_view field) const {
  const char* end = field.data() + field.size();
  return search(field.data(), end) != end || folded_.empty();
}

namespace {

// The places of the first three '*' of a record line; false when it has fewer.
bool splitAtStars(std::string_view line, std::size_t& p1, std::size_t& p2, std::size_t& p3) {
  p1 = line.find('*');
  if (p1 == std::string_view::npos) return false;
  p2 = line.find('*', p1 + 1);
  if (p2 == std::string_view::npos) return false;
  p3 = line.find('*', p2 + 1);
  return p3 != std::string_view::npos;
}

}  // namespace

bool FindQuery::matchesLine(std::string_view line) const {
  std::size_t p1, p2, p3;
  if (!fields_.any() || !splitAtStars(line, p1, p2, p3)) return false;
  return fieldsContain(line, p1, p2, p3);
}

bool FindQuery::matchesLineAt(std::string_view line, std::size_t at) const {
  std::size_t p1, p2, p3;
  if (!fields_.any() || !splitAtStars(line, p1, p2, p3)) return false;
  if (starFree_) {
    const bool chosen = at < p1   ? fields_.address
                        : at < p2 ? fields_.date
                        : at < p3 ? fields_.picture
                                  : fields_.description;
    if (chosen) return true;
  }
  return fieldsContain(line, p1, p2, p3);
}

bool FindQuery::fieldsContain(std::string_view line, std::size_t p1, std::size_t p2, std::size_t p3) const {
  // The panel's order: address, date, description, picture.
  if (fields_.address && contains(line.substr(0, p1))) return true;
  if (fields_.date && contains(line.substr(p1 + 1, p2 - p1 - 1))) return true;
  if (fields_.description && contains(line.substr(p3 + 1))) return true;
  if (fields_.picture && contains(line.substr(p2 + 1, p3 - p2 - 1))) return true;
  return false;
}

std::vector<FindMatch> findAll(const LineList& lines, const FindQuery& query,
                               const std::optional<std::string>& subsection, const FindLimit& limit) {
  // A Section as it was read is searched in its file's bytes: the same lines, in order.
  if (const TextBuffer* text = lines.unchangedFileText()) return findInText(text->view(), query, subsection, limit);
  Collected collected;
  if (query.empty() || !query.fields().any()) return collected.found;
  const MatchCounter::Sink sink = collected.sink();
  MatchCounter counter(query, subsection, limit, sink);
  for (const auto line : lines) {
    counter.take(line, true);
    if (counter.full()) break;
  }
  return collected.found;
}

std::optional<FindMatch> findFirst(const LineList& lines, const FindQuery& query,
                                   const std::optional<std::string>& subsection, std::optional<std::size_t> after) {
  auto found = findAll(lines, query, subsection, FindLimit{after, 1});
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

void forEachMatchInText(std::string_view text, const FindQuery& query, const std::optional<std::string>& subsection,
                        const FindLimit& limit, const std::function<void(const FindMatch&)>& f) {
  if (query.empty() || !query.fields().any()) return;
  MatchCounter counter(query, subsection, limit, f);
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && !counter.full()) {
    const char* hit = query.search(p, end);
    if (hit == end) break;
    // The lines up to the one that holds this occurrence: only that one can match.
    for (;;) {
      const char* e = lineEnd(p, end);
      const std::string_view line(p, static_cast<std::size_t>(e - p));
      const bool holdsHit = hit < e;
      if (!isBlankLine(line))
        counter.take(line, holdsHit, holdsHit ? static_cast<std::size_t>(hit - p) : std::string_view::npos);
      p = nextLineStart(e, end);
      if (holdsHit || p == end) break;
    }
  }
}

std::vector<FindMatch> findInText(std::string_view text, const FindQuery& query,
                                  const std::optional<std::string>& subsection, const FindLimit& limit) {
  Collected collected;
  forEachMatchInText(text, query, subsection, limit, collected.sink());
  return collected.found;
}

}  // namespace mevro
