// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The secret files of a test's data folder: the protection flags (section.rin) and a
// secret table with its password (Nast.rin).
#include <initializer_list>
#include <string>

#include "core/secret/cipher.h"
#include "core/secret/secret_table.h"
#include "core/storage/settings.h"
#include "support/temp_dir.h"

namespace mevro::test {

// section.rin with one flag ("1" secret, "0" not) per Section.
inline void writeProtectionFlags(const TempDir& dir, std::initializer_list<const char*> flags) {
  KeystreamGenerator g;
  Cipher c(g);
  c.setKey("Vorkelmas");
  std::string file;
  for (const char* f : flags) file += c.encrypt(f) + "\r\n";
  dir.write("section.rin", file);
}

// Nast.rin of an empty table whose password is `password`.
inline void seedTablePassword(const TempDir& dir, const std::string& password) {
  KeystreamGenerator g;
  SecretTable table(DataFolder(dir.path()), g, SecretWords::from(Settings::defaults()));
  table.load();
  table.checkPassword("4tav8");
  table.reset();
  table.changePassword(password);
  table.save();
}

}  // namespace mevro::test
