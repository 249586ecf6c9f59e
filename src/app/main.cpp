// SPDX-License-Identifier: GPL-3.0-or-later
// mevro: the desktop program.
#include <QApplication>
#include <QGuiApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "core/exchange/browser_bookmarks.h"
#include "core/storage/catalogue.h"
#include "core/storage/data_folder.h"
#include "core/storage/folder_lock.h"
#include "core/storage/journal.h"
#include "gui/common/app_icon.h"
#include "gui/common/mnemonics.h"
#include "gui/common/prompter.h"
#include "gui/common/qt_text.h"
#include "gui/mainwindow/help_guide.h"
#include "gui/mainwindow/main_window.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/unix_signals.h"

namespace {

constexpr const char* kUsage =
    "Usage: mevro [--data-dir DIR] [--auto-add] [Qt options]\n"
    "\n"
    "Mevro, an organiser of web and mail addresses.\n"
    "\n"
    "  --data-dir DIR  use DIR as the data folder (default: $MEVRO_DATA_DIR,\n"
    "                  else $XDG_DATA_HOME/mevro, else ~/.local/share/mevro)\n"
    "  --auto-add      open the Auto add dialog on the browser window in front\n"
    "                  (in the copy already running on the folder, if any)\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n";

// How long a second copy waits for a first one that is still starting.
constexpr int kHandOverMs = 10000;

struct Arguments {
  std::optional<std::string> dataDir;
  bool help = false;
  bool version = false;
  bool autoAdd = false;
  const char* error = nullptr;
};

Arguments parseArguments(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
      a.help = true;
    else if (std::strcmp(arg, "--version") == 0)
      a.version = true;
    else if (std::strcmp(arg, "--auto-add") == 0)
      a.autoAdd = true;
    else if (std::strcmp(arg, "--data-dir") == 0) {
      if (i + 1 >= argc)
        a.error = "--data-dir needs a folder";
      else
        a.dataDir = argv[++i];
    } else if (std::strncmp(arg, "--data-dir=", 11) == 0) {
      a.dataDir = arg + 11;
    }
  }
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) fails with EFBIG and is reported as any
  // failed write, the old file kept, instead of ending the program halfway.
  std::signal(SIGXFSZ, SIG_IGN);
  const Arguments args = parseArguments(argc, argv);
  if (args.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.version) {
    std::printf("mevro %s\n", MEVRO_VERSION);
    return 0;
  }
  if (args.error) {
    std::fprintf(stderr, "mevro: %s\n%s", args.error, kUsage);
    return 2;
  }

  const auto root = mevro::resolveDataFolder(args.dataDir, std::getenv("MEVRO_DATA_DIR"), std::getenv("XDG_DATA_HOME"),
                                             std::getenv("HOME"));

  QApplication app(argc, argv);
  // Termination signals are caught from here on and reach the event loop. Until the main
  // loop runs (a message box of start-up has its own loop, which quitting the application
  // does not end) a signal ends the program at once: nothing has been changed yet, so
  // nothing is written.
  mevro::platform::UnixSignals unixSignals;
  bool mainLoopRuns = false;
  QObject::connect(&unixSignals, &mevro::platform::UnixSignals::terminationRequested, &app,
                   [&mainLoopRuns](int number) {
                     if (mainLoopRuns) return;
                     std::signal(number, SIG_DFL);
                     std::raise(number);
                   });
  QApplication::setApplicationName(QStringLiteral("Mevro"));
  QApplication::setApplicationVersion(QStringLiteral(MEVRO_VERSION));
  // The desktop matches the window to its desktop entry by this name (the window class
  // "Mevro" comes from the application name and stands in the entry as StartupWMClass).
  QGuiApplication::setDesktopFileName(mevro::gui::appId());
  QApplication::setQuitOnLastWindowClosed(false);
  // Every menu, button and labelled field gets its Alt+letter, in whatever language.
  mevro::gui::manageMnemonics();

  // A second copy on the same data folder hands over to the first and writes nothing.
  mevro::platform::SingleInstance instance(
      mevro::platform::SingleInstance::serverName(QString::fromStdString(root.string())));
  using Request = mevro::platform::SingleInstance::Request;
  const Request request = args.autoAdd ? Request::AutoAdd : Request::Show;
  if (instance.askRunningCopy(request)) return 0;

  mevro::gui::Prompter prompter;
  const mevro::DataFolder folder(root);
  mevro::createPrivateFolder(root);

  // The window holds the data folder's lock for its whole run, so that mevro-cli never
  // writes beside it. A command-line writer at work is waited for briefly.
  auto lock = mevro::FolderLock::acquire(root, mevro::kLockHolderWindow, std::chrono::seconds(3));
  // Messages before the catalogue opens speak the chosen language: reading the settings
  // and the language file changes nothing, and a change still to be finished leaves every
  // file whole (the old or the new one).
  const mevro::LanguageTable language = mevro::settingsLanguage(folder);
  // A window that holds the folder but did not answer may still be starting: it listens
  // right after taking the folder and answers once its window is up. It is waited for
  // while it holds the folder, a few seconds at most; if it ends instead, this copy starts.
  auto windowStarting = [&lock] {
    return lock.state() == mevro::FolderLock::State::Busy &&
           (lock.holder() == mevro::kLockHolderWindow || lock.holder().empty());
  };
  auto stillStarting = [&] {
    lock = mevro::FolderLock::tryAcquire(root, mevro::kLockHolderWindow);
    return windowStarting();
  };
  if (windowStarting() && instance.handOver(request, stillStarting, kHandOverMs)) return 0;
  if (lock.state() == mevro::FolderLock::State::Busy) {
    prompter.message(nullptr, mevro::gui::fromUtf8(mevro::busyMessage(language, lock.holder(), root)));
    return 1;
  }
  // Later copies are heard from now on; what they ask waits until the window is up.
  instance.holdRequests();
  instance.listen();
  // Failed: the folder takes no lock file (another user's folder, a read-only mount). The
  // catalogue is still shown: the window finds that it cannot write there and opens it
  // read-only, writing nothing at all.
  if (lock.held()) {
    // Before anything is read: a change cut short by a crash is finished, and stale
    // temporaries go. A folder that cannot be put right is not opened: whatever the
    // window wrote there could be undone by the change still to be finished.
    const mevro::Recovery recovered = mevro::recoverDataFolder(folder, language);
    if (!recovered.ok) {
      prompter.message(nullptr, mevro::gui::fromUtf8(recovered.message));
      return 1;
    }
  }

  // Private copies of browser bookmarks that a killed import left in the temporary folder.
  (void)mevro::removeStaleBrowserCopies();

  const bool firstRun = mevro::isNewDataFolder(root);
  if (firstRun) {
    const auto created = mevro::createFirstRunCatalogue(folder);
    if (!created.ok) {
      prompter.message(nullptr, mevro::gui::fromUtf8(created.message));
      return 1;
    }
    // The user guide comes with a new catalogue; Help writes it later if this fails.
    mevro::gui::writeGuide(mevro::gui::guideInFolder(root));
  }

  mevro::Catalogue catalogue{mevro::DataFolder(root)};
  mevro::gui::MainWindow window(catalogue, prompter);
  window.setFirstRun(firstRun);
  window.setRemembersPlace(true);
  // Another language chosen while the window is open: its new captions get theirs.
  QObject::connect(&window, &mevro::gui::MainWindow::textsApplied, &window, [&window] {
    if (window.isVisible()) mevro::gui::assignMnemonics(&window);
  });
  QObject::connect(&instance, &mevro::platform::SingleInstance::showRequested, &window,
                   &mevro::gui::MainWindow::showAndRaise);
  QObject::connect(&instance, &mevro::platform::SingleInstance::autoAddRequested, &window,
                   &mevro::gui::MainWindow::autoAdd);

  // SIGTERM, SIGINT, the desktop's logout and any other end run the same shutdown as Exit.
  mevro::gui::connectShutdownTriggers(window, unixSignals);

  window.startUp();
  if (window.isShutDown()) return 0;  // ended while start-up showed a message
  if (args.autoAdd)
    window.autoAdd();  // the dialog hides the window while it is open
  else
    window.show();
  instance.releaseRequests();
  mainLoopRuns = true;
  return app.exec();
}
