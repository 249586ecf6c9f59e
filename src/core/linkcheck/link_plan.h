#pragma once
// The addresses one link check asks about, each once however many records carry it, and
// keeping what the check found in the results file. The results file is plain text, so
// an address that only secret Sections hold never goes into it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/linkcheck/link_result.h"
#include "core/storage/data_folder.h"
#include "core/storage/outcome.h"

namespace mevro {

struct LinkPlan {
  std::vector<std::string> addresses;  // as stored (Windows-1251), in the order first met
  std::vector<bool> inOpenSection;     // false: only secret Sections hold it

  // Adds an address of a record; returns its index in `addresses`.
  std::size_t add(std::string_view address, bool secret);
  // Adds the address of every record of a Section file's text; false when a record line
  // cannot be split (the records before it are added).
  bool addSectionText(std::string_view text, bool secret);

 private:
  std::unordered_map<std::string, std::size_t> indexOf_;
};

// Merges the finished results (one slot per planned address; empty: not finished) into
// the results file of `folder` through the safe write, leaving out the addresses only
// secret Sections hold. `kept` (when given) receives the whole merged table.
Outcome keepLinkResults(const DataFolder& folder, const LinkPlan& plan,
                        const std::vector<std::optional<LinkResult>>& results, LinkResults* kept = nullptr);

}  // namespace mevro
