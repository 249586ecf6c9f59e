// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Protected Sections: one flag per Section ("1" secret, "0" not) in LstRazdelSecret,
// stored encrypted in section.rin, one line per flag, all lines one keystream.
// A secret Section's lines stay locked (SectionLines::setLocked) until the password of
// the secret table is given.
#include <optional>
#include <string_view>

#include "core/secret/keystream.h"
#include "core/storage/catalogue.h"
#include "core/storage/outcome.h"

namespace mevro {

// Reads section.rin into the catalogue's protection flags (blank lines skipped, consuming no
// keystream). A missing or unreadable file is not reported: every Section then reads as
// not secret. The list ends with exactly one flag per Section: missing flags are "0",
// surplus ones are dropped.
void readProtectionFile(Catalogue& catalogue, KeystreamGenerator& generator);
// Writes section.rin (owner-only). The caller reports nothing on failure.
Outcome writeProtectionFile(const Catalogue& catalogue, KeystreamGenerator& generator);

// The content of section.rin for `flags` (one line per flag, all one keystream), for
// operations that write it together with other files.
std::string protectionFileText(const std::vector<std::string>& flags, const Settings& options,
                               KeystreamGenerator& generator);

// The protection flags of section.rin alone, decrypted; nullopt when it cannot be read.
std::optional<Lines> readProtectionFlags(const DataFolder& folder, KeystreamGenerator& generator,
                                         std::string_view keyWord);

// Marks or unmarks the current Section. Marking first writes the Section's unsaved
// changes, then locks it; when they cannot be written nothing is marked and the outcome
// carries the write error. Unmarking leaves the lock as it is.
Outcome setCurrentSectionSecret(Catalogue& catalogue, bool secret);

// The lock of the current Section: no change reaches its lines while it is set.
void lockCurrentSection(Catalogue& catalogue);
// Opens the current Section when `typed` equals the expected password: the lock is
// lifted and the Section is read from its file (its own unsaved lines, if any, are kept;
// an unreadable file leaves the lines empty and its read error in `loadOutcome`).
// False, and still locked, for any other text.
bool unlockCurrentSection(Catalogue& catalogue, std::string_view typed, std::string_view expected,
                          Outcome* loadOutcome = nullptr);
// Selecting a Section: locks it when it is secret, else lifts the lock. True when locked.
bool applySectionProtection(Catalogue& catalogue);

// True when Section n is no place to write records or Subsections into, and its
// Subsection names are not to be shown: the loaded Section while it is locked, any other
// Section marked secret (it is locked whenever it is shown).
bool isLockedTarget(const Catalogue& catalogue, int n);
// How a target list names a locked Section: the label and " (locked)".
std::string lockedTargetLabel(std::string label);

// The tag of the password button that other parts read: "Cancel" locked, "OK" open.
std::string_view passwordButtonTag(const Catalogue& catalogue);

}  // namespace mevro
