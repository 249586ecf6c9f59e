// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/unix_signals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace mevro::platform {
namespace {
// Shared by every UnixSignals, since the handler can reach it only through a global. The handler
// writes to end 0 and the notifier reads end 1.
int g_pipe[2] = {-1, -1};

void onSignal(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  // write() may be called from a signal handler, so the handler only passes the number, one byte,
  // to the event loop. A failed write loses that signal.
  [[maybe_unused]] const auto n = ::write(g_pipe[0], &byte, 1);
}
}  // namespace

UnixSignals::UnixSignals(QObject* parent) : QObject(parent) {
  // A later instance reuses the existing pair instead of making a new one.
  if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    if (::read(g_pipe[1], &byte, 1) == 1) emit terminationRequested(byte);
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  // System calls interrupted by these signals resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

UnixSignals::~UnixSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  // Puts back the default action, so a later signal ends the process directly.
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

}  // namespace mevro::platform
