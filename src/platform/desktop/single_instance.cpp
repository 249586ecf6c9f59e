// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace mevro::platform {

QString SingleInstance::serverName(const QString& dataFolder) {
  QFileInfo info(dataFolder);
  const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
  const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("mevro-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunningCopy(Request request, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(request == Request::AutoAdd ? kAutoAddRequest : kShowRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The first copy answers once it has shown itself; a socket that accepts but never
  // answers belongs to no working copy.
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  }
  return socket.readLine() == kShowAnswer;
}

bool SingleInstance::handOver(Request request, const std::function<bool()>& stillStarting, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    if (askRunningCopy(request, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) return true;
    if (deadline.hasExpired() || !stillStarting()) return false;
    // Nothing tells when the other copy starts to listen; it does so right after taking the
    // data folder, so a short pause between tries is enough.
    QThread::msleep(20);
  }
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
  if (server_->listen(name_)) return true;
  // Nobody answered askRunningCopyToShow, so the socket is stale.
  QLocalServer::removeServer(name_);
  return server_->listen(name_);
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 256) socket->abort();
        return;
      }
      if (holding_) {
        if (!held_.contains(socket)) held_.append(socket);
        return;
      }
      answer(socket);
    });
  }
}

void SingleInstance::answer(QLocalSocket* socket) {
  const QByteArray line = socket->readLine();
  if (line == kShowRequest || line == kAutoAddRequest) {
    if (line == kShowRequest) emit showRequested();
    socket->write(kShowAnswer);
    socket->flush();
    // The dialog opens once the other copy has its answer.
    if (line == kAutoAddRequest) emit autoAddRequested();
  }
  socket->disconnectFromServer();
}

void SingleInstance::releaseRequests() {
  holding_ = false;
  // A copy that gave up waiting has closed its socket, which is then gone or unconnected.
  const auto held = std::exchange(held_, {});
  for (const QPointer<QLocalSocket>& socket : held)
    if (socket && socket->state() == QLocalSocket::ConnectedState && socket->canReadLine()) answer(socket);
}

}  // namespace mevro::platform
