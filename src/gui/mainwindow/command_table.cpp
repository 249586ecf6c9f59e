// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/command_table.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "gui/common/icons.h"
#include "gui/common/qt_text.h"

namespace mevro::gui {
namespace {

// parent is Menu::Bar for a menu-bar menu, Menu::None for a stand-alone pop-up, or else the menu
// that holds it as a submenu.
struct MenuRow {
  Menu menu;
  Menu parent;
  const char* name;
  Text title;  // unused for pop-up menus
};

// In the order the menu bar shows them; a submenu stands where its first entry would.
constexpr MenuRow kMenuRows[] = {
    {Menu::File, Menu::Bar, "mnu1", Text::FileMenu},
    {Menu::UrlList, Menu::Bar, "mnuLV1", Text::UrlMenu},
    {Menu::SubsectionList, Menu::Bar, "mnuTV", Text::Subsection},
    {Menu::Exchange, Menu::Bar, "mnu1Exch", Text::ExchangeMenu},
    {Menu::ExchangeSave, Menu::Exchange, "mnu1Sav", Text::SaveMenu},
    {Menu::ExchangeLoad, Menu::Exchange, "mnu1Load", Text::LoadMenu},
    {Menu::ExportReports, Menu::Exchange, "mnu1ExportSec", Text::ExportSection},
    {Menu::CreateLinks, Menu::Exchange, "mnu1CreateLink", Text::CreateLinksOnFiles},
    {Menu::Configuration, Menu::Bar, "mnu1Config", Text::ConfigurationMenu},
    {Menu::View, Menu::Bar, "mnu1View", Text::ViewMenu},
    {Menu::SectionButtons, Menu::View, "mnu1ViewSection", Text::SectionButtons},
    {Menu::Service, Menu::Bar, "mnuTools", Text::ServiceMenu},
    {Menu::Help, Menu::Bar, "mnu1Help", Text::HelpMenu},
    {Menu::Tray, Menu::None, "mnuPopMenu", Text::FileMenu},
};

// kLiteral: the entry shows its suffix alone (file types, entries without a language text).
// kChanges: the command changes the data folder (the catalogue, its settings, its secret
// or link files), so it rests while changes are held (CommandTable::setChangesAllowed).
enum Flag : unsigned { kNone = 0, kSeparatorBefore = 1, kCheckable = 2, kLiteral = 4, kChanges = 8 };

// One menu entry: its command, the menu it goes in, its object name, its language text, a fixed
// suffix appended to that text, and Flag bits.
struct CommandRow {
  Command command;
  Menu menu;
  const char* name;
  Text text;
  const char* suffix;
  unsigned flags;
};

// One row per command, in the order of `Command` and of the menus.
constexpr CommandRow kCommandRows[] = {
    {Command::NewSection, Menu::File, "nmu1New", Text::NewSection, "", kChanges},
    {Command::RenameSection, Menu::File, "mnu1EditSec", Text::EditSection, "", kChanges},
    {Command::DeleteSection, Menu::File, "mnu1DelSec", Text::RemoveSection, "", kChanges},
    {Command::MoveSectionLeft, Menu::File, "mnu1LeftSec", Text::MoveSection, " <--", kChanges},
    {Command::MoveSectionRight, Menu::File, "mnu1RightSec", Text::MoveSection, " -->", kChanges},
    {Command::PreviousSection, Menu::File, "mnu1PrevSec", Text::PreviousSection, "", kSeparatorBefore},
    {Command::NextSection, Menu::File, "mnu1NextSec", Text::NextSection, "", kNone},
    {Command::Hide, Menu::File, "mnu1Hide", Text::Hide, "", kSeparatorBefore},
    {Command::Exit, Menu::File, "mnu1Exit", Text::Exit, "", kNone},
    {Command::SaveSection, Menu::ExchangeSave, "mnu1SavSec", Text::SectionEntry, "", kNone},
    {Command::SaveSubsection, Menu::ExchangeSave, "mnu1SavSubSec", Text::SubsectionEntry, "", kNone},
    {Command::SaveBookmarks, Menu::ExchangeSave, "mnu1SavBookmarks", Text::BookmarkFile, "", kSeparatorBefore},
    {Command::LoadSection, Menu::ExchangeLoad, "mnu1LoadSec", Text::SectionEntry, "", kChanges},
    {Command::LoadSubsection, Menu::ExchangeLoad, "mnu1LoadSubSec", Text::SubsectionEntry, "", kChanges},
    {Command::LoadBookmarks, Menu::ExchangeLoad, "mnu1LoadBookmarks", Text::BookmarkFile, "",
     kSeparatorBefore | kChanges},
    {Command::ReportHtml, Menu::ExportReports, "mnu1SaveToHtml", Text::ExportSection, "report.htm",
     kLiteral | kChanges},
    {Command::ReportText, Menu::ExportReports, "mnu1SaveToTxt", Text::ExportSection, "report.txt", kLiteral | kChanges},
    {Command::FindUrlInHtmlFiles, Menu::Exchange, "mnu1FindInFile", Text::FindUrlInFile, " (*.htm,*html)...",
     kSeparatorBefore | kChanges},
    {Command::FindUrlInAllFiles, Menu::Exchange, "mnu1FindInFileAll", Text::FindUrlInFile, " (*.*)...", kChanges},
    {Command::LoadFromFavorites, Menu::Exchange, "mnu1Favor", Text::LoadFromFavorites, "", kChanges},
    {Command::LoadFromBrowser, Menu::Exchange, "mnu1FromBrowser", Text::LoadFromBrowser, "", kChanges},
    {Command::CreateLinksDoc, Menu::CreateLinks, "mnu1Create_doc", Text::OtherExtension, "*.doc", kLiteral | kChanges},
    {Command::CreateLinksHtm, Menu::CreateLinks, "mnu1Create_htm", Text::OtherExtension, "*.htm", kLiteral | kChanges},
    {Command::CreateLinksHtml, Menu::CreateLinks, "mnu1Create_html", Text::OtherExtension, "*.html",
     kLiteral | kChanges},
    {Command::CreateLinksMht, Menu::CreateLinks, "mnu1Create_mht", Text::OtherExtension, "*.mht", kLiteral | kChanges},
    {Command::CreateLinksXls, Menu::CreateLinks, "mnu1Create_xls", Text::OtherExtension, "*.xls", kLiteral | kChanges},
    {Command::CreateLinksOther, Menu::CreateLinks, "mnu1Create_other", Text::OtherExtension, "", kChanges},
    {Command::LoadFromMevro, Menu::Exchange, "mnu1FromMevro", Text::LoadFromMevro, "", kSeparatorBefore | kChanges},
    {Command::MergeSections, Menu::Exchange, "mnu1mergerSec", Text::MergeSections, "...", kChanges},
    {Command::Options, Menu::Configuration, "mnu1Options", Text::Options, "", kChanges},
    {Command::DefaultSize, Menu::Configuration, "mnu1SavePosition", Text::DefaultSize, "", kChanges},
    {Command::SaveListPosition, Menu::Configuration, "mnu1SavePositionLV", Text::SavePosition, "", kChanges},
    {Command::TabButtons, Menu::SectionButtons, "mnu1ViewTab", Text::TabButtons, "", kCheckable},
    {Command::MaxButtons, Menu::SectionButtons, "mnu1ViewMaxBut", Text::MaxButtons, "", kCheckable},
    {Command::FlatButtons, Menu::SectionButtons, "mnu1ViewFlatBut", Text::FlatButtons, "", kCheckable},
    {Command::FindPanel, Menu::View, "mnu1ViewFindsPanel", Text::FindPanel, "", kCheckable},
    {Command::FindNext, Menu::View, "mnu1ViewFindNext", Text::Find, "", kNone},
    {Command::OnlyBadLinks, Menu::View, "mnu1ViewOnlyBadLinks", Text::OnlyBadLinks, "", kCheckable | kSeparatorBefore},
    {Command::SecretTable, Menu::Service, "mnuToolsSecret", Text::SecretSection, "", kChanges},
    {Command::BrowserManager, Menu::Service, "mnuToolsTask", Text::BrowserManager, "", kNone},
    {Command::CheckLinksSubsection, Menu::Service, "mnuToolsCheckLinksSubSec", Text::CheckLinksSubsection, "",
     kSeparatorBefore | kChanges},
    {Command::CheckLinksSection, Menu::Service, "mnuToolsCheckLinksSec", Text::CheckLinksSection, "", kChanges},
    {Command::CheckLinksAll, Menu::Service, "mnuToolsCheckLinksAll", Text::CheckLinksAll, "", kChanges},
    {Command::HelpContents, Menu::Help, "mnu1HelpSpr", Text::HelpContents, "", kNone},
    {Command::About, Menu::Help, "mnu1About", Text::About, "", kNone},
    {Command::OpenUrl, Menu::UrlList, "mnuLVOpenUrl", Text::OpenUrl, "", kCheckable},
    {Command::OpenUrlNewWindow, Menu::UrlList, "mnuLVOpenUrlNewW", Text::OpenUrlNewWindow, "", kCheckable},
    {Command::ExecuteCommand, Menu::UrlList, "mnuLVCommand", Text::ExecuteCommand, "", kCheckable},
    {Command::AddUrl, Menu::UrlList, "mnuLVAddUrl", Text::AddUrl, "", kSeparatorBefore | kChanges},
    {Command::AutoAddUrl, Menu::UrlList, "mnuLVAutoAddUrl", Text::AutoAddUrl, "", kChanges},
    {Command::CutUrl, Menu::UrlList, "mnuLVCutUrl", Text::CutUrl, "", kSeparatorBefore | kChanges},
    {Command::CopyUrl, Menu::UrlList, "mnuLVCopyUrl", Text::CopyUrl, "", kChanges},
    {Command::CopyUrlToClipboard, Menu::UrlList, "mnuLVCopyUrlClipboard", Text::CopyUrlToClipboard, "", kNone},
    {Command::PasteUrl, Menu::UrlList, "mnuLVPasteUrl", Text::PasteUrl, "", kChanges},
    {Command::EditUrl, Menu::UrlList, "mnuLVEditUrl", Text::EditUrl, "", kSeparatorBefore | kChanges},
    {Command::DeleteUrl, Menu::UrlList, "mnuLVDeleteUrl", Text::DeleteUrl, "", kChanges},
    {Command::CheckLinksSelected, Menu::UrlList, "mnuLVCheckLinks", Text::CheckLinks, "", kSeparatorBefore | kChanges},
    {Command::OpenArchivedCopy, Menu::UrlList, "mnuLVOpenArchived", Text::OpenArchivedCopy, "", kNone},
    {Command::ReplaceWithFinalAddress, Menu::UrlList, "mnuLVReplaceFinal", Text::ReplaceWithFinalAddress, "", kChanges},
    {Command::ReplaceWithArchivedAddress, Menu::UrlList, "mnuLVReplaceArchived", Text::ReplaceWithArchivedAddress, "",
     kChanges},
    {Command::NewSubsection, Menu::SubsectionList, "mnuTVNew", Text::NewSubsection, "", kChanges},
    {Command::RenameSubsection, Menu::SubsectionList, "mnuTVEdit", Text::EditSubsection, "", kChanges},
    {Command::CutSubsection, Menu::SubsectionList, "mnuTVCutSec", Text::CutSubsection, "", kSeparatorBefore | kChanges},
    {Command::CopySubsection, Menu::SubsectionList, "mnuTVCopySec", Text::CopySubsection, "", kChanges},
    {Command::SaveSubsectionFromList, Menu::SubsectionList, "mnuTVSave", Text::SaveSubsection, "", kSeparatorBefore},
    {Command::LoadSubsectionIntoList, Menu::SubsectionList, "mnuTVLoad", Text::LoadSubsection, "", kNone},
    {Command::DeleteSubsection, Menu::SubsectionList, "mnuTVDel", Text::DeleteSubsection, "",
     kSeparatorBefore | kChanges},
    {Command::TrayShow, Menu::Tray, "mnuPopMenuShow", Text::Show, "", kCheckable},
    {Command::TrayAddUrl, Menu::Tray, "mnuPopMenuAddUrl", Text::AddUrl, "", kCheckable},
    {Command::TrayAutoAddUrl, Menu::Tray, "mnuPopMenuAutoAddUrl", Text::AutoAddUrl, "", kCheckable},
    {Command::TrayBrowserManager, Menu::Tray, "mnuPopMenuIEManager", Text::BrowserManager, "", kSeparatorBefore},
    {Command::TraySecretTable, Menu::Tray, "mnuPopMenuInfo", Text::SecretSection, "", kNone},
    {Command::TrayAbout, Menu::Tray, "mnuPopMenuAbout", Text::About, "", kNone},
    {Command::TrayExit, Menu::Tray, "mnuPopMenuExit", Text::Exit, "", kSeparatorBefore},
};
// Every Command has exactly one row. Together with the order check in the constructor, this lets
// entries_ be indexed by the command itself.
static_assert(std::size(kCommandRows) == static_cast<std::size_t>(Command::Count));

// The keys and icons of the commands, in one place so that no key is given twice (a test
// checks it over the whole table). `keys`: the shortcuts, "; " between them; `hint`: a
// key that another part of the window handles where it means this command (F2 in the
// Subsection list renames the Subsection), shown beside the entry; `icon`: a name of the
// desktop's icon theme (a freedesktop icon name), with the bundled set behind it.
struct KeyRow {
  Command command;
  const char* keys;
  const char* hint;
  const char* icon;
};
// Commands without a row here, such as MoveSectionLeft, get no icon, shortcut or hint.
constexpr KeyRow kKeyRows[] = {
    {Command::NewSection, "", "", "tab-new"},
    {Command::RenameSection, "", "", "document-properties"},
    {Command::DeleteSection, "", "", "edit-delete"},
    {Command::PreviousSection, "Ctrl+PgUp", "", "go-previous"},
    {Command::NextSection, "Ctrl+PgDown", "", "go-next"},
    {Command::Exit, "Ctrl+Q", "", "application-exit"},
    {Command::SaveSection, "", "", "document-save"},
    {Command::SaveSubsection, "", "", "document-save"},
    {Command::LoadSection, "", "", "document-open"},
    {Command::LoadSubsection, "", "", "document-open"},
    {Command::FindUrlInHtmlFiles, "", "", "edit-find"},
    {Command::FindUrlInAllFiles, "", "", "edit-find"},
    {Command::Options, "", "", "preferences-system"},
    {Command::FindPanel, "Ctrl+F", "", "system-search"},
    {Command::FindNext, "F3", "", "edit-find"},
    {Command::SecretTable, "", "", "dialog-password"},
    {Command::BrowserManager, "", "", "web-browser"},
    {Command::HelpContents, "F1", "", "help-contents"},
    {Command::About, "", "", "help-about"},
    {Command::OpenUrl, "", "Enter", "web-browser"},
    {Command::OpenUrlNewWindow, "", "", "window-new"},
    {Command::ExecuteCommand, "", "", "system-run"},
    {Command::AddUrl, "Ins; Ctrl+N", "", "document-new"},
    {Command::AutoAddUrl, "", "", "insert-link"},
    {Command::CutUrl, "Ctrl+X", "", "edit-cut"},
    {Command::CopyUrl, "", "", "edit-copy"},
    {Command::CopyUrlToClipboard, "Ctrl+C", "", "edit-copy"},
    {Command::PasteUrl, "Ctrl+V", "", "edit-paste"},
    {Command::EditUrl, "F2", "", "document-edit"},
    {Command::DeleteUrl, "Del", "", "edit-delete"},
    {Command::NewSubsection, "", "", "folder-new"},
    {Command::RenameSubsection, "", "F2", "document-edit"},
    {Command::CutSubsection, "", "", "edit-cut"},
    {Command::CopySubsection, "", "", "edit-copy"},
    {Command::SaveSubsectionFromList, "", "", "document-save"},
    {Command::LoadSubsectionIntoList, "", "", "document-open"},
    {Command::DeleteSubsection, "", "Del", "edit-delete"},
    {Command::TrayAddUrl, "", "", "document-new"},
    {Command::TrayAutoAddUrl, "", "", "insert-link"},
    {Command::TrayBrowserManager, "", "", "web-browser"},
    {Command::TraySecretTable, "", "", "dialog-password"},
    {Command::TrayAbout, "", "", "help-about"},
    {Command::TrayExit, "", "", "application-exit"},
};

// Linear search. The first matching row wins, and nullptr means the command has no keys or icon.
const KeyRow* keyRowOf(Command command) {
  for (const auto& k : kKeyRows)
    if (k.command == command) return &k;
  return nullptr;
}

// Entries that run another command: they are offered, and available, exactly when it is.
struct Forward {
  Command from;
  Command to;
};
// Each target here is not itself forwarded, so offered() and changes() follow at most one step.
constexpr Forward kForwards[] = {
    {Command::SaveSubsectionFromList, Command::SaveSubsection},
    {Command::LoadSubsectionIntoList, Command::LoadSubsection},
    {Command::TrayAddUrl, Command::AddUrl},
    {Command::TrayAutoAddUrl, Command::AutoAddUrl},
    {Command::TraySecretTable, Command::SecretTable},
    {Command::TrayBrowserManager, Command::BrowserManager},
    {Command::TrayAbout, Command::About},
};

// Converts the enums to array positions for menus_ and entries_.
constexpr std::size_t index(Command command) { return static_cast<std::size_t>(command); }
constexpr std::size_t index(Menu menu) { return static_cast<std::size_t>(menu); }

// Linear search of kForwards. nullptr means the command runs its own handler.
const Forward* forwardOf(Command command) {
  for (const auto& f : kForwards)
    if (f.from == command) return &f;
  return nullptr;
}

}  // namespace

// Builds every menu and entry from the tables and hides those without handlers. A submenu's parent
// must come earlier in kMenuRows, since its QMenu is read from menus_ while the submenu is
// created.
CommandTable::CommandTable(QMainWindow& window) : QObject(&window) {
  setObjectName(QStringLiteral("CommandTable"));
  for (const auto& row : kMenuRows) {
    QMenu* m = nullptr;
    // Pop-ups belong to the window but to no menu bar. Bar menus are appended in table order with
    // empty titles until applyTexts.
    if (row.parent == Menu::None)
      m = new QMenu(&window);
    else if (row.parent == Menu::Bar)
      m = window.menuBar()->addMenu(QString());
    else
      m = new QMenu(menus_[index(row.parent)]);
    m->setObjectName(QString::fromLatin1(row.name));
    // Each time a menu opens, the window refreshes the enabled states first.
    connect(m, &QMenu::aboutToShow, this, [this] {
      if (updateStates_) updateStates_();
    });
    menus_[index(row.menu)] = m;
  }
  // Submenus stand where their first entry comes in table order.
  std::array<bool, static_cast<std::size_t>(Menu::Count)> placed{};
  // Walks each entry's menu up its parent chain and inserts each submenu not yet placed into its
  // parent at this moment. For SaveSection, ExchangeSave goes into Exchange before any direct
  // Exchange entry is added, and Exchange, already on the bar, stops the walk. Later ExchangeSave
  // entries find it placed and skip the walk.
  for (std::size_t i = 0; i < std::size(kCommandRows); ++i) {
    const CommandRow& row = kCommandRows[i];
    Q_ASSERT(index(row.command) == i);
    for (Menu m = row.menu; !placed[index(m)];) {
      placed[index(m)] = true;
      Menu parent = Menu::None;
      for (const auto& menuRow : kMenuRows)
        if (menuRow.menu == m) parent = menuRow.parent;
      if (parent == Menu::None || parent == Menu::Bar) break;
      menus_[index(parent)]->addMenu(menus_[index(m)]);
      m = parent;
    }
    QMenu* menu = menus_[index(row.menu)];
    if (row.flags & kSeparatorBefore) menu->addSeparator();
    QAction* a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(row.name));
    // Flag bits are tested with &, so one row can combine several, for example kSeparatorBefore |
    // kChanges.
    a->setCheckable(row.flags & kCheckable);
    entries_[i].action = a;
    // Hint keys are never made into shortcuts. applyTexts only shows them beside the entry text.
    if (const KeyRow* keys = keyRowOf(row.command)) {
      if (*keys->icon) a->setIcon(themeIcon(keys->icon));
      if (*keys->keys) {
        // listFromString splits the "; " list, so AddUrl answers both Ins and Ctrl+N. Adding the
        // action to the window lets its keys work even when its menu is hidden or is a pop-up.
        a->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(keys->keys), QKeySequence::PortableText));
        // Help answers in every window; the other keys in the main window, whichever
        // menu their entry stands in.
        a->setShortcutContext(row.command == Command::HelpContents ? Qt::ApplicationShortcut : Qt::WindowShortcut);
        window.addAction(a);
      }
    }
    const Command command = row.command;
    // A forwarded entry triggers its target command, which runs the target's handler. Other
    // entries run their own handler, if one is set.
    connect(a, &QAction::triggered, this, [this, command] {
      if (const Forward* f = forwardOf(command)) {
        trigger(f->to);
        return;
      }
      if (const auto& handler = entries_[index(command)].handler) handler();
    });
  }
  // No handler is set yet, so at this point every entry, button and menu is hidden.
  showOffered();
}

