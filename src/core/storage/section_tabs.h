// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Sections of the catalogue in tab order: each one's caption (Label.son) together with
// its protection flag (section.rin), so that adding, removing and moving a Section always
// keeps the two in step. Sections are numbered from 1, as their files Vkl<n>.raz are.
#include <string>
#include <vector>

namespace mevro {

class SectionTabs {
 public:
  // A fresh catalogue has one open Section.
  SectionTabs();

  int count() const { return static_cast<int>(tabs_.size()); }
  bool contains(int n) const { return n >= 1 && n <= count(); }

  // Raw Windows-1251 caption of Section n (1..count()).
  const std::string& caption(int n) const;
  void setCaption(int n, std::string caption);
  // Every caption in tab order.
  std::vector<std::string> captions() const;

  // True when Section n is marked secret; false for a number outside the tabs.
  bool isSecret(int n) const;
  void setSecret(int n, bool secret);
  // Every protection flag in tab order, as section.rin holds them ("1" or "0"; a flag a
  // damaged file gave is kept as read).
  std::vector<std::string> protectionFlags() const;
  // Takes the flags read from section.rin: a surplus flag is dropped (it would protect
  // the next Section to be added) and a missing one reads as "0".
  void setProtectionFlags(const std::vector<std::string>& flags);

  // Takes the captions read from Label.son; a Section keeps its flag by position and a
  // new one is open.
  void setCaptions(std::vector<std::string> captions);

  // A new open Section at the end.
  void append(std::string caption, bool secret = false);
  // Removes Section n; the later ones move one number down.
  void remove(int n);
  // Exchanges Sections a and b, captions and flags both.
  void swap(int a, int b);

  bool operator==(const SectionTabs&) const = default;

 private:
  struct Tab {
    std::string caption;
    std::string flag = "0";
    bool operator==(const Tab&) const = default;
  };
  Tab& at(int n);
  const Tab& at(int n) const;

  std::vector<Tab> tabs_;
};

}  // namespace mevro
