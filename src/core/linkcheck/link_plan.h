// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The addresses one link check asks about, each once however many records carry it, and
// keeping what the check found in the results file. The results file is plain text, so
// it only ever holds addresses that open Sections hold: an open Section is one not marked
// secret (a secret Section stays secret while its password has been given), and an
// address of a secret Section never goes into the file unless an open Section holds it
// too. Addresses no open Section holds any more (deleted records, a Section made secret)
// leave the file whenever it is written.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/linkcheck/link_result.h"
#include "core/storage/catalogue.h"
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

// Leaves in `results` only the addresses that open Sections of the catalogue hold: each
// Section not marked secret, read from its file, or the loaded Section's lines while they
// hold unsaved changes. An open Section that cannot be read holds nothing.
void keepOpenAddresses(const Catalogue& catalogue, LinkResults& results);

// Merges the finished results (one slot per planned address; empty: not finished) into
// the results file of the catalogue's folder, owner-only through the safe write, leaving
// out every address that no open Section holds. `kept` (when given) receives the whole
// table written.
Outcome keepLinkResults(const Catalogue& catalogue, const LinkPlan& plan,
                        const std::vector<std::optional<LinkResult>>& results, LinkResults* kept = nullptr);

// After a Section became secret (or took records in as a secret Section): the results file
// loses the addresses no open Section holds any more. Without a file nothing is read;
// a file that cannot be rewritten is removed (a check finds its results again), so only a
// folder where nothing can be written keeps it, and the outcome then says so.
Outcome pruneLinkResults(const Catalogue& catalogue);

}  // namespace mevro
