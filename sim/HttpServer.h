#pragma once
// The web server: accepts connections and hands each to an HttpConnection.
#include <QObject>
#include <QTcpServer>

class WebSite;

class HttpServer : public QObject {
  Q_OBJECT
 public:
  HttpServer(WebSite& site, QObject* parent = nullptr);
  bool listen(const QHostAddress& address, quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }
  void setMuted(bool on) { muted_ = on; }

 private:
  void onNewConnection();
  WebSite& site_;
  QTcpServer server_;
  bool muted_ = false;
  int live_ = 0;
};
