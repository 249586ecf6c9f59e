// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a loaded Section: views into the file's bytes as they were read, and into
// an arena that holds every line added or changed since. Nothing is allocated per line;
// copies of a list share the bytes, which live as long as any list that views them.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/line_file.h"
#include "core/storage/text_buffer.h"

namespace mevro {

class LineList {
 public:
  using value_type = std::string_view;
  using const_iterator = std::vector<std::string_view>::const_iterator;
  using iterator = const_iterator;

  LineList();
  LineList(std::initializer_list<std::string_view> lines);
  // Copies the lines into the list's own arena (one block, not one per line).
  LineList(const Lines& lines);
  // The non-blank lines of a file's content, viewed where they stand.
  static LineList fromFileText(TextBuffer text);

  std::size_t size() const { return views_.size(); }
  bool empty() const { return views_.empty(); }
  std::string_view operator[](std::size_t i) const { return views_[i]; }
  std::string_view front() const { return views_.front(); }
  std::string_view back() const { return views_.back(); }
  const_iterator begin() const { return views_.begin(); }
  const_iterator end() const { return views_.end(); }
  // The lines as owned strings.
  Lines toLines() const { return Lines(views_.begin(), views_.end()); }
  // The bytes of the file the list was read from, when every line still stands as read
  // and in order (no line changed, added, removed or moved); nullptr otherwise.
  const TextBuffer* unchangedFileText() const { return unchanged_ ? &storage_->file : nullptr; }
  // The indexes of the header lines, found while the file was split, as long as every line
  // still stands as read; nullptr otherwise.
  const std::vector<std::size_t>* headersAsRead() const { return unchanged_ ? &headersAsRead_ : nullptr; }

  // Edits: every text is copied into the arena, so the caller's strings may go.
  void push_back(std::string_view line);
  void insert(std::size_t at, std::string_view line);
  template <class It>
  void insert(std::size_t at, It first, It last) {
    std::vector<std::string_view> kept;
    for (; first != last; ++first) kept.push_back(store(*first));
    views_.insert(views_.begin() + static_cast<std::ptrdiff_t>(at), kept.begin(), kept.end());
    unchanged_ = false;
  }
  void set(std::size_t i, std::string_view line) {
    views_[i] = store(line);
    unchanged_ = false;
  }
  void erase(std::size_t first, std::size_t last);
  void clear();
  // Moves the lines [middle, last) before [first, middle), as std::rotate does.
  void rotate(std::size_t first, std::size_t middle, std::size_t last);
  LineList& operator=(std::initializer_list<std::string_view> lines);

  // A list viewing the same bytes, empty, for building an edited copy line by line with
  // pushViewed; lines taken from this list are not copied again.
  LineList emptySibling() const;
  // Appends a line that is already a view into this list's bytes (from a sibling).
  void pushViewed(std::string_view line) {
    views_.push_back(line);
    unchanged_ = false;
  }
  void reserve(std::size_t n) { views_.reserve(n); }

  // Calls f(piece) with pieces that together are every non-blank line followed by CR LF,
  // as a Section file holds them. Lines that stand in the file's bytes one after another,
  // each ended by CR LF, go as one piece of those bytes, so saving copies nothing.
  template <class F>
  void forEachSavedPiece(F&& f) const;

 private:
  struct Storage {
    TextBuffer file;
    std::vector<std::unique_ptr<char[]>> chunks;
    char* at = nullptr;
    std::size_t left = 0;
  };
  std::string_view store(std::string_view line);

  std::shared_ptr<Storage> storage_;
  std::vector<std::string_view> views_;
  std::vector<std::size_t> headersAsRead_;
  bool unchanged_ = false;
};

template <class F>
void LineList::forEachSavedPiece(F&& f) const {
  const std::less_equal<const char*> notAfter;
  const char* const fileBegin = storage_->file.data();
  const char* const fileEnd = fileBegin + storage_->file.size();
  // The run of file bytes not yet handed out: whole lines with their CR LF.
  const char* runBegin = nullptr;
  const char* runEnd = nullptr;
  auto endRun = [&] {
    if (runBegin != runEnd) f(std::string_view(runBegin, static_cast<std::size_t>(runEnd - runBegin)));
    runBegin = runEnd = nullptr;
  };
  for (const std::string_view line : views_) {
    if (isBlankLine(line)) continue;
    const char* const b = line.data();
    const char* const e = b + line.size();
    const bool inFile = fileBegin && notAfter(fileBegin, b) && notAfter(e, fileEnd);
    if (inFile && fileEnd - e >= 2 && e[0] == '\r' && e[1] == '\n') {
      if (b != runEnd) {
        endRun();
        runBegin = b;
      }
      runEnd = e + 2;
      continue;
    }
    endRun();
    f(line);
    f(std::string_view("\r\n"));
  }
  endRun();
}

bool operator==(const LineList& a, const LineList& b);
bool operator==(const LineList& a, const Lines& b);
std::ostream& operator<<(std::ostream& out, const LineList& lines);

}  // namespace mevro
