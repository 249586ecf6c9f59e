// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's accessibility tree over AT-SPI (libatspi). Every call goes over D-Bus
// to the accessibility bus and is bounded by a timeout; the first call that times out
// ends the scan (every later question answers nothing until the next open()), so a
// browser that hangs holds the window for about a second at most. libatspi lives in
// GLib's default main context, which Qt's event loop runs: use the tree on the window's
// thread only (another thread would race that loop for the replies).
#include <unordered_map>
#include <vector>

#include "core/capture/accessibility.h"

namespace mevro::atspi {

class AtspiTree final : public AccessibilityTree {
 public:
  AtspiTree();
  ~AtspiTree() override;
  AtspiTree(const AtspiTree&) = delete;
  AtspiTree& operator=(const AtspiTree&) = delete;

  // Switches accessibility on for the session (org.a11y.Status.IsEnabled on the session
  // bus) and connects to the accessibility bus the first time. False without a session
  // bus or accessibility bus.
  bool open() override;
  void reset() override;

  std::vector<AccessibleNode> applications() override;
  int processId(AccessibleNode node) override;
  std::vector<AccessibleNode> children(AccessibleNode node) override;
  std::string roleName(AccessibleNode node) override;
  std::string name(AccessibleNode node) override;
  bool showing(AccessibleNode node) override;
  bool active(AccessibleNode node) override;
  std::string documentAddress(AccessibleNode node) override;
  std::string text(AccessibleNode node) override;
  std::optional<ScreenRect> extents(AccessibleNode node) override;

 private:
  // The AtspiAccessible of a node (null for none); kept as void* so that this header
  // needs no GLib.
  void* at(AccessibleNode node) const;
  // Keeps a reference handed over by libatspi and numbers it; 0 for null.
  AccessibleNode keep(void* accessible);

  std::vector<void*> nodes_;
  std::unordered_map<void*, AccessibleNode> numbers_;
  bool connected_ = false;
  bool timedOut_ = false;
};

// Switches accessibility on for the session bus of DBUS_SESSION_BUS_ADDRESS; false when
// the bus or its accessibility service does not answer.
bool enableSessionAccessibility();

}  // namespace mevro::atspi
