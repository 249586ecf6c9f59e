// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/storage/line_list.h"

#include <cstring>

namespace mevro {

namespace {
// Each arena chunk holds 64 KiB; a longer line gets a chunk of exactly its own size.
constexpr std::size_t kChunk = std::size_t{1} << 16;
}

LineList::LineList() : storage_(std::make_shared<Storage>()) {}

LineList::LineList(std::initializer_list<std::string_view> lines) : LineList() {
  for (const auto line : lines) push_back(line);
}

LineList::LineList(const Lines& lines) : LineList() {
  std::size_t total = 0;
  for (const auto& line : lines) total += line.size();
  // One block holds all the lines. It is at least one byte, so `at` points into a real block even
  // when every line is empty.
  storage_->chunks.emplace_back(new char[total == 0 ? 1 : total]);
  storage_->at = storage_->chunks.back().get();
  storage_->left = total;
  views_.reserve(lines.size());
  for (const auto& line : lines) views_.push_back(store(line));
}

LineList LineList::fromFileText(TextBuffer text) {
  LineList list;
  // The bytes are moved into the shared storage first, and the view is taken from there, so the
  // line views point at bytes that live as long as the storage.
  list.storage_->file = std::move(text);
  const std::string_view content = list.storage_->file.view();
  // One view a line: about one line in a hundred bytes of a Section file.
  list.views_.reserve(content.size() / 64 + 1);
  forEachLine(content, [&](std::string_view line) {
    // Blank lines are dropped, and each header's index is taken before its view is pushed, so the
    // indexes count kept lines only and match views_.
    if (isBlankLine(line)) return;
    if (line.front() == '#') list.headersAsRead_.push_back(list.views_.size());
    list.views_.push_back(line);
  });
  // Only fromFileText sets this; every edit below clears it.
  list.unchanged_ = true;
  return list;
}

std::string_view LineList::store(std::string_view line) {
  Storage& s = *storage_;
  // When the current chunk lacks room, its leftover bytes are given up for a new chunk. Earlier
  // views stay valid because chunks are never moved or freed while the storage lives.
  if (line.size() > s.left) {
    const std::size_t size = std::max(kChunk, line.size());
    s.chunks.emplace_back(new char[size]);
    s.at = s.chunks.back().get();
    s.left = size;
  }
  // An empty line copies nothing, since `at` may still be null in storage that has no chunk; the
  // view then has length 0.
  if (!line.empty()) std::memcpy(s.at, line.data(), line.size());
  const std::string_view kept(s.at, line.size());
  s.at += line.size();
  s.left -= line.size();
  return kept;
}

void LineList::push_back(std::string_view line) {
  views_.push_back(store(line));
  unchanged_ = false;
}

void LineList::insert(std::size_t at, std::string_view line) {
  views_.insert(views_.begin() + static_cast<std::ptrdiff_t>(at), store(line));
  unchanged_ = false;
}

void LineList::erase(std::size_t first, std::size_t last) {
  views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(first), views_.begin() + static_cast<std::ptrdiff_t>(last));
  unchanged_ = false;
}

void LineList::clear() {
  // A cleared list lets go of its bytes (copies keep theirs).
  storage_ = std::make_shared<Storage>();
  views_.clear();
  unchanged_ = false;
}

void LineList::rotate(std::size_t first, std::size_t middle, std::size_t last) {
  std::rotate(views_.begin() + static_cast<std::ptrdiff_t>(first), views_.begin() + static_cast<std::ptrdiff_t>(middle),
              views_.begin() + static_cast<std::ptrdiff_t>(last));
  unchanged_ = false;
}

LineList& LineList::operator=(std::initializer_list<std::string_view> lines) {
  clear();
  for (const auto line : lines) push_back(line);
  return *this;
}

LineList LineList::emptySibling() const {
  LineList sibling;
  // The sibling shares the arena, so its store() appends to the same chunks, and views from this
  // list stay valid in it.
  sibling.storage_ = storage_;
  return sibling;
}

// Lists are equal when their lines match in order; storage and the unchanged state are ignored.
bool operator==(const LineList& a, const LineList& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

bool operator==(const LineList& a, const Lines& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

std::ostream& operator<<(std::ostream& out, const LineList& lines) {
  out << '{';
  // For example, {"a", "b"}; quotes inside lines are not escaped.
  for (std::size_t i = 0; i < lines.size(); ++i) out << (i ? ", \"" : "\"") << lines[i] << '"';
  return out << '}';
}

}  // namespace mevro
