#pragma once
// Starting programs and opening addresses on the desktop: programs start detached with
// an argument list (never through a shell); addresses go to the desktop's handler.
#include "core/launch/browser_definition.h"
#include "core/launch/launcher.h"

namespace mevro::platform {

class DesktopLauncher : public Launcher {
 public:
  bool start(const LaunchRequest& request) override;
  bool openWithDesktop(const std::string& url) override;
  bool programExists(const std::string& program) override;
};

}  // namespace mevro::platform
