#pragma once
// The control port for tests (loopback only): line commands that inject raw
// lines to a user, close a user's connection, mute the service, and read back
// what a user has sent. Answers: "OK ..." or "ERR ..."; lists: "OK <n>" and n lines.
#include <QObject>
#include <QTcpServer>

class AccountStore;
class ChatServer;
class ChatWorld;
class HttpServer;
class QTcpSocket;

class ControlServer : public QObject {
  Q_OBJECT
 public:
  ControlServer(ChatServer& chat, ChatWorld& world, HttpServer& http, AccountStore& accounts,
                QObject* parent = nullptr);
  bool listen(quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }
  static QByteArray unescape(const QByteArray& text);  // \t \n \r \\ \xHH

 signals:
  void stopRequested();

 private:
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  QByteArray execute(const QByteArray& line);

  ChatServer& chat_;
  ChatWorld& world_;
  HttpServer& http_;
  AccountStore& accounts_;
  QTcpServer server_;
};
