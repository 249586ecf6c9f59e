// SPDX-License-Identifier: GPL-3.0-or-later
// The message and question boxes of the real Prompter: whatever the length of their text,
// they are wide enough for the title bar to show the whole title.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>

#include "gui/common/prompter.h"

namespace {

// Runs `look` on the message box once it is on screen, then closes it.
void whenShown(const std::function<void(QMessageBox&)>& look) {
  auto* poll = new QTimer;
  poll->setInterval(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    look(*box);
    box->done(QMessageBox::No);
  });
  poll->start();
}

// The width the title needs: its text in bold, and the title bar's buttons beside it.
int titleRoom(const QMessageBox& box) {
  const QString shown = box.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box.windowTitle();
  QFont bold = box.font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(shown) +
         3 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Mevro")); }

  void theWholeTitleFits_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("no title: the program's name") << QString() << QStringLiteral("Stopped.") << false;
    QTest::newRow("a short text") << QStringLiteral("Check links of the Subsection") << QStringLiteral("OK") << false;
    QTest::newRow("a question") << QStringLiteral("Объединение разделов") << QStringLiteral("Да?") << true;
  }
  void theWholeTitleFits() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, question);
    mevro::gui::Prompter prompter;
    int width = 0, needed = 0;
    whenShown([&](QMessageBox& box) {
      width = box.width();
      needed = titleRoom(box);
    });
    if (question)
      prompter.question(nullptr, title, text);
    else
      prompter.message(nullptr, text, title);
    QVERIFY(needed > 0);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 px for a title that needs %2").arg(width).arg(needed)));
  }

  void aLongTextStillWrapsAtTheUsualWidth() {
    mevro::gui::Prompter prompter;
    int width = 0;
    whenShown([&](QMessageBox& box) { width = box.width(); });
    prompter.message(nullptr, QString(40, QLatin1Char('w')).append(QLatin1Char(' ')).repeated(20));
    QVERIFY(width > 0);
    QVERIFY2(width < 1000, qPrintable(QString::number(width)));
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
