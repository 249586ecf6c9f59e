// Captions of the main window from the built-in English texts or the loaded language.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>

#include "gui/mainwindow/main_window.h"

namespace mevro::gui {

void MainWindow::applyTexts() {
  auto& m = menus_;
  auto& c = controls_;
  auto t = [this](int position, const char* english = nullptr) {
    return english ? text(position, english) : text(position);
  };
  m.mnu1->setTitle(t(0));
  m.nmu1New->setText(t(1));
  m.mnu1EditSec->setText(t(2));
  m.mnu1DelSec->setText(t(3));
  m.mnu1Hide->setText(t(4));
  m.mnu1Exit->setText(t(5));
  m.mnu1Exch->setTitle(t(6));
  m.mnu1SavSec->setText(t(7));
  m.mnu1LoadSec->setText(t(7));
  m.mnu1SavSubSec->setText(t(8));
  m.mnu1LoadSubSec->setText(t(8));
  m.mnu1ExportSec->setText(t(9));
  m.mnu1FindInFile->setText(t(10) + QStringLiteral(" (*.htm,*html)..."));
  m.mnu1FindInFileAll->setText(t(10) + QStringLiteral(" (*.*)..."));
  m.mnu1Favor->setText(t(11));
  m.mnu1Config->setTitle(t(12));
  m.mnu1Options->setText(t(13));
  m.mnu1SavePosition->setText(t(14));
  m.mnuToolsSecret->setText(t(15));
  c.CmdAddSubSec->setToolTip(t(16));
  c.CmdEditSubSec->setToolTip(t(17));
  c.CmdDelSubSec->setToolTip(t(18));
  c.CmdAdd->setToolTip(t(22));
  c.CmdAutoAddUrl->setToolTip(t(23));
  c.CmdCut->setToolTip(t(24));
  c.CmdCopy->setToolTip(t(25));
  c.CmdEdit->setToolTip(t(26));
  c.CmdDel->setToolTip(t(27));
  c.ChkFindUrl->setText(t(29, "Url"));
  c.ChkFindDescr->setText(t(30, "Decription"));
  c.ChkFindDate->setText(t(31));
  c.ChkFindPicture->setText(t(32));
  c.ComboVCommand->setToolTip(t(34));
  c.ChkSecretno->setText(c.ChkSecretno->isChecked() ? t(35) : t(36));
  m.mnu1Sav->setTitle(t(88));
  m.mnu1Load->setTitle(t(89));
  c.LblEnterPass->setText(t(102));
  m.mnu1HelpSpr->setText(t(103));
  c.CmdDelDublikat->setToolTip(t(108));
  m.mnuTools->setTitle(t(115));
  m.mnuToolsTask->setText(t(116));
  m.mnu1About->setText(t(117));
  m.mnu1Help->setTitle(t(118));
  m.mnu1FromMevro->setText(t(123));
  m.mnu1LeftSec->setText(t(124) + QStringLiteral(" <--"));
  m.mnu1RightSec->setText(t(124) + QStringLiteral(" -->"));
  m.mnu1mergerSec->setText(t(125) + QStringLiteral("..."));
  m.mnu1View->setTitle(t(126));
  m.mnu1ViewSection->setTitle(t(127));
  m.mnu1ViewTab->setText(t(128));
  m.mnu1ViewMaxBut->setText(t(129));
  m.mnu1ViewFlatBut->setText(t(130));
  m.mnu1ViewFindsPanel->setText(t(131));
  c.CmdShowFind->setToolTip(t(131));
  c.OptFindAll->setText(t(132));
  c.OptFindSector->setText(t(133));
  c.OptFindSubSector->setText(t(134));
  m.mnu1CreateLink->setTitle(t(141));
  m.mnu1Create_other->setText(t(142));
  m.mnu1SavePositionLV->setText(t(143));
  m.mnuLVCopyUrlClipboard->setText(t(144));

  // Pop-up menus: the URL list's entries are positions 19 to 27 in menu order.
  QAction* lv[] = {m.mnuLVOpenUrl, m.mnuLVOpenUrlNewW, m.mnuLVCommand, m.mnuLVAddUrl, m.mnuLVAutoAddUrl,
                   m.mnuLVCutUrl,  m.mnuLVCopyUrl,     m.mnuLVEditUrl, m.mnuLVDeleteUrl};
  for (int i = 0; i < 9; ++i) lv[i]->setText(t(19 + i));
  m.mnuTVNew->setText(t(16));
  m.mnuTVEdit->setText(t(17));
  m.mnuTVCutSec->setText(t(137));
  m.mnuTVCopySec->setText(t(135));
  m.mnuTVSave->setText(t(110));
  m.mnuTVLoad->setText(t(111));
  m.mnuTVDel->setText(t(18));
  m.mnuPopMenuShow->setText(isVisible() ? t(4) : t(28));
  m.mnuPopMenuAddUrl->setText(t(22));
  m.mnuPopMenuAutoAddUrl->setText(t(23));
  m.mnuPopMenuIEManager->setText(t(116));
  m.mnuPopMenuInfo->setText(t(15));
  m.mnuPopMenuAbout->setText(t(117));
  m.mnuPopMenuExit->setText(t(5));

  if (hooks_.applyTexts) hooks_.applyTexts();
  emit textsApplied();
}

}  // namespace mevro::gui
