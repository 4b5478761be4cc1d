#include "HttpServer.h"

#include <QTcpSocket>

#include "HttpConnection.h"

HttpServer::HttpServer(WebSite& site, QObject* parent) : QObject(parent), site_(site) {
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) { return server_.listen(address, port); }

void HttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) new HttpConnection(socket, site_, muted_, this);
}