CommandTable::~CommandTable() = default;

QAction* CommandTable::action(Command command) const { return entries_[index(command)].action; }

QMenu* CommandTable::menu(Menu menu) const { return menus_[index(menu)]; }

// A command counts as offered exactly when it has a handler, so visibility of all entries and
// menus is worked out again.
void CommandTable::setHandler(Command command, std::function<void()> handler) {
  entries_[index(command)].handler = std::move(handler);
  showOffered();
}

// Forwarded entries are offered exactly when their target is.
bool CommandTable::offered(Command command) const {
  if (const Forward* f = forwardOf(command)) return offered(f->to);
  return static_cast<bool>(entries_[index(command)].handler);
}

// The button takes the entry's icon when it has one, and clicking it goes through trigger like the
// entry. Its visibility and enabled state are set now and follow later calls to showOffered and
// applyEnabled.
void CommandTable::bindButton(Command command, QAbstractButton* button) {
  entries_[index(command)].buttons.push_back(button);
  // The button shows the entry's icon, so that both look alike.
  if (const QIcon icon = entries_[index(command)].action->icon(); !icon.isNull()) button->setIcon(icon);
  connect(button, &QAbstractButton::clicked, this, [this, command] { trigger(command); });
  button->setVisible(offered(command));
  applyEnabled(command);
}

