// SPDX-License-Identifier: GPL-3.0-or-later
// The scans over a Section file's raw text (find, the Subsection list, the rows of a
// Subsection) give exactly what the same work gives over the loaded lines.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/editing/catalogue_view.h"
#include "core/exchange/find.h"
#include "core/storage/codepage.h"
#include "core/storage/line_file.h"
#include "core/storage/line_list.h"

namespace mevro {
namespace {

// Pieces of random lines: Latin and Cyrillic in both cases, Ё/ё, stars, '#', spaces.
const std::vector<std::string> kPieces = {
    encodeOrDie("Музыка"),
    encodeOrDie("музыка"),
    encodeOrDie("МУЗЫКА"),
    encodeOrDie("Ёлка"),
    encodeOrDie("ёлка"),
    encodeOrDie("ЕЛКА"),
    "Linux",
    "linux",
    "LINUX",
    "http://ex.org/",
    "*",
    "#",
    " ",
    "03-27-2004 18:05:09",
    "a",
    encodeOrDie("ж"),
};

// Joins 0 to 7 random pieces. Then one draw in ten makes a header, one a space-led line, one the
// bare text, and seven a four-field record repeating the same text.
std::string randomLine(std::mt19937& rng) {
  std::string line;
  const auto pieces = std::uniform_int_distribution<int>(0, 7)(rng);
  for (int k = 0; k < pieces; ++k)
    line += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];
  switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
    case 0: return "#" + line;                                    // a header, maybe with '#' inside
    case 1: return "  " + line;                                   // blank, or a record led by spaces
    case 2: return line;                                          // anything, few stars or none
    default: return line + "*" + line + "*" + line + "*" + line;  // a record
  }
}

// Endings mix CR LF (three picks in seven), bare LF, bare CR, a blank line and a line of spaces.
// The last line gets an ending only half the time, so texts with and without a final ending are
// both tried.
std::string randomText(std::mt19937& rng, int lines) {
  static const char* const kEndings[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\r\n\r\n", "\r\n   \r\n"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += randomLine(rng);
    if (i + 1 < lines || rng() % 2) text += kEndings[std::uniform_int_distribution<std::size_t>(0, 6)(rng)];
  }
  return text;
}

// Copies the text into a TextBuffer so LineList::fromFileText works on bytes laid out as a file
// read would give them.
TextBuffer bufferOf(std::string_view text) {
  TextBuffer buffer(text.size());
  std::copy(text.begin(), text.end(), buffer.block());
  return buffer;
}

// The reference load splits the text into lines and drops blank ones; every raw-text scan must
// agree with it.
Lines loaded(const std::string& text) {
  Lines kept;
  for (auto& line : splitLines(text))
    if (!isBlank(line)) kept.push_back(line);
  return kept;
}

TEST(CatalogueScan, FindOverTheFileTextGivesTheMatchesOfTheLoadedLines) {
  std::mt19937 rng(13);
  const std::vector<std::string> texts = {
      "linux", encodeOrDie("мУзЫкА"), encodeOrDie("ёлка"), encodeOrDie("Ёлка"), "*", "#", "a*", " l", encodeOrDie("ж"),
      "x\ny"};
  const FindFields fieldSets[] = {
      FindFields::all(), {true, false, false, false}, {false, false, true, true}, {false, true, false, true}};
  // 60 rounds, with texts of 1, 4, 7 and more lines. Each search runs over the whole Section and
  // over each Subsection name found.
  for (int round = 0; round < 60; ++round) {
    const std::string text = randomText(rng, 1 + round * 3);
    const Lines lines = loaded(text);
    std::vector<std::optional<std::string>> scopes = {std::nullopt};
    for (const auto& name : subsectionNames(lines)) scopes.emplace_back(name);
    for (const auto& needle : texts)
      for (const auto& fields : fieldSets)
        for (const auto& scope : scopes) {
          const FindQuery query(needle, fields);
          const auto expected = findAll(lines, query, scope);
          const auto got = findInText(text, query, scope);
          // The LineList built straight from the file bytes must find the same lines as the
          // reference.
          const auto fromLoaded = findAll(LineList::fromFileText(bufferOf(text)), query, scope);
          ASSERT_EQ(fromLoaded.size(), expected.size());
          for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(fromLoaded[i].line, expected[i].line);
          ASSERT_EQ(got.size(), expected.size()) << "round " << round << " text " << needle;
          for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, expected[i].line);
            EXPECT_EQ(got[i].subsection, expected[i].subsection);
            EXPECT_EQ(got[i].subsectionName, expected[i].subsectionName);
            EXPECT_EQ(got[i].row, expected[i].row);
            // Each match's text is exactly the loaded line it points at.
            EXPECT_EQ(got[i].text, lines[expected[i].line]);
          }
        }
  }
}

