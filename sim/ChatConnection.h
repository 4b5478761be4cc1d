#pragma once
// One chat client connection: greeting and ticket check, line framing (with
// the "667" pong that comes without LF), 555 pings, and the presence in the world.
#include <QByteArray>
#include <QList>
#include <QObject>

#include "ConnectionGate.h"
#include "Presence.h"
#include "RecentLines.h"

class AccountStore;
class ChatWorld;
class QTcpSocket;
class QTimer;

class ChatConnection : public QObject, public Presence, public GatedConnection {
  Q_OBJECT
 public:
  ChatConnection(QTcpSocket* socket, ChatWorld& world, AccountStore& accounts, int pingIntervalSeconds,
                 QObject* parent = nullptr);
  ~ChatConnection() override;

  void deliver(const QStringList& fields) override;  // dropped while the service is muted
  void writeRaw(const QByteArray& bytes);              // control port: bytes as they are
  void sendPing();
  void close();                                        // closes now (flushing what is written)

  static constexpr qsizetype kMaxLineBytes = 64 * 1024;        // a longer line closes the connection
  static constexpr qsizetype kMaxRecordedBytes = 1024 * 1024;  // what the control port can read back

  QList<QByteArray> received() const { return received_.lines(); }
  qsizetype receivedBytes() const { return received_.bytes(); }
  void clearReceived() { received_.clear(); }
  QString tag() const { return tag_; }
  bool loggedIn() const { return state_ == State::Chatting; }

  bool expendable() const override { return state_ != State::Chatting; }
  void drop() override;  // aborts

 signals:
  void finished(ChatConnection* self);

 private:
  enum class State { Greeting, Chatting, Closed };
  void onReadyRead();
  void processLine(const QByteArray& line);
  void onGreeting(const QByteArray& line);
  void refuse(const QByteArray& line);
  void releaseAccount();
  void finish();

  QTcpSocket* socket_;
  ChatWorld& world_;
  AccountStore& accounts_;
  QTimer* pingTimer_;
  QTimer* greetingTimer_;
  QByteArray buffer_;
  RecentLines received_{kMaxRecordedBytes};
  QString tag_;
  QString cookieValue_;  // the web session of the ticket, once logged in
  State state_ = State::Greeting;
  bool holdsAccount_ = false;
  bool finishing_ = false;
};