// The entry and the buttons keep separate wanted states. Each is shown enabled only while changes
// are allowed or the command changes nothing.
void CommandTable::setEnabled(Command command, bool entryEnabled, bool buttonsEnabled) {
  Entry& e = entries_[index(command)];
  e.entryWanted = entryEnabled;
  e.buttonsWanted = buttonsEnabled;
  applyEnabled(command);
}

// Forwarded entries take their target's flag. TrayAddUrl, marked only kCheckable, still rests
// while changes are held because AddUrl has kChanges.
bool CommandTable::changes(Command command) const {
  if (const Forward* f = forwardOf(command)) return changes(f->to);
  return kCommandRows[index(command)].flags & kChanges;
}

// Reapplies every command only when the setting actually flips.
void CommandTable::setChangesAllowed(bool allowed) {
  if (changesAllowed_ == allowed) return;
  changesAllowed_ = allowed;
  for (std::size_t i = 0; i < entries_.size(); ++i) applyEnabled(static_cast<Command>(i));
}

void CommandTable::applyEnabled(Command command) {
  const Entry& e = entries_[index(command)];
  const bool allowed = changesAllowed_ || !changes(command);
  e.action->setEnabled(allowed && e.entryWanted);
  for (QAbstractButton* b : e.buttons) b->setEnabled(allowed && e.buttonsWanted);
}

