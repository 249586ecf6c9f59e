// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting programs and opening addresses with the desktop's handler. The desktop
// implementation is platform/desktop/desktop_launcher.h; tests use
// tests/support/recording_launcher.h.
#include <filesystem>
#include <string>
#include <vector>

#include "core/launch/arguments.h"

namespace mevro {

// A program to start: always an argument list, never a shell command line.
struct LaunchRequest {
  std::string program;               // UTF-8; a path or a name looked up in PATH
  Arguments arguments;               // UTF-8, each handed over as one argument
  std::filesystem::path workingDir;  // empty: the program's own current folder

  bool operator==(const LaunchRequest&) const = default;
};

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the program detached from this one; false when it could not be started.
  virtual bool start(const LaunchRequest& request) = 0;
  // Opens a URL (web, mailto:, file:) with the desktop's handler; false on failure.
  virtual bool openWithDesktop(const std::string& url) = 0;
  // True when a program line's first word names a program that can be run: a path to
  // an existing file, or a name found in PATH.
  virtual bool programExists(const std::string& program) = 0;
};

}  // namespace mevro
