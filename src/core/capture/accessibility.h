// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program asks of the desktop's accessibility tree: the running applications,
// their frames, documents and entries, as assistive technology sees them. A browser
// draws its address bar itself, so this tree is where its page address can be read.
// The desktop implementation (AT-SPI) lives in platform/atspi. Every operation answers
// "nothing" (0, empty, nullopt) for a node that is gone or a tree that does not answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/window_system.h"

namespace mevro {

// A node of the tree, valid until the tree is reset; 0 is no node. The same node of the
// tree always has the same number (until the reset).
using AccessibleNode = std::uint32_t;

class AccessibilityTree {
 public:
  virtual ~AccessibilityTree() = default;

  // Makes the tree answer (switches accessibility on for the session when needed).
  // False when there is no accessibility bus to ask.
  virtual bool open() = 0;
  // Forgets every node handed out so far.
  virtual void reset() = 0;

  // The applications registered with the tree.
  virtual std::vector<AccessibleNode> applications() = 0;
  // The process id of an application node; 0 when unknown.
  virtual int processId(AccessibleNode node) = 0;
  // The children of a node, in order.
  virtual std::vector<AccessibleNode> children(AccessibleNode node) = 0;
  // The role name ("frame", "tool bar", "entry", "document web", ...).
  virtual std::string roleName(AccessibleNode node) = 0;
  // The accessible name (for a frame: its window title), UTF-8.
  virtual std::string name(AccessibleNode node) = 0;
  // True when the node is on the screen (state SHOWING).
  virtual bool showing(AccessibleNode node) = 0;
  // True for the frame of the window that has the keyboard (state ACTIVE); false when
  // the tree cannot tell.
  virtual bool active(AccessibleNode node) {
    (void)node;
    return false;
  }
  // For a document: the address of the page it holds (full, with its scheme); else empty.
  virtual std::string documentAddress(AccessibleNode node) = 0;
  // For a text node (an entry): its whole text, UTF-8; else empty.
  virtual std::string text(AccessibleNode node) = 0;
  // Where the node is on the screen; nullopt when unknown.
  virtual std::optional<ScreenRect> extents(AccessibleNode node) = 0;
};

// A tree that is not there: answers nothing to everything.
class NoAccessibilityTree final : public AccessibilityTree {
 public:
  bool open() override { return false; }
  void reset() override {}
  std::vector<AccessibleNode> applications() override { return {}; }
  int processId(AccessibleNode) override { return 0; }
  std::vector<AccessibleNode> children(AccessibleNode) override { return {}; }
  std::string roleName(AccessibleNode) override { return {}; }
  std::string name(AccessibleNode) override { return {}; }
  bool showing(AccessibleNode) override { return false; }
  std::string documentAddress(AccessibleNode) override { return {}; }
  std::string text(AccessibleNode) override { return {}; }
  std::optional<ScreenRect> extents(AccessibleNode) override { return std::nullopt; }
};

}  // namespace mevro
