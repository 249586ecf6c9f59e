/*
 * Checks the version text that the core library reports against the expected string.
 */
#include <gtest/gtest.h>
namespace mevro { const char* versionText(); }
TEST(Version, IsTwoFifteen) { EXPECT_STREQ(mevro::versionText(), "2.15"); }
