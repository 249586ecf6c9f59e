// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/secret/secret_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/safe_write.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace mevro {
namespace {
namespace fs = std::filesystem;

// Each call to table() builds a new SecretTable over the same folder, generator and default words.
// A second object therefore sees only what was saved to Nast.rin, never the in-memory state of an
// earlier one.
class SecretTableTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = temp.path(); }
  test::TempDir temp{"mevro-secret"};
  SecretTable table() { return SecretTable(DataFolder(dir), generator, SecretWords::from(Settings::defaults())); }
  // An open table with a password, the given rows, saved to Nast.rin.
  void saveTable(const std::string& password, const SecretRows& rows) {
    auto t = table();
    t.load();
    // saveTable follows the first-use order: load, answer with the default special word to get
    // AskReset, reset, set a password, then add rows. Before reset, addRow is refused.
    ASSERT_EQ(t.checkPassword("4tav8"), SecretTable::Check::AskReset);
    t.reset();
    ASSERT_TRUE(t.changePassword(password));
    for (const auto& r : rows) ASSERT_TRUE(t.addRow(r));
    ASSERT_TRUE(t.save());
  }
  fs::path dir;
  KeystreamGenerator generator;
};

TEST_F(SecretTableTest, FirstUseIsATableNotMadeYetAndOnlyTheSpecialWordGetsIn) {
  auto t = table();
  // No Nast.rin yet is no table yet, not a read error.
  EXPECT_TRUE(t.load());
  EXPECT_FALSE(t.hasPassword());
  EXPECT_EQ(t.expectedPassword(), "4tav8");
  EXPECT_EQ(t.checkPassword("secret"), SecretTable::Check::Refused);
  // While no password is set, the special word is the expected password yet still
  // takes the reset path, never the plain opening.
  EXPECT_EQ(t.checkPassword("4tav8"), SecretTable::Check::AskReset);
  EXPECT_FALSE(t.isOpen());
  EXPECT_FALSE(t.addRow({"a", "b", "c"}));
  // reset opens an empty table but writes nothing, and changePassword only sets the password in
  // memory.
  t.reset();
  EXPECT_TRUE(t.isOpen());
  EXPECT_TRUE(t.rows().empty());
  EXPECT_FALSE(fs::exists(dir / "Nast.rin"));  // nothing written before Save
  EXPECT_TRUE(t.changePassword("pw"));
  EXPECT_TRUE(t.hasPassword());

  // A Nast.rin that is there but cannot be read is reported.
  fs::create_directory(dir / "Nast.rin");
  auto unreadable = table();
  const Outcome read = unreadable.load();
  EXPECT_FALSE(read);
  EXPECT_EQ(read.message, "Error read ! \r\n" + displayPath(dir / "Nast.rin"));
  EXPECT_EQ(unreadable.expectedPassword(), "4tav8");
}

TEST_F(SecretTableTest, APasswordLineThatDecryptsToNothingOpensNothing) {
  // One character of cipher text unpacks to the empty text: a damaged password line.
  temp.write("Nast.rin", "A\r\n");
  auto t = table();
  ASSERT_TRUE(t.load());
  EXPECT_EQ(t.expectedPassword(), "");
  EXPECT_FALSE(t.matches(""));
  EXPECT_EQ(t.checkPassword(""), SecretTable::Check::Refused);
  EXPECT_FALSE(t.isOpen());
  EXPECT_FALSE(checkTablePassword(DataFolder(dir), generator, SecretWords::from(Settings::defaults()), ""));
  EXPECT_FALSE(passwordMatches("", ""));
  EXPECT_TRUE(passwordMatches("x", "x"));
}

TEST_F(SecretTableTest, CyrillicRowsRoundTripThroughNastRinInCipherForm) {
  // encodeOrDie turns the Cyrillic texts into the codepage bytes that the table stores. The middle
  // row has all three fields empty.
  const SecretRows rows = {{encodeOrDie("Почта"), encodeOrDie("пароль"), encodeOrDie("Ящик на работе")},
                           {"", "", ""},
                           {"bank", "", encodeOrDie("ёЁ")}};
  saveTable(encodeOrDie("ключ"), rows);

  EXPECT_EQ(fs::status(dir / "Nast.rin").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto lines = readLines(dir / "Nast.rin");
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 4u);
  EXPECT_EQ((*lines)[2], "\t\t");  // all-empty row: two tabs
  // Every stored character must be a tab or lie between ';' and 'z'. So no cipher text can contain
  // a tab or line break that would split a field or a line.
  for (const auto& line : *lines)
    for (const char c : line) EXPECT_TRUE(c == '\t' || (c >= ';' && c <= 'z')) << line;

  auto t = table();
  ASSERT_TRUE(t.load());
  EXPECT_EQ(t.expectedPassword(), encodeOrDie("ключ"));
  // Until the right password is given, rows() holds the stored cipher texts. The special word
  // still takes the reset path even though a password exists.
  EXPECT_NE(t.rows()[0].name, rows[0].name);  // locked: still cipher form
  EXPECT_EQ(t.checkPassword("4tav8"), SecretTable::Check::AskReset);
  EXPECT_EQ(t.checkPassword("wrong"), SecretTable::Check::Refused);
  EXPECT_EQ(t.checkPassword(encodeOrDie("ключ")), SecretTable::Check::Opened);
  EXPECT_EQ(t.rows(), rows);
}

