/*
 * Listens for chat clients, lets the connection gate admit sockets, and wraps each admitted socket
 * in a ChatConnection that it tracks until the connection reports finished. find resolves a name
 * against logged-in connections only.
 */
#include "ChatServer.h"

#include <QTcpSocket>

#include "ChatConnection.h"

ChatServer::ChatServer(ChatWorld& world, AccountStore& accounts, int pingIntervalSeconds,
                       int maxConnectionsPerAddress, QObject* parent)
    : QObject(parent),
      world_(world),
      accounts_(accounts),
      pingIntervalSeconds_(pingIntervalSeconds),
      gate_("chat", maxConnectionsPerAddress, kMaxConnections) {
  connect(&server_, &QTcpServer::newConnection, this, &ChatServer::onNewConnection);
  gate_.guard(server_);
}

bool ChatServer::listen(const QHostAddress& address, quint16 port) { return server_.listen(address, port); }

void ChatServer::onNewConnection() {
  // Handles every admitted socket in one signal. Connections are children of the server and remove
  // themselves from the list when they finish.
  while (QTcpSocket* socket = gate_.nextAdmitted(server_)) {
    auto* c = new ChatConnection(socket, world_, accounts_, pingIntervalSeconds_, this);
    gate_.add(c);
    connections_ << c;
    connect(c, &ChatConnection::finished, this, [this](ChatConnection* done) { connections_.removeAll(done); });
  }
}

// Matches a key in list order first, then pseudo and then login from the newest connection
// backwards, so the latest of duplicate pseudos wins.
ChatConnection* ChatServer::find(const QString& name) const {
  for (ChatConnection* c : connections_)
    if (c->loggedIn() && c->key == name) return c;
  for (auto it = connections_.crbegin(); it != connections_.crend(); ++it)
    if ((*it)->loggedIn() && (*it)->pseudo == name) return *it;
  for (auto it = connections_.crbegin(); it != connections_.crend(); ++it)
    if ((*it)->loggedIn() && (*it)->login == name) return *it;
  return nullptr;
}
