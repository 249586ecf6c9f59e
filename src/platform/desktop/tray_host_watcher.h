// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Follows the X11 system tray (the owner of the _NET_SYSTEM_TRAY_S<screen> selection) as
// it comes and goes: a panel started after the program, a panel that ends or restarts.
// It listens on a connection of its own, so that it knows of a tray that went away as
// soon as the X server says so, whatever the toolkit has noticed yet.
#include <QObject>

#include <xcb/xcb.h>

class QSocketNotifier;

namespace mevro::platform {

class TrayHostWatcher : public QObject {
  Q_OBJECT
 public:
  // Watches the display named by DISPLAY; without one (another window system) it is
  // inactive and never reports.
  explicit TrayHostWatcher(QObject* parent = nullptr);
  ~TrayHostWatcher() override;

  // True when the X display could be watched.
  bool active() const { return c_ != nullptr; }
  // True while a system tray owns the selection.
  bool present() const { return owner_ != XCB_NONE; }

 signals:
  // The tray came or went.
  void presenceChanged(bool present);

 private:
  void onReadable();
  // Reads the selection's owner again and watches it for its end; true when it changed.
  bool refresh();

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t selection_ = XCB_NONE;
  xcb_atom_t manager_ = XCB_NONE;
  xcb_window_t owner_ = XCB_NONE;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace mevro::platform