TEST_F(SecretTableTest, NastRinHoldsTheCipherTextsOfTheOriginalRunTime) {
  // Known answers computed apart from this program: an installation's existing files
  // open only if these stay exactly as they are.
  saveTable("secret", {{"name", encodeOrDie("пароль"), "descr"}});
  // The password sits on the first line and the row's three tab-separated fields on the second,
  // each line ending in CR LF.
  EXPECT_EQ(temp.read("Nast.rin"), "uYtYzQBp\r\nbUrYck\tWNrwgrWu\tpNtuOL;\r\n");
}

// The password line is encrypted on its own. After setKey the row fields share one keystream in
// table order. Empty fields use none of it and stay empty between the tabs. Trace: {n1, "", d1}
// becomes n1 + "\t\t" + d1, and {"", p2, ""} becomes "\t" + p2 + "\t".
TEST_F(SecretTableTest, FieldsAreEncryptedAsOneStreamInTableOrderSkippingEmptyOnes) {
  saveTable("pw", {{"n1", "", "d1"}, {"", "p2", ""}});
  Cipher c(generator);
  const std::string storedPassword = encryptTablePassword(c, "Vorkelmas", "pw");
  c.setKey("Vorkelmas");
  const std::string n1 = c.encrypt("n1"), d1 = c.encrypt("d1"), p2 = c.encrypt("p2");
  EXPECT_EQ(readLines(dir / "Nast.rin"), (Lines{storedPassword, n1 + "\t\t" + d1, "\t" + p2 + "\t"}));
}

TEST_F(SecretTableTest, PasswordChangesIgnoreEmptyAndSpecialAnswersAndUnsavedOnesAreLost) {
  saveTable("old", {{"a", "b", "c"}});
  auto t = table();
  t.load();
  ASSERT_EQ(t.checkPassword("old"), SecretTable::Check::Opened);
  // An empty password and the special word are both refused as new passwords, and the expected
  // password stays "old".
  EXPECT_FALSE(t.changePassword(""));
  EXPECT_FALSE(t.changePassword("4tav8"));
  EXPECT_EQ(t.expectedPassword(), "old");
  EXPECT_TRUE(t.changePassword("new"));
  EXPECT_EQ(t.expectedPassword(), "new");
  // Leaving without Save: the file still holds the old password.
  auto again = table();
  again.load();
  EXPECT_EQ(again.expectedPassword(), "old");
  // checkTablePassword reads the file on its own, so it also accepts only the saved password.
  EXPECT_TRUE(checkTablePassword(DataFolder(dir), generator, SecretWords::from(Settings::defaults()), "old"));
}

TEST_F(SecretTableTest, RowCommandsAndDragReorderAreStoredInTheirNewOrder) {
  auto t = table();
  t.load();
  t.checkPassword("4tav8");
  t.reset();
  for (const char* n : {"a", "b", "c", "d"}) t.addRow({n, "", ""});
  auto names = [&] {
    std::string s;
    for (const auto& r : t.rows()) s += r.name;
    return s;
  };
  struct Move {
    std::size_t from, to;
    const char* after;
  };
  // moveRow takes the row out and inserts it at the target index. Trace: abcd 0→2 gives bcad, and
  // 3→1 gives bdca. Moving 1→1 changes nothing, and a target past the end (0→9) leaves the order
  // unchanged.
  for (const Move& m : {Move{0, 2, "bcad"}, Move{3, 1, "bdca"}, Move{1, 1, "bdca"}, Move{0, 9, "bdca"}}) {
    t.moveRow(m.from, m.to);
    EXPECT_EQ(names(), m.after) << m.from << "->" << m.to;
  }
  EXPECT_TRUE(t.editRow(1, {"D", "x", "y"}));
  // After editRow(1), the rows are b, D, c, a. Deleting index 0 leaves D, c, a, and an
  // out-of-range index returns false.
  EXPECT_TRUE(t.deleteRow(0));
  EXPECT_FALSE(t.deleteRow(7));
  EXPECT_EQ(names(), "Dca");
  ASSERT_TRUE(t.changePassword("pw"));
  // A successful save closes the table, so a reread needs the password again.
  ASSERT_TRUE(t.save());
  EXPECT_FALSE(t.isOpen());

  auto back = table();
  back.load();
  ASSERT_EQ(back.checkPassword("pw"), SecretTable::Check::Opened);
  EXPECT_EQ(back.rows(), (SecretRows{{"D", "x", "y"}, {"c", "", ""}, {"a", "", ""}}));
}

