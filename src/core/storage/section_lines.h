// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LstMassiv: the lines of the loaded Section (headers and records in file order) with
// its modified mark. Every change goes through `change`, which refuses while the
// Section is locked or read-only, so such a Section's lines can never be altered or saved
// over.
#include <string>
#include <utility>
#include <vector>

#include "core/storage/line_list.h"

namespace mevro {

class SectionLines {
 public:
  const LineList& lines() const { return lines_; }
  std::size_t size() const { return lines_.size(); }
  std::string_view operator[](std::size_t i) const { return lines_[i]; }

  bool modified() const { return modified_; }
  bool locked() const { return locked_; }
  void setLocked(bool locked) { locked_ = locked; }
  // A Section whose file exists but could not be read: its lines are not its content,
  // so nothing may change them or be written over the file.
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // Applies an edit to the lines and sets the modified mark; false (nothing done)
  // while locked.
  template <class Edit>
  bool change(Edit&& edit) {
    if (locked_ || readOnly_) return false;
    std::forward<Edit>(edit)(lines_);
    modified_ = true;
    return true;
  }
  // Sets the modified mark without changing a line (an operation that reports a change
  // even when it found nothing to do); refused while locked.
  bool markModified() {
    if (locked_ || readOnly_) return false;
    modified_ = true;
    return true;
  }

  // Replaces the lines with a Section read from disk. The modified mark is left as it
  // is: the caller saved or dropped the previous content first. Pictures waiting for the
  // save of the dropped lines stay.
  void replaceFromDisk(LineList lines) {
    lines_ = std::move(lines);
    picturesToRemove_.clear();
  }
  // The lines were written: the file and the list agree.
  void clearModified() { modified_ = false; }

  // Picture files (bare names in image/) of records removed from the lines, deleted in the
  // same change as the next save of the Section; a picture that a line names by then stays.
  void removePicturesOnSave(std::vector<std::string> pictures) {
    for (auto& p : pictures) picturesToRemove_.push_back(std::move(p));
  }
  const std::vector<std::string>& picturesToRemove() const { return picturesToRemove_; }
  void clearPicturesToRemove() { picturesToRemove_.clear(); }

 private:
  LineList lines_;
  bool modified_ = false;
  bool locked_ = false;
  bool readOnly_ = false;
  std::vector<std::string> picturesToRemove_;
};

}  // namespace mevro
