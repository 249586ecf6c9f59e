// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/capture/page_reader.h"

#include <algorithm>
#include <deque>

#include "core/storage/codepage.h"
#include "core/storage/record.h"

namespace mevro {
namespace {

// A browser's tree holds the whole page under its documents; the search for the shown
// document never enters them, and stops after this many nodes.
constexpr std::size_t kSearchLimit = 4000;

std::string asCodePage(const std::string& utf8) {
  std::string out;
  encode(utf8, out);
  return out;
}

bool sameRole(std::string_view a, std::string_view b) { return foldCase(trimSpaces(a)) == foldCase(trimSpaces(b)); }

bool isDocumentRole(const std::string& role) { return role.rfind("document", 0) == 0; }

// The first child of `node` with the role; among several, the first on the screen.
AccessibleNode childWithRole(AccessibilityTree& tree, AccessibleNode node, std::string_view role) {
  if (!node) return 0;
  AccessibleNode first = 0;
  for (AccessibleNode child : tree.children(node)) {
    if (!sameRole(tree.roleName(child), role)) continue;
    if (tree.showing(child)) return child;
    if (!first) first = child;
  }
  return first;
}

// The child of `parent` after `previous` (the first one when previous is 0); 0 when
// previous is no child of parent or is its last one.
AccessibleNode nextChild(AccessibilityTree& tree, AccessibleNode parent, AccessibleNode previous) {
  if (!parent) return 0;
  const std::vector<AccessibleNode> children = tree.children(parent);
  if (!previous) return children.empty() ? 0 : children.front();
  const auto it = std::find(children.begin(), children.end(), previous);
  if (it == children.end() || it + 1 == children.end()) return 0;
  return *(it + 1);
}

bool hasSteps(const Lines& path) {
  return std::any_of(path.begin() + (path.empty() ? 0 : 1), path.end(),
                     [](const std::string& step) { return !isBlank(step); });
}

}  // namespace

bool isNullStep(std::string_view step) { return trimSpaces(step) == "Null"; }

bool isPrivateWindowTitle(std::string_view title) {
  return title.find("(Incognito)") != std::string_view::npos ||
         title.find("Private Browsing") != std::string_view::npos;
}

AccessibleNode findBrowserFrame(AccessibilityTree& tree, int pid, std::string_view titleCp1251) {
  if (pid <= 0) return 0;
  const std::string incognito = std::string(titleCp1251) + " (Incognito)";
  AccessibleNode marked = 0;
  for (AccessibleNode app : tree.applications()) {
    if (tree.processId(app) != pid) continue;
    for (AccessibleNode frame : tree.children(app)) {
      const std::string name = asCodePage(tree.name(frame));
      if (name == titleCp1251) return frame;
      if (!marked && name == incognito) marked = frame;
    }
  }
  return marked;
}

FramePathWalk walkFramePath(AccessibilityTree& tree, AccessibleNode window, const Lines& path) {
  FramePathWalk walk{window, 0, 0};
  AccessibleNode parent = window;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (isBlank(path[i])) continue;
    if (isNullStep(path[i])) {
      walk.current = nextChild(tree, parent, walk.previous);
      walk.previous = walk.current;
      walk.page = walk.current;
    } else {
      walk.current = childWithRole(tree, walk.current, path[i]);
      parent = walk.current;
    }
  }
  return walk;
}

AccessibleNode walkAddressPath(AccessibilityTree& tree, AccessibleNode window, const Lines& path,
                               AccessibleNode previous) {
  AccessibleNode current = window;
  AccessibleNode parent = window;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (isBlank(path[i])) continue;
    if (isNullStep(path[i])) {
      current = nextChild(tree, parent, previous);
      previous = current;
    } else {
      current = childWithRole(tree, current, path[i]);
      parent = current;
    }
  }
  return current;
}

AccessibleNode showingDocument(AccessibilityTree& tree, AccessibleNode from) {
  if (!from) return 0;
  std::deque<AccessibleNode> queue{from};
  std::size_t visited = 0;
  while (!queue.empty() && visited++ < kSearchLimit) {
    const AccessibleNode node = queue.front();
    queue.pop_front();
    if (isDocumentRole(tree.roleName(node))) {
      if (tree.showing(node) && !tree.documentAddress(node).empty()) return node;
      continue;
    }
    for (AccessibleNode child : tree.children(node)) queue.push_back(child);
  }
  return 0;
}

std::string nodeAddress(AccessibilityTree& tree, AccessibleNode node) {
  if (!node) return {};
  std::string address = tree.documentAddress(node);
  if (address.empty()) address = tree.text(node);
  return flattenLineBreaks(address);
}

PageReading readBrowserPage(AccessibilityTree& tree, int pid, std::string_view titleCp1251,
                            const BrowserDefinition& browser) {
  PageReading reading;
  if (!tree.open()) return reading;
  const AccessibleNode window = findBrowserFrame(tree, pid, titleCp1251);
  if (!window) {
    reading.status = PageReading::Status::NoFrame;
    return reading;
  }
  reading.privateWindow = isPrivateWindowTitle(asCodePage(tree.name(window)));
  const FramePathWalk frame = walkFramePath(tree, window, browser.framePath);
  if (hasSteps(browser.urlPath))
    reading.address = nodeAddress(tree, walkAddressPath(tree, window, browser.urlPath, frame.previous));
  // The document on the screen, looked for only when a path did not give what it should.
  AccessibleNode shown = 0;
  if (reading.address.empty() || !frame.current || frame.current == window) shown = showingDocument(tree, window);
  if (reading.address.empty()) reading.address = nodeAddress(tree, shown);
  // Without a "Null" step the frame path's last node is the page area.
  AccessibleNode page = frame.page;
  if (!page && hasSteps(browser.framePath)) page = frame.current;
  if (!page) page = shown;
  if (page) reading.pageRect = tree.extents(page);
  reading.frameRect = tree.extents(window);
  reading.status = reading.address.empty() ? PageReading::Status::NoAddress : PageReading::Status::Read;
  return reading;
}

}  // namespace mevro