// Lines found 64 bytes at a time are those found one line at a time, whatever ending
// falls on a block's edge.
TEST(CatalogueScan, LinesFoundInBlocksAreThoseFoundOneByOne) {
  std::mt19937 rng(64);
  for (int round = 0; round < 400; ++round) {
    const std::string text = randomText(rng, 1 + round % 30);
    std::vector<std::string_view> oneByOne, inBlocks;
    // The one-at-a-time reading is the reference for the block reading below.
    forEachLineWhile(text, [&](std::string_view line) {
      oneByOne.push_back(line);
      return true;
    });
    forEachLine(text, [&](std::string_view line) { inBlocks.push_back(line); });
    ASSERT_EQ(inBlocks, oneByOne) << "round " << round;
  }
}

TEST(CatalogueScan, HeadersAndRowsFromTheFileTextAreThoseOfTheLoadedLines) {
  std::mt19937 rng(1251);
  for (int round = 0; round < 80; ++round) {
    const std::string text = randomText(rng, 1 + round * 2);
    const Lines lines = loaded(text);
    std::vector<std::string> names;
    // Header names read from the raw text must equal those of the reference lines and those of a
    // LineList built from the bytes.
    forEachHeaderLine(text, [&](std::string_view line) { names.emplace_back(headerName(line)); });
    ASSERT_EQ(names, subsectionNames(lines)) << "round " << round;
    ASSERT_EQ(names, subsectionNames(LineList::fromFileText(bufferOf(text)))) << "round " << round;

    // There is one span per header, and a name may recur. Records for a name are gathered across
    // its spans. Once a span reports itself incomplete, later spans are skipped, matching the
    // complete flag of subsectionRows.
    const auto spans = headerSpans(text);
    ASSERT_EQ(spans.size(), names.size());
    for (const auto& name : names) {
      const SubsectionRows expected = subsectionRows(lines, name);
      std::vector<UrlRecord> got;
      bool complete = true;
      for (const auto& span : spans) {
        if (!complete || span.name != name) continue;
        complete = forEachRecord(span.body, [&](const RecordFields& r) {
          got.push_back(
              {std::string(r.address), std::string(r.date), std::string(r.picture), std::string(r.description)});
        });
      }
      EXPECT_EQ(complete, expected.complete) << "round " << round;
      ASSERT_EQ(got.size(), expected.rows.size()) << "round " << round;
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected.rows[i].record);
    }
  }
}

