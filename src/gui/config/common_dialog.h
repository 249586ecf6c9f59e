// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// clsCommonDialog: the file, colour and font dialogs behind one set of properties. Each
// caller makes a fresh instance, sets what it needs, calls one Show operation and reads
// the results. The dialogs themselves sit behind CommonDialogBackend so that tests can
// answer them without a window.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

class QWidget;

namespace mevro::gui {

// Raised by a cancelled dialog when CancelError is set.
class CommonDialogCancelled : public std::runtime_error {
 public:
  static constexpr std::uint32_t kNumber = 0x800407D1u;
  CommonDialogCancelled() : std::runtime_error("Cancel Pressed") {}
  std::uint32_t number() const { return kNumber; }
};

struct FileRequest {
  bool save = false;
  QString title;
  QString initialDir;
  QStringList nameFilters;
  int filterIndex = 0;  // 0-based into nameFilters
  QString defaultSuffix;
};

struct FontRequest {
  QFont font;
  QColor colour;
  bool withColour = false;  // the dialog offers the text colour (effects flag)
};
struct FontChoice {
  QFont font;
  QColor colour;
};

// The dialogs; every function returns nullopt when the user cancels.
class CommonDialogBackend {
 public:
  virtual ~CommonDialogBackend() = default;
  virtual std::optional<QString> file(QWidget* owner, const FileRequest& request) = 0;
  virtual std::optional<QColor> colour(QWidget* owner, const QColor& initial) = 0;
  virtual std::optional<FontChoice> font(QWidget* owner, const FontRequest& request) = 0;
  // The folder browser; Qt's own unless a backend answers it otherwise.
  virtual std::optional<QString> folder(QWidget* owner, const QString& title, const QString& initialDir);
};

// Qt's own file, colour and font dialogs.
class QtCommonDialogBackend : public CommonDialogBackend {
 public:
  std::optional<QString> file(QWidget* owner, const FileRequest& request) override;
  std::optional<QColor> colour(QWidget* owner, const QColor& initial) override;
  std::optional<FontChoice> font(QWidget* owner, const FontRequest& request) override;
};

class CommonDialog {
 public:
  // Flags of the font dialog that matter here.
  static constexpr long kFontEffects = 0x100;
  static constexpr long kFontLimitSize = 0x2000;

  // Without a backend the dialogs are Qt's.
  explicit CommonDialog(CommonDialogBackend* backend = nullptr);

  QString DialogTitle;
  QString Filter;        // "description|pattern|description|pattern"
  long FilterIndex = 0;  // 1-based, as the callers count
  QString FileName;
  QString FileTitle;
  QString InitDir;
  QString DefaultExt;
  long MaxFileSize = 0;
  long Flags = 0;
  QWidget* hWnd = nullptr;
  std::int32_t Color = 0;  // colour number as mevro.ini stores it
  QString FontName;
  double FontSize = 0;
  bool FontBold = false;
  bool FontItalic = false;
  bool FontStrikethru = false;
  bool FontUnderline = false;
  long Min = 0;
  long Max = 0;
  bool CancelError = false;
  long APIReturn = 0;
  long ExtendedError = 0;

  void ShowOpen();
  void ShowSave();
  void ShowColor();
  void ShowFont();
  // The folder browser: FileName is the chosen folder (DialogTitle, InitDir).
  void ShowFolder();

 private:
  void showFile(bool save);
  void cancelled();

  CommonDialogBackend* backend_;
};

}  // namespace mevro::gui
