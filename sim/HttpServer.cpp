/*
 * Accepts incoming web sockets through the connection gate and gives each admitted one its own
 * HttpConnection, parented to the server.
 */
#include "HttpServer.h"

#include <QTcpSocket>

#include "HttpConnection.h"

HttpServer::HttpServer(WebSite& site, int maxConnectionsPerAddress, QObject* parent)
    : QObject(parent), site_(site), gate_("web", maxConnectionsPerAddress, kMaxConnections) {
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
  gate_.guard(server_);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) { return server_.listen(address, port); }

void HttpServer::onNewConnection() {
  while (QTcpSocket* socket = gate_.nextAdmitted(server_)) {
    // muted_ is passed by reference, so a later setMuted also reaches connections already open.
    gate_.add(new HttpConnection(socket, site_, muted_, this));
  }
}