TEST(CatalogueScan, ALoadedSectionViewsItsFileAndKeepsEditedLinesOfItsOwn) {
  // Mixed endings, a line of spaces and an empty line: loading keeps the five non-blank lines,
  // leading space included.
  const std::string text = "#One\r\n  \r\na*1**x\n\n b*2**y\r#Two\r\nc*3**z";
  LineList lines = LineList::fromFileText(bufferOf(text));
  EXPECT_EQ(lines, (Lines{"#One", "a*1**x", " b*2**y", "#Two", "c*3**z"}));
  // Until the first edit the list still points at the file's bytes.
  ASSERT_NE(lines.unchangedFileText(), nullptr);
  const LineList before = lines;  // copies share the bytes and keep their own lines
  {
    // The inserted string is overwritten with '?' before the checks, so the list must hold its own
    // copy of that line.
    std::string gone = "new*4**w";
    lines.insert(1, gone);
    lines.set(0, std::string("#Renamed"));
    gone.assign(gone.size(), '?');
  }
  lines.rotate(2, 3, 4);                       // " b*2**y" before "a*1**x"
  lines.erase(4, 5);                           // "#Two"
  lines.push_back(std::string(100'000, 'l'));  // longer than a block of the arena
  // After the edits the list no longer stands for the file's bytes unchanged.
  EXPECT_EQ(lines.unchangedFileText(), nullptr);
  ASSERT_EQ(lines.size(), 6u);
  // Trace: the insert gives #One, new, a, b, #Two, c. Set renames index 0, the rotate swaps a and
  // b, and the erase drops #Two before the long line is appended.
  EXPECT_EQ(lines[0], "#Renamed");
  EXPECT_EQ(lines[1], "new*4**w");
  EXPECT_EQ(lines[2], " b*2**y");
  EXPECT_EQ(lines[3], "a*1**x");
  EXPECT_EQ(lines[4], "c*3**z");
  EXPECT_EQ(lines[5].size(), 100'000u);
  EXPECT_EQ(before, (Lines{"#One", "a*1**x", " b*2**y", "#Two", "c*3**z"}));
  // Assigning plain Lines replaces everything, and `before` still holds its five lines.
  lines = {"#Only"};
  EXPECT_EQ(lines, Lines{"#Only"});
  EXPECT_EQ(before.size(), 5u);
}

// Saving hands out runs of the file's own bytes where lines stand as read; after any
// edits the pieces must still be exactly the lines as they stand, each with CR LF.
TEST(CatalogueScan, SavedPiecesAreTheLinesAsTheyStandAfterEdits) {
  std::mt19937 rng(1252);
  for (int round = 0; round < 300; ++round) {
    LineList lines = LineList::fromFileText(bufferOf(randomText(rng, 1 + round % 40)));
    // Each round makes 0 to 4 edits. The default case appends an empty or space-only line, which
    // saving must leave out.
    const int edits = round % 5;
    for (int k = 0; k < edits; ++k) {
      const std::size_t at = lines.empty() ? 0 : rng() % lines.size();
      switch (rng() % 5) {
        case 0: lines.insert(at, randomLine(rng)); break;
        case 1:
          if (!lines.empty()) lines.set(at, randomLine(rng));
          break;
        case 2:
          if (!lines.empty()) lines.erase(at, at + 1);
          break;
        case 3:
          if (!lines.empty()) lines.rotate(0, at, lines.size());
          break;
        default: lines.push_back(rng() % 2 ? "" : "  "); break;
      }
    }
    // The reference save is each non-blank line followed by CR LF.
    std::string expected;
    for (const auto line : lines)
      if (!isBlank(line)) expected.append(line).append("\r\n");
    std::string saved;
    lines.forEachSavedPiece([&](std::string_view piece) { saved += piece; });
    ASSERT_EQ(saved, expected) << "round " << round;
  }
}

TEST(CatalogueScan, DecodingIntoABufferTurnsEveryByteIntoItsCharacter) {
  std::string all;
  // All 256 byte values decode and encode back unchanged, in a buffer with room for three bytes
  // per input byte.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8(all.size() * 3, '\0');
  utf8.resize(static_cast<std::size_t>(decodeInto(utf8.data(), all) - utf8.data()));
  std::string back;
  ASSERT_TRUE(encode(utf8, back));
  EXPECT_EQ(back, all);
  EXPECT_EQ(decode(encodeOrDie("Ёжик\tи ёж")), "Ёжик\tи ёж");
  std::string field(30, '\0');
  // Passing ' ' as the third argument makes a tab come out as a space.
  field.resize(static_cast<std::size_t>(decodeInto(field.data(), encodeOrDie("а\tб"), ' ') - field.data()));
  EXPECT_EQ(field, "а б");
}

// The block-wise decoder against one character at a time, on runs of ASCII, tabs and high
// bytes that start and end anywhere in a block, in a buffer of exactly the promised room,
// with the input anywhere and with the input ending right before a page that cannot be
// read.
TEST(CatalogueScan, DecodingInBlocksGivesWhatDecodingByteByByteGives) {
  // Two pages are mapped and the second made unreadable. Input copied to the end of the first page
  // then ends right before memory whose reading would stop the test.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* const pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  char* const pageEnd = static_cast<char*>(pages) + page;
  // The reference decodes each byte alone; the second table turns a tab into a space.
  std::vector<std::string> byteAlone(256), byteAloneTabAsBlank(256);
  for (int b = 0; b < 256; ++b) {
    byteAlone[static_cast<std::size_t>(b)] = decode(std::string(1, static_cast<char>(b)));
    byteAloneTabAsBlank[static_cast<std::size_t>(b)] = b == '\t' ? " " : byteAlone[static_cast<std::size_t>(b)];
  }
  // ASCII, a tab, codepage text, single high bytes and a 17-byte run, joined in random order so
  // runs start and end at varied offsets.
  const std::vector<std::string> runs = {"http://example.org/path/",
                                         "\t",
                                         encodeOrDie("Ёлка музыка ж"),
                                         std::string(1, '\x98'),
                                         "\x80\x81\xFF",
                                         "\x85\x96",
                                         "a",
                                         "*",
                                         std::string(17, 'x')};
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int count = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int k = 0; k < count; ++k) bytes += runs[std::uniform_int_distribution<std::size_t>(0, runs.size() - 1)(rng)];
    for (const char tabAs : {'\t', ' '}) {
      std::string expected;
      for (const char c : bytes)
        expected += (tabAs == ' ' ? byteAloneTabAsBlank : byteAlone)[static_cast<unsigned char>(c)];
      // The room the decoder is promised, then guard bytes it must not touch.
      const std::size_t promised = bytes.size() * 3 + kDecodeSlack;
      ASSERT_LE(bytes.size(), page);
      std::copy(bytes.begin(), bytes.end(), pageEnd - bytes.size());
      const std::string_view atPageEnd(pageEnd - bytes.size(), bytes.size());
      for (const std::string_view input : {std::string_view(bytes), atPageEnd})
        for (const auto decoder : {&decodeInto, &decodeIntoPortable}) {
          std::string room(promised + 8, '\x5A');
          char* const end = decoder(room.data(), input, tabAs);
          ASSERT_EQ(std::string(room.data(), end), expected) << "round " << round;
          // Writing within the promised room is allowed, but the guard bytes after it must stay
          // untouched.
          ASSERT_EQ(room.substr(promised), std::string(8, '\x5A')) << "round " << round;
        }
    }
  }
  ::munmap(pages, 2 * page);
}

}  // namespace
}  // namespace mevro
