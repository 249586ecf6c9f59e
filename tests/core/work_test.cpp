// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "core/exchange/work.h"
#include "core/storage/encoded_text.h"
#include "core/storage/result.h"

using namespace mevro;

// Checks three small helpers. Work passes progress to a callback and exposes a stop token. Result
// holds either a value or a failure message. toUtf8 and toCp1251 convert typed text to and from
// the code page.
TEST(Work, ReportsProgressAndSeesAStopRequest) {
  std::stop_source stop;
  std::vector<std::size_t> seen;
  // The callback packs its arguments as done*10+total, so report(1, 2) is seen as 12.
  const Work work(stop.get_token(), [&](std::size_t done, std::size_t total) { seen.push_back(done * 10 + total); });
  work.report(1, 2);
  EXPECT_FALSE(work.stopRequested());
  stop.request_stop();
  EXPECT_TRUE(work.stopRequested());
  EXPECT_EQ(seen, std::vector<std::size_t>{12});

  const Work quiet;  // no callback, no stop: reports go nowhere
  quiet.report(1, 1);
  EXPECT_FALSE(quiet.stopRequested());
}

TEST(Result, HoldsAValueOrTheMessage) {
  Result<int> good = 7;
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 7);
  EXPECT_TRUE(good.outcome().ok);

  // failure builds a Result with no value; it tests false and its message also appears in
  // outcome().
  const auto bad = Result<int>::failure("Error read x");
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.message(), "Error read x");
  EXPECT_EQ(bad.outcome().message, "Error read x");
}

TEST(EncodedText, ConvertsBothWaysAndRefusesWhatTheCodePageCannotHold) {
  const Cp1251Text bytes{"\xcf\xf0\xe8\xe2\xe5\xf2"};  // Привет
  EXPECT_EQ(toUtf8(bytes).text, "Привет");
  const auto back = toCp1251(Utf8Text{"Привет"});
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, bytes);

  const auto refused = toCp1251(Utf8Text{"a\xe2\x82\xac\xe6\x97\xa5"});  // a€日: € is in the code page, 日 is not
  ASSERT_FALSE(refused);
  // The refusal message names the character the code page cannot hold.
  EXPECT_NE(refused.message().find("日"), std::string::npos);
}