void CommandTable::setChecked(Command command, bool checked) { entries_[index(command)].action->setChecked(checked); }

// States are refreshed before the action runs, so a button click sees the same enabled state a
// freshly opened menu would.
void CommandTable::trigger(Command command) {
  if (updateStates_) updateStates_();
  entries_[index(command)].action->trigger();
}

// Each entry and its buttons show exactly when the command is offered.
void CommandTable::showOffered() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const bool shown = offered(static_cast<Command>(i));
    entries_[i].action->setVisible(shown);
    for (QAbstractButton* b : entries_[i].buttons) b->setVisible(shown);
  }
  // A menu whose entries are all hidden is hidden too, from the innermost out.
  for (auto it = std::rbegin(kMenuRows); it != std::rend(kMenuRows); ++it) {
    QMenu* m = menus_[index(it->menu)];
    bool any = false;
    for (QAction* a : m->actions())
      if (a->isVisible() && !a->isSeparator()) any = true;
    m->menuAction()->setVisible(any);
  }
}

// Pop-up menus get no title. A kLiteral entry shows its suffix alone, so ReportHtml reads
// "report.htm", while MoveSectionLeft reads its text followed by " <--". A hint adds a tab and the
// key in native form, for example F2 beside RenameSubsection.
void CommandTable::applyTexts(const LanguageTable& language) {
  for (const auto& row : kMenuRows)
    if (row.parent != Menu::None) menus_[index(row.menu)]->setTitle(fromUtf8(language.text(row.title)));
  for (const auto& row : kCommandRows) {
    const QString text = row.flags & kLiteral ? QString() : fromUtf8(language.text(row.text));
    QString shown = text + QString::fromLatin1(row.suffix);
    if (const KeyRow* keys = keyRowOf(row.command); keys && *keys->hint)
      shown += QLatin1Char('\t') + QKeySequence(QString::fromLatin1(keys->hint)).toString(QKeySequence::NativeText);
    entries_[index(row.command)].action->setText(shown);
    // Tooltips carry only the language text, without suffix or hint, so kLiteral entries' buttons
    // get an empty tooltip.
    for (QAbstractButton* b : entries_[index(row.command)].buttons) b->setToolTip(text);
  }
}

}  // namespace mevro::gui
