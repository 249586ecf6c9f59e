// SPDX-License-Identifier: GPL-3.0-or-later
// The encrypted files: Nast.rin (the secret table) is read, written and read back the
// same; section.rin (the protection flags) is read as start-up reads it.
#include "core/secret/protection.h"
#include "core/secret/secret_table.h"
#include "fuzz_folder.h"

using namespace mevro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = fuzz::put("Nast.rin", data, size);
  fuzz::put("section.rin", data, size);
  KeystreamGenerator generator;
  Catalogue catalogue{fuzz::folder()};
  readProtectionFile(catalogue, generator);

  SecretTableFile file;
  if (!readSecretTableFile(table, file)) return 0;
  const auto copy = fuzz::folder().root() / "Copy.rin";
  fuzz::require(writeSecretTableFile(copy, file).ok, "secret table write");
  SecretTableFile again;
  fuzz::require(
      readSecretTableFile(copy, again).ok && again.storedPassword == file.storedPassword && again.rows == file.rows,
      "secret table write and read");
  Cipher cipher(generator);
  const SecretWords words = SecretWords::from(Settings::defaults());
  (void)expectedPassword(cipher, words, file.storedPassword);
  decryptRows(cipher, words.key, again.rows);
  return 0;
}