TEST_F(SecretTableTest, AFailedSaveKeepsTheTableOpenWithItsPlainRows) {
  saveTable("pw", {{"old", "", ""}});
  const auto before = readLines(dir / "Nast.rin");
  auto t = table();
  t.load();
  ASSERT_EQ(t.checkPassword("pw"), SecretTable::Check::Opened);
  // The 200-character name makes the file larger than the 64-byte limit set below.
  const SecretRow added{std::string(200, 'k'), "me", ""};
  ASSERT_TRUE(t.addRow(added));
  Outcome saved;
  {
    test::FileSizeLimit full(64);  // the disk fills up in the middle of the write
    saved = t.save();
  }
  EXPECT_EQ(saved.message, "Error Write ! \r\n" + displayPath(dir / "Nast.rin"));
  // The table stays open with its plain rows, and the added row is kept, so nothing typed is lost.
  EXPECT_TRUE(t.isOpen());
  EXPECT_EQ(t.rows(), (SecretRows{{"old", "", ""}, added}));
  EXPECT_EQ(readLines(dir / "Nast.rin"), before) << "the last saved table is kept";

  // With room again the same rows are saved and open with the same password.
  ASSERT_TRUE(t.save());
  auto reread = table();
  reread.load();
  ASSERT_EQ(reread.checkPassword("pw"), SecretTable::Check::Opened);
  EXPECT_EQ(reread.rows(), (SecretRows{{"old", "", ""}, added}));
}

TEST_F(SecretTableTest, ADamagedRowLineStopsLoadingWithTheRowsBeforeIt) {
  // The first line is empty. "only\tone" has two fields instead of three, and the "x\ty\tz" row
  // after it is never loaded.
  ASSERT_TRUE(writeLinesAtomic(dir / "Nast.rin", {"", "a\tb\tc", "", "only\tone", "x\ty\tz"}));
  auto t = table();
  const Outcome read = t.load();
  EXPECT_FALSE(read);
  // rows() shows stored texts here because the table was never opened, and loading stops with the
  // rows read before the damaged line.
  EXPECT_EQ(t.rows(), (SecretRows{{"a", "b", "c"}}));
  // An empty password line leaves no password, so the special word is expected. The one-character
  // line in the earlier test differs: it sets an empty expected password.
  EXPECT_EQ(t.expectedPassword(), "4tav8");
}

TEST_F(SecretTableTest, ReportAndTextImportArePlainAndTheImportAppends) {
  // Text lines split at the first two tabs, so any later tab stays in the description. A
  // whitespace-only line is skipped, and "bad line" has no tab.
  ASSERT_TRUE(writeLinesAtomic(dir / "in.txt", {"n1\tp1\td1\twith tab", "   ", "n2\t\t", "bad line"}));
  auto t = table();
  t.load();
  t.checkPassword("4tav8");
  t.reset();
  t.addRow({"first", "", ""});
  const Outcome imported = t.loadFromText(dir / "in.txt");
  // The import appends after the existing row and keeps the rows read before the bad line. Its
  // message has no space before "!", unlike load's "Error read ! ".
  EXPECT_EQ(imported.message, "Error read! \r\n" + displayPath(dir / "in.txt"));
  EXPECT_EQ(t.rows(), (SecretRows{{"first", "", ""}, {"n1", "p1", "d1\twith tab"}, {"n2", "", ""}}));
  EXPECT_FALSE(t.loadFromText(dir / "missing.txt"));

  // The report writes the plain rows to secret.txt with tab-separated fields and owner-only
  // permissions.
  ASSERT_TRUE(t.writeReport());
  EXPECT_EQ(readLines(dir / "secret.txt"), (Lines{"first\t\t", "n1\tp1\td1\twith tab", "n2\t\t"}));
  EXPECT_EQ(fs::status(dir / "secret.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SecretTableTest, TheWordsComeFromTheSettings) {
  Settings s = Settings::defaults();
  // Settings replace both words: "reset!" becomes the special word, and the default "4tav8" is
  // then refused like any wrong password.
  s.set(kOptSpecialWord, "reset!");
  s.set(kOptKeyWord, "OtherKey");
  SecretTable t(DataFolder(dir), generator, SecretWords::from(s));
  t.load();
  EXPECT_EQ(t.expectedPassword(), "reset!");
  EXPECT_EQ(t.checkPassword("4tav8"), SecretTable::Check::Refused);
  EXPECT_EQ(t.checkPassword("reset!"), SecretTable::Check::AskReset);
}

}  // namespace
}  // namespace mevro
