// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FrmFindUrl: "Find Url in file (*.*)...". The user chooses the start and end separators
// and whether the end one belongs to the address; OK reads the file off the window's
// thread, one address a line, at most 2000, LblExample counting them. Cancel during a run
// stops it after the current line and the addresses found so far are kept; otherwise it
// closes the dialog.
#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "core/storage/catalogue.h"
#include "gui/common/background_work.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace mevro::gui {

class FindUrlDialog : public QDialog {
  Q_OBJECT
 public:
  // `deliver` receives the addresses of a run (in order, raw code-page bytes) or, when the
  // file could not be read, the message to show.
  using Delivery = std::function<void(const std::vector<std::string>& addresses, const QString& error)>;
  FindUrlDialog(QWidget* parent, const Catalogue& catalogue, QString filePath, Delivery deliver);
  ~FindUrlDialog() override;

  bool running() const { return run_.running(); }

 public slots:
  void start();

 protected:
  void reject() override;

 private:
  void refreshExample();
  struct RunResult {
    std::vector<std::string> addresses;
    QString error;
  };

  const Catalogue& catalogue_;
  QString filePath_;
  Delivery deliver_;
  QComboBox* start_;
  QComboBox* end_;
  QCheckBox* keepEnd_;
  QLabel* center_;
  QLabel* example_;
  QPushButton* ok_;
  QPushButton* cancel_;
  BackgroundRun<RunResult> run_;
};

}  // namespace mevro::gui
