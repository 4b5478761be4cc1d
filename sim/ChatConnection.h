#pragma once
// One chat client connection: greeting and ticket check, line framing (with
// the "667" pong that comes without LF), 555 pings, and the presence in the world.
#include <QByteArray>
#include <QList>
#include <QObject>

#include "Presence.h"

class AccountStore;
class ChatWorld;
class QTcpSocket;
class QTimer;

class ChatConnection : public QObject, public Presence {
  Q_OBJECT
 public:
  ChatConnection(QTcpSocket* socket, ChatWorld& world, AccountStore& accounts, int pingIntervalSeconds,
                 QObject* parent = nullptr);
  ~ChatConnection() override;

  void deliver(const QStringList& fields) override;  // dropped while the service is muted
  void writeRaw(const QByteArray& bytes);              // control port: bytes as they are
  void sendPing();
  void close();                                        // closes now (flushing what is written)

  const QList<QByteArray>& received() const { return received_; }
  void clearReceived() { received_.clear(); }
  QString tag() const { return tag_; }
  bool loggedIn() const { return state_ == State::Chatting; }

 signals:
  void finished(ChatConnection* self);

 private:
  enum class State { Greeting, Chatting, Closed };
  void onReadyRead();
  void processLine(const QByteArray& line);
  void onGreeting(const QByteArray& line);
  void refuse(const QByteArray& line);
  void record(const QByteArray& line);
  void finish();

  QTcpSocket* socket_;
  ChatWorld& world_;
  AccountStore& accounts_;
  QTimer* pingTimer_;
  QTimer* greetingTimer_;
  QByteArray buffer_;
  QList<QByteArray> received_;
  QString tag_;
  State state_ = State::Greeting;
  bool finishing_ = false;
};
