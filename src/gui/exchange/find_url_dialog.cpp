// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/exchange/find_url_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/exchange/harvest.h"
#include "core/storage/line_file.h"
#include "gui/common/qt_text.h"
#include "gui/exchange/noted_work.h"

namespace mevro::gui {

// deliver_ is called once, with the found addresses and any error text, when a run ends.
FindUrlDialog::FindUrlDialog(QWidget* parent, const Catalogue& catalogue, QString filePath, Delivery deliver)
    : QDialog(parent),
      catalogue_(catalogue),
      filePath_(std::move(filePath)),
      deliver_(std::move(deliver)),
      start_(new QComboBox(this)),
      end_(new QComboBox(this)),
      keepEnd_(new QCheckBox(this)),
      center_(new QLabel(QStringLiteral("www.site.com"), this)),
      example_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      cancel_(new QPushButton(this)) {
  setObjectName(QStringLiteral("FrmFindUrl"));
  const auto& language = catalogue_.prefs.language;
  // The text lookup here is given a fallback caption.
  setWindowTitle(fromUtf8(language.text(Text::FindUrlInFile, "Find Url in file...")));
  auto* frame = new QGroupBox(fromUtf8(language.text(Text::ChooseSeparators)), this);
  frame->setObjectName(QStringLiteral("Frame2"));
  const QString separator = fromUtf8(language.text(Text::Separator));
  auto* label1 = new QLabel(separator + QStringLiteral(" 1"), frame);
  label1->setObjectName(QStringLiteral("LblPar1"));
  auto* label2 = new QLabel(separator + QStringLiteral(" 2"), frame);
  label2->setObjectName(QStringLiteral("LblPar2"));
  start_->setObjectName(QStringLiteral("Combo1"));
  end_->setObjectName(QStringLiteral("Combo2"));
  // Editable boxes let the user type any separator; start() reads their current text, not the list
  // index.
  for (QComboBox* box : {start_, end_}) box->setEditable(true);
  for (const auto& s : startSeparators()) start_->addItem(QString::fromStdString(s));
  for (const auto& s : endSeparators()) end_->addItem(QString::fromStdString(s));
  start_->setCurrentIndex(0);
  end_->setCurrentIndex(0);
  keepEnd_->setObjectName(QStringLiteral("Check1"));
  keepEnd_->setText(fromUtf8(language.text(Text::IncludeLastSeparator)));
  center_->setObjectName(QStringLiteral("LblCenter"));
  example_->setObjectName(QStringLiteral("LblExample"));
  example_->setTextFormat(Qt::PlainText);
  ok_->setObjectName(QStringLiteral("CmdOK"));
  ok_->setDefault(true);
  cancel_->setObjectName(QStringLiteral("CmdCancel"));
  cancel_->setText(fromUtf8(language.text(Text::Cancel)));

  auto* grid = new QGridLayout(frame);
  grid->addWidget(label1, 0, 0);
  grid->addWidget(start_, 0, 1);
  grid->addWidget(label2, 1, 0);
  grid->addWidget(end_, 1, 1);
  grid->addWidget(keepEnd_, 2, 0, 1, 2);
  grid->addWidget(center_, 3, 0, 1, 2);
  grid->addWidget(example_, 4, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);

  // currentTextChanged also fires while typing, so the example follows every keystroke.
  connect(start_, &QComboBox::currentTextChanged, this, &FindUrlDialog::refreshExample);
  connect(end_, &QComboBox::currentTextChanged, this, &FindUrlDialog::refreshExample);
  connect(ok_, &QPushButton::clicked, this, &FindUrlDialog::start);
  connect(cancel_, &QPushButton::clicked, this, &FindUrlDialog::reject);
  refreshExample();
}

// The background run is stopped and awaited, so its callbacks never reach a destroyed dialog.
FindUrlDialog::~FindUrlDialog() { run_.stopAndWait(); }

void FindUrlDialog::refreshExample() {
  example_->setText(start_->currentText() + center_->text() + end_->currentText() + QStringLiteral("Description"));
}

void FindUrlDialog::start() {
  // A second OK while a run is going is ignored.
  if (run_.running()) return;
  SeparatorChoice choice;
  choice.start = start_->currentText().toStdString();
  choice.end = end_->currentText().toStdString();
  choice.keepEnd = keepEnd_->isChecked();
  // An empty separator does nothing, and the controls stay enabled.
  if (choice.start.empty() || choice.end.empty()) return;
  // The inputs stay disabled for the rest of the run; the dialog closes when it ends.
  ok_->setEnabled(false);
  start_->setEnabled(false);
  end_->setEnabled(false);
  keepEnd_->setEnabled(false);
  // The work captures the path and the choice by value, so it never reads the dialog's widgets.
  const std::string path = filePath_.toStdString();
  run_ = runNotedInBackground<RunResult>(
      this,
      [path, choice](const Work& work) {
        RunResult result;
        const auto bytes = readInputFile(path);
        // If the file cannot be read, the run ends with the error text and no addresses.
        if (!bytes) {
          result.error = QString::fromStdString(harvestReadError(path));
          return result;
        }
        // The harvest is capped at kSeparatorRecordLimit and is given the work handle.
        result.addresses = harvestBetween(*bytes, choice, kSeparatorRecordLimit, work);
        return result;
      },
      [this](const QString&, int count) {
        // Progress shows the running count in the example label.
        example_->setText(fromUtf8(separatorProgressText(catalogue_, static_cast<std::size_t>(count))));
      },
      [this](RunResult result) {
        // The final count is shown, whatever was found is delivered even after a stop or an error,
        // and the dialog then closes as accepted.
        example_->setText(fromUtf8(separatorProgressText(catalogue_, result.addresses.size())));
        if (deliver_) deliver_(result.addresses, result.error);
        QDialog::accept();
      });
}

void FindUrlDialog::reject() {
  // During a run Cancel stops it; what was found so far is delivered when it ends.
  if (run_.running()) {
    run_.requestStop();
    return;
  }
  QDialog::reject();
}

}  // namespace mevro::gui
