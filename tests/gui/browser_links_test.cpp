// SPDX-License-Identifier: GPL-3.0-or-later
// Links handed over by a browser: dragged onto the URL list or a Subsection, or pasted
// with Ctrl+V, they open the record dialog in Add mode with the address and the title.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include "core/storage/catalogue.h"
#include "gui/common/link_mime.h"
#include "gui/editing/url_record_dialog.h"
#include "gui/mainwindow/catalogue_views.h"
#include "gui/mainwindow/command_table.h"
#include "gui/mainwindow/main_window.h"
#include "support/window_controls.h"
#include "support/window_harness.h"

namespace {

// Firefox's form of text/x-moz-url: UTF-16, little-endian.
QByteArray utf16(const QString& text) {
  // Two bytes per UTF-16 unit, copied as the string holds them in memory, with no byte order mark.
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct Harness : mevro::test::WindowHarness {
  Harness() {
    // One Section with two Subsections: News, with one record, and Work, empty.
    dir.write("Label.son", " 1\r\nLinks\r\n");
    dir.write("Vkl1.raz", "#News\r\nhttp://a.example/*01-02-2003 04:05:06**A\r\n#Work\r\n");
    dir.write("mevrocmd.ini", "commands\r\n");
    openWindow();
    start();
    window->show();
    // News is shown, so a drop on the URL list adds to News.
    window->views().showSubsection(1);
  }
  // Null while no record dialog is open.
  mevro::gui::UrlRecordDialog* dialog() const { return window->findChild<mevro::gui::UrlRecordDialog*>(); }
  // Drags `data` from outside onto a point of a view's viewport and drops it there, as the
  // view gets it from a browser.
  static void drop(QAbstractItemView* view, QMimeData* data, QPoint at) {
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    // A view that refuses the enter or move events never receives the drop. The drop's own
    // acceptance is left unchecked, and each test judges it by the dialog that opens.
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent event(at, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
  }
};

}  // namespace

class BrowserLinksTest : public QObject {
  Q_OBJECT

 private slots:
  void linkIsReadFromWhatTheBrowserOffers_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::newRow("x-moz-url from Firefox (UTF-16)")
        << "text/x-moz-url" << utf16(QString::fromUtf8("http://x.example/p?q=1\nКаталог X")) << "http://x.example/p?q=1"
        << QString::fromUtf8("Каталог X");
    QTest::newRow("x-moz-url with a byte order mark")
        << "text/x-moz-url" << QByteArray("\xff\xfe") + utf16(QStringLiteral("http://y.example/\nY"))
        << "http://y.example/"
        << "Y";
    // UTF-8 with CRLF line ends is read too, and the trailing CRLF is dropped from the title.
    QTest::newRow("x-moz-url in UTF-8") << "text/x-moz-url" << QByteArray("http://z.example/\r\nZ title\r\n")
                                        << "http://z.example/"
                                        << "Z title";
    QTest::newRow("uri-list: comments skipped, first address")
        << "text/uri-list" << QByteArray("# from a tab\r\nhttp://u.example/\r\nhttp://v.example/\r\n")
        << "http://u.example/"
        << "";
    QTest::newRow("plain text: first line, trimmed")
        << "text/plain" << QByteArray("  mailto:me@example.org \nmore") << "mailto:me@example.org"
        << "";
  }
  void linkIsReadFromWhatTheBrowserOffers() {
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, address);
    QFETCH(QString, title);
    QMimeData data;
    data.setData(format, bytes);
    const auto link = mevro::gui::linkFromMime(&data);
    QVERIFY(link);
    QCOMPARE(link->address, address);
    QCOMPARE(link->title, title);
  }

  void theFirstFormatWinsAndChromiumsTitleIsKept() {
    QMimeData both;
    both.setData(QStringLiteral("text/x-moz-url"), utf16(QStringLiteral("http://moz.example/\nMoz")));
    both.setData(QStringLiteral("text/uri-list"), "http://list.example/\r\n");
    both.setText(QStringLiteral("http://text.example/"));
    // x-moz-url is preferred over uri-list and plain text when all three are offered.
    QCOMPARE(mevro::gui::linkFromMime(&both)->address, QStringLiteral("http://moz.example/"));

    QMimeData chromium;
    chromium.setData(QStringLiteral("text/uri-list"), "http://c.example/\r\n");
    chromium.setData(QStringLiteral("_NETSCAPE_URL"), "http://c.example/\nThe page");
    // The address comes from uri-list, and the title from Chromium's _NETSCAPE_URL.
    QCOMPARE(mevro::gui::linkFromMime(&chromium)->title, QStringLiteral("The page"));

    QMimeData empty;
    empty.setData(QStringLiteral("text/uri-list"), "# nothing\r\n\r\n");
    // A list of only comments and blank lines gives no link, and so does a null mime pointer.
    QVERIFY(!mevro::gui::linkFromMime(&empty));
    QVERIFY(!mevro::gui::linkFromMime(nullptr));
  }

  void linkDroppedOnTheUrlListOpensTheDialogForTheShownSubsection() {
    Harness h;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/x-moz-url"), utf16(QStringLiteral("http://new.example/\nNew page")));
    // Below the last row: the empty part of the list.
    Harness::drop(controlsOf(*h.window).LV1, data,
                  controlsOf(*h.window).LV1->viewport()->rect().bottomLeft() - QPoint(-5, 5));
    QTRY_VERIFY(h.dialog());
    QCOMPARE(h.dialog()->mode(), mevro::RecordMode::Add);
    QCOMPARE(h.dialog()->TxtUrl->text(), QStringLiteral("http://new.example/"));
    QCOMPARE(h.dialog()->TxtOpisanie->toPlainText(), QStringLiteral("New page"));
    QCOMPARE(h.dialog()->ComboSubSection->currentText(), QStringLiteral("News"));
    // The drop events do not take the mime data, so the test frees it.
    delete data;
  }

  void linkDroppedOnASubsectionOpensTheDialogForThatSubsection() {
    Harness h;
    auto* tv = controlsOf(*h.window).TV1;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), "http://w.example/\r\n");
    // Row 1 of the Subsection tree is Work. The drop also makes it the shown Subsection, position
    // 2.
    Harness::drop(tv, data, tv->visualRect(tv->model()->index(1, 0)).center());
    QTRY_VERIFY(h.dialog());
    QCOMPARE(h.dialog()->TxtUrl->text(), QStringLiteral("http://w.example/"));
    QCOMPARE(h.dialog()->ComboSubSection->currentText(), QStringLiteral("Work"));
    QCOMPARE(h.window->views().currentSubsectionPosition(), 2);
    delete data;
  }

  void ctrlVPastesTheClipboardsAddressIntoANewRecord() {
    Harness h;
    QGuiApplication::clipboard()->setText(QStringLiteral("https://pasted.example/x\n"));
    h.window->commands().trigger(mevro::gui::Command::PasteUrl);
    QVERIFY(h.dialog());
    // The trailing newline of the clipboard text is dropped.
    QCOMPARE(h.dialog()->TxtUrl->text(), QStringLiteral("https://pasted.example/x"));
    QCOMPARE(h.dialog()->TxtOpisanie->toPlainText(), QString());
    h.dialog()->close();

    // A locked Section takes nothing.
    h.catalogue->section.setLocked(true);
    h.window->commands().trigger(mevro::gui::Command::PasteUrl);
    // With the Section locked, the paste opens no dialog.
    QTRY_VERIFY(!h.dialog());
  }
};

QTEST_MAIN(BrowserLinksTest)
#include "browser_links_test.moc"
