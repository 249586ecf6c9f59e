// SPDX-License-Identifier: GPL-3.0-or-later
// The test helpers that start real components: a session bus that answers.
#include <gtest/gtest.h>

#include "support/virtual_display.h"

namespace mevro {
namespace {

using namespace std::chrono_literals;

TEST(SessionBus, StartsOnItsOwnAddressAndAnswers) {
  test::SessionBus bus;
  ASSERT_EQ(bus.address().rfind("unix:", 0), 0u) << bus.address();
  test::ChildProcess client({{"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"},
                             bus.environment(),
                             false,
                             true});
  std::string reply;
  while (const auto line = client.readLine(10s)) reply += *line;
  EXPECT_NE(reply.find("string \""), std::string::npos) << reply;
  EXPECT_TRUE(client.waitForExit(10s));
}

}  // namespace
}  // namespace mevro
