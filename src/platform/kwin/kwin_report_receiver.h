// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The object of ours that KWin scripts report to over the session bus.
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#define MEVRO_KWIN_REPORT_INTERFACE "io.github.mevro.KWinReport"

namespace mevro::kwin {

// The object KWin's scripts report to. A report is believed only from the bus name that
// owns org.kde.KWin and only with the token of the script that is waited for.
class ReportReceiver : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.mevro.KWinReport")

 public:
  void expect(const QString& sender, const QString& token) {
    sender_ = sender;
    token_ = token;
    text_.clear();
    answered_ = false;
  }
  bool answered() const { return answered_; }
  const QString& text() const { return text_; }

 signals:
  void reported();

 public slots:
  void report(const QString& token, const QString& text) {
    if (!calledFromDBus()) return;
    if (sender_.isEmpty() || message().service() != sender_ || token_.isEmpty() || token != token_) {
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not expected"));
      return;
    }
    token_.clear();
    text_ = text;
    answered_ = true;
    emit reported();
  }

 private:
  QString sender_;
  QString token_;
  QString text_;
  bool answered_ = false;
};

}  // namespace mevro::kwin
