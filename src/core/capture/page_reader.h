// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the page open in a browser window from the accessibility tree: the browser's
// frame for the window, the two paths of its definition walked over the tree (a class
// name of a path is a role name, "Null" the next sibling), the page area and the address.
#include <optional>
#include <string>
#include <string_view>

#include "core/capture/accessibility.h"
#include "core/storage/browser_definition.h"
#include "core/storage/line_file.h"

namespace mevro {

// True for the title of a private window: Chromium's incognito windows end in
// "(Incognito)", Firefox's private ones carry "Private Browsing".
bool isPrivateWindowTitle(std::string_view title);

// The frame of a browser window: among the applications of process `pid`, the child
// frame whose name reads as `titleCp1251` (the window title in the code page; characters
// it cannot hold compared as '?'), or as it followed by " (Incognito)": Chromium names
// an incognito window so in the tree but not in its window title. 0 when there is none.
AccessibleNode findBrowserFrame(AccessibilityTree& tree, int pid, std::string_view titleCp1251);

// Where the frame path leaves the walk: the last node reached, the node of the last
// "Null" step (the page area P) and the `previous` node the address path goes on from.
struct FramePathWalk {
  AccessibleNode current = 0;
  AccessibleNode page = 0;
  AccessibleNode previous = 0;
};

// The frame path from `window` (entry 0, the marker, is skipped). A role step makes the
// first child of the current node with that role (the first one on the screen when
// several have it, as with one document per tab) the current node and the parent of
// the following "Null" steps; "Null" takes the parent's next child after `previous` (its
// first child when there is no previous) and marks it as the page. A "Null" before any
// role step counts from the window. A step that finds nothing leaves no node, and the
// steps after it find nothing either.
FramePathWalk walkFramePath(AccessibilityTree& tree, AccessibleNode window, const Lines& path);

// The address path from `window` in the same way, going on from the frame path's
// `previous` (a "Null" whose previous is no child of the parent finds nothing). The
// node reached, or 0.
AccessibleNode walkAddressPath(AccessibilityTree& tree, AccessibleNode window, const Lines& path,
                               AccessibleNode previous);

// The document of the page shown under `from`: the first document (breadth first, not
// searching inside documents) that is on the screen and holds a non-empty address.
AccessibleNode showingDocument(AccessibilityTree& tree, AccessibleNode from);

// The address a node holds: a document's address, else an entry's text; CR and LF become
// blanks. Empty when it holds none.
std::string nodeAddress(AccessibilityTree& tree, AccessibleNode node);

// What reading a browser window gave.
struct PageReading {
  enum class Status {
    Read,       // the address was read
    NoTree,     // the accessibility tree does not answer
    NoFrame,    // the browser has no frame for the window in the tree
    NoAddress,  // the frame is there, but the path reached no address
  };
  Status status = Status::NoTree;
  std::string address;                  // UTF-8
  std::optional<ScreenRect> pageRect;   // the page area, when the tree gives it
  std::optional<ScreenRect> frameRect;  // the browser's frame, as the tree places it
  bool privateWindow = false;           // the tree names the window a private one
};

// Reads the address and the page area of a browser window (process `pid`, title
// `titleCp1251`) with the paths of `browser`. The page area is the node of the frame
// path's last "Null" step, else the last node the frame path reaches. Paths without
// steps (the built-in definition) take the document shown in the window for both; so
// does a path that reaches nothing (or no address), so that a stale path still reads the
// page.
PageReading readBrowserPage(AccessibilityTree& tree, int pid, std::string_view titleCp1251,
                            const BrowserDefinition& browser);

// True for a step line that is "Null" (blanks around it ignored).
bool isNullStep(std::string_view step);

}  // namespace mevro
