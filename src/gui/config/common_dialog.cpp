// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/config/common_dialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

#include <algorithm>

#include "core/config/file_filter.h"
#include "gui/config/appearance.h"

namespace mevro::gui {

// Save mode accepts any name; open mode requires an existing file.
std::optional<QString> QtCommonDialogBackend::file(QWidget* owner, const FileRequest& request) {
  QFileDialog dialog(owner, request.title, request.initialDir);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.nameFilters.isEmpty()) {
    dialog.setNameFilters(request.nameFilters);
    // An index outside the filter list leaves the dialog's first filter selected.
    if (request.filterIndex >= 0 && request.filterIndex < request.nameFilters.size())
      dialog.selectNameFilter(request.nameFilters.at(request.filterIndex));
  }
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  // A rejected dialog, or one with nothing selected, counts as cancelled; otherwise the first
  // selected path is returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QColor> QtCommonDialogBackend::colour(QWidget* owner, const QColor& initial) {
  // getColor returns an invalid colour when the user cancels.
  const QColor chosen = QColorDialog::getColor(initial, owner);
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

std::optional<FontChoice> QtCommonDialogBackend::font(QWidget* owner, const FontRequest& request) {
  bool ok = false;
  // ok stays false when the user cancels.
  const QFont chosen = QFontDialog::getFont(&ok, request.font, owner);
  if (!ok) return std::nullopt;
  // The colour starts as the requested one, so without withColour it passes through unchanged.
  FontChoice choice{chosen, request.colour};
  // Qt's font dialog has no colour of its own: the text colour follows in a colour dialog,
  // whose Cancel keeps the colour.
  if (request.withColour) {
    const QColor c = QColorDialog::getColor(request.colour, owner, QFontDialog::tr("Text colour"));
    if (c.isValid()) choice.colour = c;
  }
  return choice;
}

// getExistingDirectory gives an empty string on cancel, which becomes nullopt.
std::optional<QString> CommonDialogBackend::folder(QWidget* owner, const QString& title, const QString& initialDir) {
  const QString chosen = QFileDialog::getExistingDirectory(owner, title, initialDir);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

CommonDialog::CommonDialog(CommonDialogBackend* backend) : backend_(backend) {
  // One Qt backend is shared by every CommonDialog made without one; it is built on first use.
  static QtCommonDialogBackend qtDialogs;
  if (!backend_) backend_ = &qtDialogs;
}

void CommonDialog::ShowOpen() { showFile(false); }
void CommonDialog::ShowSave() { showFile(true); }

// Always clears APIReturn. It throws only when CancelError is set; otherwise FileName and the
// other results keep their earlier values.
void CommonDialog::cancelled() {
  APIReturn = 0;
  if (CancelError) throw CommonDialogCancelled();
}

void CommonDialog::showFile(bool save) {
  // The return codes are reset before each dialog, so a stale success never shows through.
  APIReturn = 0;
  ExtendedError = 0;
  FileRequest request;
  request.save = save;
  request.title = DialogTitle;
  request.initialDir = InitDir;
  // Filter is split on its "|" pairs into Qt name filters.
  for (const auto& f : nameFilters(Filter.toStdString())) request.nameFilters << QString::fromStdString(f);
  // FilterIndex counts from 1 and is turned into a 0-based index. Both 0 and 1 give 0, and 3 gives
  // 2.
  request.filterIndex = static_cast<int>(std::max(0L, FilterIndex - 1));
  request.defaultSuffix = DefaultExt;
  const auto chosen = backend_->file(hWnd, request);
  // An empty path counts as a cancel.
  if (!chosen || chosen->isEmpty()) return cancelled();
  APIReturn = 1;
  FileName = *chosen;
  FileTitle = QFileInfo(*chosen).fileName();
}

void CommonDialog::ShowFolder() {
  APIReturn = 0;
  ExtendedError = 0;
  const auto chosen = backend_->folder(hWnd, DialogTitle, InitDir);
  if (!chosen || chosen->isEmpty()) return cancelled();
  APIReturn = 1;
  FileName = *chosen;
  FileTitle = QFileInfo(*chosen).fileName();
}

void CommonDialog::ShowColor() {
  APIReturn = 0;
  ExtendedError = 0;
  // The colour number is converted against a default QPalette, so a system colour number opens as
  // that palette's colour.
  const auto chosen = backend_->colour(hWnd, colourFromNumber(Color, QPalette()));
  if (!chosen) return cancelled();
  APIReturn = 1;
  Color = numberFromColour(*chosen);
}

void CommonDialog::ShowFont() {
  APIReturn = 0;
  ExtendedError = 0;
  FontRequest request;
  request.font = QFont(FontName);
  // A FontSize of 0 keeps QFont's default size.
  if (FontSize > 0) request.font.setPointSizeF(FontSize);
  request.font.setBold(FontBold);
  request.font.setItalic(FontItalic);
  request.font.setStrikeOut(FontStrikethru);
  request.font.setUnderline(FontUnderline);
  request.colour = colourFromNumber(Color, QPalette());
  // Only the effects flag makes the backend ask for a text colour.
  request.withColour = (Flags & kFontEffects) != 0;
  const auto chosen = backend_->font(hWnd, request);
  if (!chosen) return cancelled();
  APIReturn = 1;
  FontName = chosen->font.family();
  FontSize = chosen->font.pointSizeF();
  // The clamp applies only with the flag set and a valid range. For example, with Min 8 and Max
  // 72, a chosen 100 becomes 72.
  if ((Flags & kFontLimitSize) && Max >= Min && Max > 0)
    FontSize = std::clamp(FontSize, static_cast<double>(Min), static_cast<double>(Max));
  FontBold = chosen->font.bold();
  FontItalic = chosen->font.italic();
  FontStrikethru = chosen->font.strikeOut();
  FontUnderline = chosen->font.underline();
  // The colour is written back only when it was asked for.
  if (request.withColour) Color = numberFromColour(chosen->colour);
}

}  // namespace mevro::gui
