// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/secret_table.h"

#include <algorithm>

#include "core/secret/secure_memory.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"

namespace mevro {
namespace {

std::string fileMessage(std::string_view prefix, const std::filesystem::path& path) {
  return std::string(prefix) + "\r\n" + displayPath(path);
}

// Encrypting and decrypting both go through this one function, so the same fields are skipped in
// each direction and the keystream positions stay in step between writing and reading.
void transformField(Cipher& cipher, std::string& field, bool encrypting) {
  if (field.empty()) return;  // empty fields use no keystream
  field = encrypting ? cipher.encrypt(std::move(field)) : cipher.decrypt(std::move(field));
}

// The single setKey starts one stream for the whole table. The rows must therefore be transformed
// all together and in the same order. Decrypting only some of them would read the later fields at
// the wrong stream position.
void transformRows(Cipher& cipher, std::string_view key, SecretRows& rows, bool encrypting) {
  cipher.setKey(key);
  for (auto& row : rows) {
    transformField(cipher, row.name, encrypting);
    transformField(cipher, row.password, encrypting);
    transformField(cipher, row.description, encrypting);
  }
}

}  // namespace

// An empty setting is replaced by that option's default instead of being kept empty.
SecretWords SecretWords::from(const Settings& settings) {
  SecretWords w{settings.get(kOptSpecialWord), settings.get(kOptKeyWord)};
  if (w.special.empty()) w.special = Settings::defaultValue(kOptSpecialWord);
  if (w.key.empty()) w.key = Settings::defaultValue(kOptKeyWord);
  return w;
}

// Only the first two tabs split the line. For example, "a\tb\tc\td" gives name "a", password "b"
// and description "c\td". On a false result, `row` is left untouched.
bool splitRowLine(std::string_view line, SecretRow& row) {
  const auto p1 = line.find('\t');
  if (p1 == std::string_view::npos) return false;
  const auto p2 = line.find('\t', p1 + 1);
  if (p2 == std::string_view::npos) return false;
  row.name = std::string(line.substr(0, p1));
  row.password = std::string(line.substr(p1 + 1, p2 - p1 - 1));
  row.description = std::string(line.substr(p2 + 1));
  return true;
}

// This is the inverse of splitRowLine, provided the name and password hold no tab.
std::string joinRowLine(const SecretRow& row) { return row.name + '\t' + row.password + '\t' + row.description; }

Outcome readSecretTableFile(const std::filesystem::path& path, SecretTableFile& file) {
  file = {};
  const auto lines = readLines(path);
  // This one message is shared by an unreadable file and a malformed row line.
  const auto failure = Outcome::failure(fileMessage("Error read ! ", path));
  if (!lines) return isMissingFile(path) ? Outcome::success() : failure;
  if (lines->empty()) return Outcome::success();
  file.storedPassword = (*lines)[0];
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    if (isBlank(line)) continue;
    SecretRow row;
    if (!splitRowLine(line, row)) return failure;
    file.rows.push_back(std::move(row));
  }
  return Outcome::success();
}

Outcome writeSecretTableFile(const std::filesystem::path& path, const SecretTableFile& file) {
  Lines lines;
  lines.reserve(file.rows.size() + 1);
  lines.push_back(file.storedPassword);
  for (const auto& row : file.rows) lines.push_back(joinRowLine(row));
  if (!writeLinesAtomic(path, lines, ownerOnlyWrite())) return Outcome::failure(fileMessage("Error Write ! ", path));
  return Outcome::success();
}

Outcome writeSecretReport(const std::filesystem::path& path, const SecretRows& rows) {
  Lines lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) lines.push_back(joinRowLine(row));
  if (!writeLinesAtomic(path, lines, ownerOnlyWrite())) return Outcome::failure(fileMessage("Error write ! ", path));
  return Outcome::success();
}

// Unlike Nast.rin, a missing file here is a failure. The file has no password line, so every
// non-blank line is a row.
Outcome appendRowsFromText(const std::filesystem::path& path, SecretRows& rows) {
  const auto failure = Outcome::failure(fileMessage("Error read! ", path));
  const auto lines = readLines(path);
  if (!lines) return failure;
  for (const auto& line : *lines) {
    if (isBlank(line)) continue;
    SecretRow row;
    if (!splitRowLine(line, row)) return failure;
    rows.push_back(std::move(row));
  }
  return Outcome::success();
}

// Setting the key first makes the password the start of its own stream, so it does not depend on
// the rows.
std::string encryptTablePassword(Cipher& cipher, std::string_view key, std::string plain) {
  cipher.setKey(key);
  return cipher.encrypt(std::move(plain));
}

std::string decryptTablePassword(Cipher& cipher, std::string_view key, std::string stored) {
  cipher.setKey(key);
  return cipher.decrypt(std::move(stored));
}

void encryptRows(Cipher& cipher, std::string_view key, SecretRows& rows) { transformRows(cipher, key, rows, true); }
void decryptRows(Cipher& cipher, std::string_view key, SecretRows& rows) { transformRows(cipher, key, rows, false); }

// A folder without Nast.rin has an empty stored password, so the expected password is then the
// special word.
std::string expectedPassword(Cipher& cipher, const SecretWords& words, const std::string& storedPassword) {
  if (storedPassword.empty()) return words.special;
  return decryptTablePassword(cipher, words.key, storedPassword);
}

// An empty expected password refuses every input, including the empty one.
bool passwordMatches(std::string_view typed, std::string_view expected) {
  return !expected.empty() && typed == expected;
}

