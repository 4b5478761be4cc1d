/*
 * Declares the web server: a listening socket plus a connection gate named web that caps
 * connections per address and at kMaxConnections in all.
 */
#pragma once
// The web server: accepts connections and hands each to an HttpConnection.
#include <QObject>
#include <QTcpServer>

#include "ConnectionGate.h"

class WebSite;

class HttpServer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxConnections = 500;

  HttpServer(WebSite& site, int maxConnectionsPerAddress, QObject* parent = nullptr);
  bool listen(const QHostAddress& address, quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }
  // Each HttpConnection reads this flag by reference, so a change takes effect on open connections
  // too.
  void setMuted(bool on) { muted_ = on; }
  int connectionCount() const { return gate_.size(); }

 private:
  void onNewConnection();
  WebSite& site_;
  ConnectionGate gate_;
  QTcpServer server_;
  bool muted_ = false;
};
