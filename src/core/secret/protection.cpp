// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/protection.h"

#include <sys/stat.h>

#include "core/linkcheck/link_plan.h"
#include "core/secret/cipher.h"
#include "core/secret/secret_table.h"
#include "core/storage/codepage.h"
#include "core/storage/safe_write.h"

namespace mevro {

std::optional<Lines> readProtectionFlags(const DataFolder& folder, KeystreamGenerator& generator,
                                         std::string_view keyWord) {
  const auto lines = readLines(folder.protectionFile());
  if (!lines) return std::nullopt;
  Cipher cipher(generator);
  cipher.setKey(keyWord);
  Lines flags;
  for (const auto& line : *lines) {
    if (isBlank(line)) continue;
    flags.push_back(cipher.decrypt(line));
  }
  return flags;
}

void readProtectionFile(Catalogue& catalogue, KeystreamGenerator& generator) {
  const SecretWords words = SecretWords::from(catalogue.prefs.options);
  auto flags = readProtectionFlags(catalogue.folder(), generator, words.key);
  catalogue.tabs.setProtectionFlags(flags ? *flags : Lines{});
}

std::string protectionFileText(const std::vector<std::string>& flags, const Settings& options,
                               KeystreamGenerator& generator) {
  const SecretWords words = SecretWords::from(options);
  Cipher cipher(generator);
  cipher.setKey(words.key);
  Lines lines;
  lines.reserve(flags.size());
  for (const auto& flag : flags) {
    // An empty line would be skipped on reading and shift every later flag.
    lines.push_back(cipher.encrypt(flag.empty() ? std::string("0") : flag));
  }
  return joinLines(lines);
}

Outcome writeProtectionFile(const Catalogue& catalogue, KeystreamGenerator& generator) {
  const auto path = catalogue.folder().protectionFile();
  if (!writeFileAtomic(path, protectionFileText(catalogue.tabs.protectionFlags(), catalogue.prefs.options, generator),
                       ownerOnlyWrite()))
    return Outcome::failure(writeErrorMessage(path));
  return Outcome::success();
}

Outcome setCurrentSectionSecret(Catalogue& catalogue, bool secret) {
  const int n = catalogue.currentSection;
  const bool was = catalogue.isSecret(n);
  if (catalogue.tabs.contains(n)) catalogue.tabs.setSecret(n, secret);
  if (secret && n >= 1) {
    // The lines of a locked Section are written by nothing else (Section commands take
    // them for another Section's), so its unsaved changes reach the disk before the lock,
    // into a file that is its owner's alone.
    if (Outcome saved = catalogue.saveSection(n); !saved) {
      if (catalogue.tabs.contains(n)) catalogue.tabs.setSecret(n, was);
      return saved;
    }
    ::chmod(catalogue.folder().sectionFile(n).c_str(), S_IRUSR | S_IWUSR);
  }
  if (secret) lockCurrentSection(catalogue);
  // The link check's results lose the addresses only secret Sections hold now. The marking
  // stands either way: a results file that cannot be rewritten is removed.
  if (secret) (void)pruneLinkResults(catalogue);
  return Outcome::success();
}

void lockCurrentSection(Catalogue& catalogue) { catalogue.section.setLocked(true); }

bool unlockCurrentSection(Catalogue& catalogue, std::string_view typed, std::string_view expected,
                          Outcome* loadOutcome) {
  if (!passwordMatches(typed, expected)) return false;
  catalogue.section.setLocked(false);
  // Lines changed before the Section was marked are its own and not yet saved: keep them.
  // Otherwise the list may still hold the Section shown before, so read this one.
  Outcome loaded = Outcome::success();
  if (!catalogue.section.modified()) {
    loaded = catalogue.loadSection(catalogue.currentSection);
    // An unreadable Section shows empty rather than another Section's lines under its number.
    if (!loaded) catalogue.section.replaceFromDisk({});
  }
  if (loadOutcome) *loadOutcome = loaded;
  return true;
}

bool applySectionProtection(Catalogue& catalogue) {
  const bool secret = catalogue.isSecret(catalogue.currentSection);
  catalogue.section.setLocked(secret);
  return secret;
}

bool isLockedTarget(const Catalogue& catalogue, int n) {
  if (n == catalogue.currentSection) return catalogue.section.locked();
  return catalogue.isSecret(n);
}

std::string lockedTargetLabel(std::string label) { return label + " (locked)"; }

std::string_view passwordButtonTag(const Catalogue& catalogue) { return catalogue.section.locked() ? "Cancel" : "OK"; }

}  // namespace mevro
