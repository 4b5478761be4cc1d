#pragma once
// The chat server: accepts connections and hands each to a ChatConnection.
#include <QList>
#include <QObject>
#include <QTcpServer>

#include "ConnectionGate.h"

class AccountStore;
class ChatConnection;
class ChatWorld;

class ChatServer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxConnections = 1000;

  ChatServer(ChatWorld& world, AccountStore& accounts, int pingIntervalSeconds, int maxConnectionsPerAddress,
             QObject* parent = nullptr);
  bool listen(const QHostAddress& address, quint16 port);
  quint16 port() const { return server_.serverPort(); }
  QString errorString() const { return server_.errorString(); }
  QList<ChatConnection*> connections() const { return connections_; }
  ChatConnection* find(const QString& name) const;  // logged-in: key, else newest pseudo, else newest login

 private:
  void onNewConnection();
  ChatWorld& world_;
  AccountStore& accounts_;
  int pingIntervalSeconds_;
  ConnectionGate gate_;
  QTcpServer server_;
  QList<ChatConnection*> connections_;
};