namespace {

void wipeRow(SecretRow& row) noexcept {
  secureWipe(row.name);
  secureWipe(row.password);
  secureWipe(row.description);
}

// The rows are wiped before clear(), since clearing alone frees the buffers with the plain text
// still in them.
void wipeRows(SecretRows& rows) noexcept {
  for (SecretRow& row : rows) wipeRow(row);
  rows.clear();
}

}  // namespace

SecretTable::SecretTable(DataFolder folder, KeystreamGenerator& generator, SecretWords words)
    : folder_(std::move(folder)), cipher_(generator), words_(std::move(words)) {}

SecretTable::~SecretTable() {
  wipeRows(rows_);
  secureWipe(expected_);
}

// The old rows and the expected password are wiped before they are replaced. The new state is
// taken even when reading failed. open_ is false because the rows just read are in cipher form.
Outcome SecretTable::load() {
  SecretTableFile file;
  keepPasswordsOutOfDumps();
  const Outcome outcome = readSecretTableFile(folder_.secretTableFile(), file);
  wipeRows(rows_);
  secureWipe(expected_);
  rows_ = std::move(file.rows);
  storedPassword_ = std::move(file.storedPassword);
  expected_ = mevro::expectedPassword(cipher_, words_, storedPassword_);
  open_ = false;
  return outcome;
}

// The rows are decrypted in place. When there are no rows, setKey is skipped, which leaves no
// stream position to keep in step.
void SecretTable::open() {
  if (!rows_.empty()) decryptRows(cipher_, words_.key, rows_);
  open_ = true;
}

// The special word never opens the table. With no password set, the expected password is the
// special word: typing it makes matches() true but opens false, so a locked table returns
// AskReset. When the table is already open, nothing is decrypted again, and the special word is
// Refused.
SecretTable::Check SecretTable::checkPassword(std::string_view typed) {
  const bool opens = matches(typed) && typed != words_.special;
  if (open_) return opens ? Check::Opened : Check::Refused;
  if (opens) {
    open();
    return Check::Opened;
  }
  if (typed == words_.special) return Check::AskReset;
  return Check::Refused;
}

// The stored and expected passwords are kept, so a table that had a password still has it after
// the reset.
void SecretTable::reset() {
  wipeRows(rows_);
  open_ = true;
}

// This does not touch open_ or the rows. The password is encrypted with its own setKey, and save()
// later encrypts the rows after a fresh one.
bool SecretTable::changePassword(std::string_view answer) {
  if (answer.empty() || answer == words_.special) return false;
  secureWipe(expected_);
  expected_ = std::string(answer);
  storedPassword_ = encryptTablePassword(cipher_, words_.key, expected_);
  return true;
}

bool SecretTable::addRow(SecretRow row) {
  if (!open_) return false;
  rows_.push_back(std::move(row));
  return true;
}

bool SecretTable::editRow(std::size_t index, SecretRow row) {
  if (!open_ || index >= rows_.size()) return false;
  wipeRow(rows_[index]);
  rows_[index] = std::move(row);
  return true;
}

bool SecretTable::deleteRow(std::size_t index) {
  if (!open_ || index >= rows_.size()) return false;
  wipeRow(rows_[index]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// Given rows [A,B,C,D], moving 0 to 2 gives [B,C,A,D]. Moving 3 to 1 gives [A,D,B,C].
bool SecretTable::moveRow(std::size_t from, std::size_t to) {
  if (!open_ || from >= rows_.size() || to >= rows_.size() || from == to) return false;
  SecretRow row = std::move(rows_[from]);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from));
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(to), std::move(row));
  return true;
}

// A locked table returns success without writing, since its rows are already in cipher form.
// Encryption works on a copy, so a failed write leaves the plain rows_ as they were. On success,
// the cipher copy replaces the wiped plain rows, which is the same state load() leaves.
Outcome SecretTable::save() {
  if (!open_) return Outcome::success();
  SecretTableFile file{storedPassword_, rows_};
  encryptRows(cipher_, words_.key, file.rows);
  Outcome outcome = writeSecretTableFile(folder_.secretTableFile(), file);
  if (!outcome) return outcome;
  wipeRows(rows_);
  rows_ = std::move(file.rows);
  open_ = false;
  return outcome;
}

Outcome SecretTable::writeReport() const { return writeSecretReport(folder_.secretReportFile(), rows_); }

// A locked table reads nothing, so rows in cipher form are never mixed with plain ones.
Outcome SecretTable::loadFromText(const std::filesystem::path& path) {
  if (!open_) return Outcome::success();
  return appendRowsFromText(path, rows_);
}

// A separate Cipher is used, and the result is computed even when reading failed. An unreadable
// file leaves the stored password empty, so the result is then the special word.
std::string readExpectedPassword(const DataFolder& folder, KeystreamGenerator& generator, const SecretWords& words,
                                 Outcome* outcome) {
  keepPasswordsOutOfDumps();
  SecretTableFile file;
  const Outcome read = readSecretTableFile(folder.secretTableFile(), file);
  if (outcome) *outcome = read;
  Cipher cipher(generator);
  return expectedPassword(cipher, words, file.storedPassword);
}

bool checkTablePassword(const DataFolder& folder, KeystreamGenerator& generator, const SecretWords& words,
                        std::string_view typed) {
  // The decrypted password lives only in this WipedString and is wiped once the comparison
  // returns.
  const WipedString expected(readExpectedPassword(folder, generator, words));
  return passwordMatches(typed, expected.get());
}

}  // namespace mevro
