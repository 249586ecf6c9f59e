// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running copy per user and data folder. A second copy asks the first, over a
// local socket, to show and raise its window (or to open its Auto add dialog), and then
// ends without writing anything. The first copy listens as soon as it holds the data
// folder and answers once its window is up.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace mevro::platform {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The socket name for a data folder: the user id and a digest of the folder's path.
  static QString serverName(const QString& dataFolder);

  explicit SingleInstance(QString name, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Request { Show, AutoAdd };
  // True when a running copy answered the request.
  bool askRunningCopy(Request request, int timeoutMs = 2000);
  bool askRunningCopyToShow(int timeoutMs = 2000) { return askRunningCopy(Request::Show, timeoutMs); }
  // askRunningCopy, tried again while `stillStarting` says that the copy holding the data
  // folder has not gone (it may not listen yet, or hold the request until its window is
  // up), for at most `timeoutMs` in all. True when it answered.
  bool handOver(Request request, const std::function<bool()>& stillStarting, int timeoutMs);
  // Starts answering later copies; a socket left by a copy that died is replaced.
  bool listen();
  // While starting: requests are kept, unanswered, until releaseRequests() runs them.
  void holdRequests() { holding_ = true; }
  void releaseRequests();
  bool hasHeldRequests() const { return !held_.isEmpty(); }

 signals:
  void showRequested();
  void autoAddRequested();

 private:
  void onConnection();
  void answer(QLocalSocket* socket);

  QString name_;
  QLocalServer* server_ = nullptr;
  bool holding_ = false;
  QList<QPointer<QLocalSocket>> held_;
};

// The request and the answer of the exchange, one line each, with the protocol version.
inline constexpr const char* kShowRequest = "MEVRO/1 SHOW\n";
inline constexpr const char* kAutoAddRequest = "MEVRO/1 AUTO-ADD\n";
inline constexpr const char* kShowAnswer = "MEVRO/1 OK\n";

}  // namespace mevro::platform
