// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The secret table: rows of name, password and description kept encrypted in Nast.rin
// together with the table's own password, whose plain form also opens protected Sections.
//
// Nast.rin: line 1 is the cipher form of the table password (empty when none was ever
// set); every further line is one row, name TAB password TAB description, each field in
// cipher form and an empty field left empty. The password is encrypted alone right after
// its own setKey; the rows form one keystream after one further setKey, field by field
// (name, password, description), row by row, empty fields skipped.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret/cipher.h"
#include "core/storage/data_folder.h"
#include "core/storage/outcome.h"
#include "core/storage/settings.h"

namespace mevro {

// One row; raw Windows-1251 bytes, plain or in cipher form depending on the table's state.
struct SecretRow {
  std::string name;
  std::string password;
  std::string description;
  bool operator==(const SecretRow&) const = default;
};
using SecretRows = std::vector<SecretRow>;

// The two words of the secret data, taken from the settings: the special word that resets
// a table (and is the expected password while none is set) and the cipher's key word.
struct SecretWords {
  std::string special;
  std::string key;
  static SecretWords from(const Settings& settings);
};

// Splits a row line at its first two tabs; false when it has fewer than two.
bool splitRowLine(std::string_view line, SecretRow& row);
std::string joinRowLine(const SecretRow& row);

// Nast.rin as stored: everything in cipher form.
struct SecretTableFile {
  std::string storedPassword;
  SecretRows rows;
};

// Reads Nast.rin. A missing file is a table not made yet: no password, no rows, no error.
// On an unreadable file, or at the first row line with fewer
// than two tabs, the outcome carries "Error read ! " CR LF and the path; what was read
// before stays in `file`.
Outcome readSecretTableFile(const std::filesystem::path& path, SecretTableFile& file);
// Writes Nast.rin, owner-only. Failure: "Error Write ! " CR LF and the path; the previous
// file is left as it was.
Outcome writeSecretTableFile(const std::filesystem::path& path, const SecretTableFile& file);

// The plain report secret.txt (owner-only): one row per line. Failure: "Error write ! "
// CR LF and the path.
Outcome writeSecretReport(const std::filesystem::path& path, const SecretRows& rows);
// Appends the rows of a tab-separated text file (blank lines skipped). On an unreadable
// file or a line with fewer than two tabs: "Error read! " CR LF and the file name; rows
// added before stay.
Outcome appendRowsFromText(const std::filesystem::path& path, SecretRows& rows);

// The keystream sequences. Each sets the key first.
std::string encryptTablePassword(Cipher& cipher, std::string_view key, std::string plain);
std::string decryptTablePassword(Cipher& cipher, std::string_view key, std::string stored);
void encryptRows(Cipher& cipher, std::string_view key, SecretRows& rows);
void decryptRows(Cipher& cipher, std::string_view key, SecretRows& rows);

// The password that opens the table and the protected Sections: the decrypted stored
// password, or the special word when none is stored.
std::string expectedPassword(Cipher& cipher, const SecretWords& words, const std::string& storedPassword);
// True when `typed` is the expected password. An empty expected password (a damaged
// password line decrypts to nothing) matches nothing, not the empty input.
bool passwordMatches(std::string_view typed, std::string_view expected);

// The state of the secret table window: locked (rows in cipher form, as read) or open
// (rows in plain form). Every rule of the window lives here; the window only shows it.
class SecretTable {
 public:
  SecretTable(DataFolder folder, KeystreamGenerator& generator, SecretWords words);
  // The plain rows and the password are wiped from memory with the table.
  ~SecretTable();
  SecretTable(const SecretTable&) = delete;
  SecretTable& operator=(const SecretTable&) = delete;

  // Reads Nast.rin and sets the expected password (from here on the process stays out of
  // core dumps). Rows read before a failure stay.
  Outcome load();

  bool isOpen() const { return open_; }
  const SecretRows& rows() const { return rows_; }
  const std::string& storedPassword() const { return storedPassword_; }
  const std::string& expectedPassword() const { return expected_; }
  bool matches(std::string_view typed) const { return passwordMatches(typed, expected_); }
  // True once the table has a password of its own (stored in Nast.rin or set in this
  // session): until then only the special word opens it, by emptying it.
  bool hasPassword() const { return !storedPassword_.empty(); }
  const SecretWords& words() const { return words_; }

  enum class Check { Opened, AskReset, Refused };
  // The password box: the expected password (when it is not the special word) opens the
  // table; the special word asks whether to destroy all data; anything else is refused.
  Check checkPassword(std::string_view typed);
  // The reset was confirmed: an empty, open table. Nothing reaches the disk before save().
  void reset();
  // A new password from the input box; an empty answer or the special word changes
  // nothing (false). The new password reaches the disk with the next save().
  bool changePassword(std::string_view answer);

  // Row commands; refused (false) while the table is locked or for a row that does not exist.
  bool addRow(SecretRow row);
  bool editRow(std::size_t index, SecretRow row);
  bool deleteRow(std::size_t index);
  // A row dropped onto another ends at the drop row's former position.
  bool moveRow(std::size_t from, std::size_t to);

  // Encrypts and writes Nast.rin; on success the table is locked again (the window then
  // closes). On failure the table stays open with its plain rows, so nothing typed is lost.
  Outcome save();
  // The plain report secret.txt of the open table.
  Outcome writeReport() const;
  std::filesystem::path reportPath() const { return folder_.secretReportFile(); }
  // Appends the rows of a tab-separated text file to the open table.
  Outcome loadFromText(const std::filesystem::path& path);

 private:
  void open();

  DataFolder folder_;
  Cipher cipher_;
  SecretWords words_;
  SecretRows rows_;
  std::string storedPassword_;
  std::string expected_;
  bool open_ = false;
};

// The expected password of the data folder's secret table as the window would load it
// (for callers without the window, such as the command line). The process stays out of
// core dumps from here on; the caller wipes the result when done with it. A missing Nast.rin gives
// the special word; the read outcome is returned through `outcome` when given.
std::string readExpectedPassword(const DataFolder& folder, KeystreamGenerator& generator, const SecretWords& words,
                                 Outcome* outcome = nullptr);
// True when `typed` opens the secret table and the protected Sections.
bool checkTablePassword(const DataFolder& folder, KeystreamGenerator& generator, const SecretWords& words,
                        std::string_view typed);

}  // namespace mevro
