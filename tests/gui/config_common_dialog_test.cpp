// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "config_fakes.h"
#include "core/config/colour.h"

using namespace mevro::gui;

// CommonDialog is checked against a scripted backend, so no real window opens and each request it
// sends is recorded for inspection.
class CommonDialogTest : public QObject {
  Q_OBJECT
 private slots:
  // The backend has one scripted file answer, so this open succeeds and one request is recorded.
  void filterBecomesNameFilters() {
    test::ScriptedDialogs dialogs;
    dialogs.files = {QStringLiteral("/opt/tools/run")};
    CommonDialog dialog(&dialogs);
    dialog.DialogTitle = QStringLiteral("Chose the programm");
    // The filter splits into description|pattern pairs: "Web page" with "*.htm;*.html" becomes
    // "Web page (*.htm *.html)", while "Programm (*.exe)" is expected unchanged.
    dialog.Filter = QStringLiteral("Programm (*.exe)|*.exe|Web page|*.htm;*.html");
    // FilterIndex counts from one; index 2 is expected to reach the request as zero-based 1.
    dialog.FilterIndex = 2;
    dialog.ShowOpen();
    QCOMPARE(dialogs.fileRequests.size(), size_t(1));
    const FileRequest& r = dialogs.fileRequests[0];
    QCOMPARE(r.title, QStringLiteral("Chose the programm"));
    QCOMPARE(r.nameFilters,
             (QStringList{QStringLiteral("Programm (*.exe)"), QStringLiteral("Web page (*.htm *.html)")}));
    QCOMPARE(r.filterIndex, 1);
    QVERIFY(!r.save);
    QCOMPARE(dialog.APIReturn, 1L);
    QCOMPARE(dialog.FileName, QStringLiteral("/opt/tools/run"));
    // FileTitle keeps only the last component of the chosen path, here "run" from /opt/tools/run.
    QCOMPARE(dialog.FileTitle, QStringLiteral("run"));
  }

  // No answers are scripted, so every dialog in this test counts as cancelled.
  void cancelKeepsFileNameOrRaises() {
    test::ScriptedDialogs dialogs;
    CommonDialog fresh(&dialogs);
    fresh.ShowSave();
    QVERIFY(fresh.FileName.isEmpty());
    QVERIFY(dialogs.fileRequests.at(0).save);

    CommonDialog used(&dialogs);
    used.FileName = QStringLiteral("/tmp/earlier.txt");
    used.ShowOpen();
    // A cancelled open leaves an earlier FileName as it was.
    QCOMPARE(used.FileName, QStringLiteral("/tmp/earlier.txt"));

    // With CancelError set, a cancel throws CommonDialogCancelled instead of returning quietly,
    // and its number and text are checked as given.
    used.CancelError = true;
    bool raised = false;
    try {
      used.ShowColor();
    } catch (const CommonDialogCancelled& e) {
      raised = true;
      QCOMPARE(e.number(), 0x800407D1u);
      QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Cancel Pressed"));
    }
    QVERIFY(raised);
  }

  void colourAndFontRoundTrip() {
    test::ScriptedDialogs dialogs;
    dialogs.colours = {QColor(0x11, 0x22, 0x33)};
    CommonDialog colour(&dialogs);
    colour.Color = 255;  // red
    colour.ShowColor();
    QCOMPARE(dialogs.colourStarts.at(0), QColor(Qt::red));
    // The colour is packed with red in the low byte: 0x11 + (0x22 << 8) + (0x33 << 16) gives
    // 0x332211.
    QCOMPARE(colour.Color, 0x332211);

    QFont chosen(QStringLiteral("Serif"));
    chosen.setPointSize(20);
    chosen.setItalic(true);
    dialogs.fonts = {FontChoice{chosen, QColor(0, 0, 255)}};
    CommonDialog font(&dialogs);
    font.Flags = 8451;
    // The chosen size of 20 lies above Max 12, so the result is expected to be limited to 12.
    font.Min = 6;
    font.Max = 12;
    font.FontName = QStringLiteral("Sans");
    font.ShowFont();
    QVERIFY(dialogs.fontRequests.at(0).withColour);
    QCOMPARE(font.FontSize, 12.0);  // the limited size range holds
    QVERIFY(font.FontItalic);
    QVERIFY(!font.FontBold);
    // The font's colour, blue 0,0,255, packs to 0xFF0000 by the same low-byte red rule.
    QCOMPARE(font.Color, 0xFF0000);
  }
};

QTEST_MAIN(CommonDialogTest)
#include "config_common_dialog_test.moc"
