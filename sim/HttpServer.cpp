#include "HttpServer.h"

#include <QTcpSocket>

#include "HttpConnection.h"

HttpServer::HttpServer(WebSite& site, int maxConnectionsPerAddress, QObject* parent)
    : QObject(parent), site_(site), gate_("web", maxConnectionsPerAddress, kMaxConnections) {
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
  connect(&server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
    gate_.recoverFromAcceptError(server_, error);
  });
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
  server_.setListenBacklogSize(ConnectionGate::kListenBacklog);
  return server_.listen(address, port);
}

void HttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (!gate_.admit(socket->peerAddress())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    gate_.add(new HttpConnection(socket, site_, muted_, this));
  }
}
