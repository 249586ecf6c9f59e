// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An in-memory accessibility tree for tests: applications with their frames and the
// nodes below them, built by the test; `answers` false plays a desktop without the bus.
#include <string>
#include <vector>

#include "core/capture/accessibility.h"

namespace mevro::test {

class FakeAccessibilityTree final : public AccessibilityTree {
 public:
  struct Node {
    AccessibleNode parent = 0;
    std::string role;
    std::string name;
    int pid = 0;
    bool showing = true;
    bool active = false;  // a frame: its window has the keyboard
    std::string address;  // a document's address
    std::string text;     // an entry's text
    std::optional<ScreenRect> rect;
    std::vector<AccessibleNode> children;
  };

  // A new application of process `pid`.
  AccessibleNode application(int pid, std::string name = "app") {
    const AccessibleNode n = add(0, "application", std::move(name));
    nodes_[n - 1].pid = pid;
    applications_.push_back(n);
    return n;
  }
  // A new last child of `parent`.
  AccessibleNode add(AccessibleNode parent, std::string role, std::string name = {}) {
    Node node;
    node.parent = parent;
    node.role = std::move(role);
    node.name = std::move(name);
    nodes_.push_back(std::move(node));
    const auto id = static_cast<AccessibleNode>(nodes_.size());
    if (parent) nodes_[parent - 1].children.push_back(id);
    return id;
  }
  Node& node(AccessibleNode n) { return nodes_[n - 1]; }

  bool answers = true;
  int opened = 0;  // how often open() was called

  bool open() override {
    ++opened;
    return answers;
  }
  void reset() override {}
  std::vector<AccessibleNode> applications() override {
    return answers ? applications_ : std::vector<AccessibleNode>{};
  }
  int processId(AccessibleNode n) override { return valid(n) ? node(n).pid : 0; }
  std::vector<AccessibleNode> children(AccessibleNode n) override {
    return valid(n) ? node(n).children : std::vector<AccessibleNode>{};
  }
  std::string roleName(AccessibleNode n) override { return valid(n) ? node(n).role : std::string(); }
  std::string name(AccessibleNode n) override { return valid(n) ? node(n).name : std::string(); }
  bool showing(AccessibleNode n) override { return valid(n) && node(n).showing; }
  bool active(AccessibleNode n) override { return valid(n) && node(n).active; }
  std::string documentAddress(AccessibleNode n) override { return valid(n) ? node(n).address : std::string(); }
  std::string text(AccessibleNode n) override { return valid(n) ? node(n).text : std::string(); }
  std::optional<ScreenRect> extents(AccessibleNode n) override { return valid(n) ? node(n).rect : std::nullopt; }

 private:
  bool valid(AccessibleNode n) const { return answers && n > 0 && n <= nodes_.size(); }

  std::vector<Node> nodes_;
  std::vector<AccessibleNode> applications_;
};

}  // namespace mevro::test
