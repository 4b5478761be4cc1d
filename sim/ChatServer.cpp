#include "ChatServer.h"

#include <QTcpSocket>

#include "ChatConnection.h"
#include "SimLog.h"

namespace {
constexpr int kMaxConnections = 1000;
}

ChatServer::ChatServer(ChatWorld& world, AccountStore& accounts, int pingIntervalSeconds, QObject* parent)
    : QObject(parent), world_(world), accounts_(accounts), pingIntervalSeconds_(pingIntervalSeconds) {
  connect(&server_, &QTcpServer::newConnection, this, &ChatServer::onNewConnection);
}

bool ChatServer::listen(const QHostAddress& address, quint16 port) { return server_.listen(address, port); }

void ChatServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (connections_.size() >= kMaxConnections) {
      SimLog::note("too many chat connections, one refused");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto* c = new ChatConnection(socket, world_, accounts_, pingIntervalSeconds_, this);
    connections_ << c;
    connect(c, &ChatConnection::finished, this, [this](ChatConnection* done) { connections_.removeAll(done); });
  }
}

ChatConnection* ChatServer::find(const QString& name) const {
  for (ChatConnection* c : connections_)
    if (c->loggedIn() && c->key == name) return c;
  for (auto it = connections_.crbegin(); it != connections_.crend(); ++it)
    if ((*it)->loggedIn() && (*it)->pseudo == name) return *it;
  for (auto it = connections_.crbegin(); it != connections_.crend(); ++it)
    if ((*it)->loggedIn() && (*it)->login == name) return *it;
  return nullptr;
}
