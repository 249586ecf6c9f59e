#pragma once
// The lines of a loaded Section: views into the file's bytes as they were read, and into
// an arena that holds every line added or changed since. Nothing is allocated per line;
// copies of a list share the bytes, which live as long as any list that views them.
#include <algorithm>
#include <cstddef>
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
  bool unchanged_ = false;
};

bool operator==(const LineList& a, const LineList& b);
bool operator==(const LineList& a, const Lines& b);
std::ostream& operator<<(std::ostream& out, const LineList& lines);

}  // namespace mevro
