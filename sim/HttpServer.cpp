#include "HttpServer.h"

#include <QTcpSocket>

#include "HttpConnection.h"
#include "SimLog.h"

namespace {
constexpr int kMaxConnections = 500;  // each one lives 30 s at most
}

HttpServer::HttpServer(WebSite& site, QObject* parent) : QObject(parent), site_(site) {
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) { return server_.listen(address, port); }

void HttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (live_ >= kMaxConnections) {
      SimLog::note("too many web connections, one refused");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto* c = new HttpConnection(socket, site_, muted_, this);
    ++live_;
    connect(c, &QObject::destroyed, this, [this] { --live_; });
  }
}
