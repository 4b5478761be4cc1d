#pragma once
// Admission of new connections on one listening port: at most a number per
// peer address and a number in all. When full, the oldest expendable
// connection (no complete web request yet, no chat login yet, or already
// closing) is dropped to make room, so that idle sockets held by one client
// never lock a normal login out; when every connection is busy, the new one
// is refused.
#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>

class ConnectionGate;
class QTcpServer;
class QTcpSocket;

class GatedConnection {
 public:
  virtual ~GatedConnection();
  virtual bool expendable() const = 0;  // not (or no longer) serving anyone: may give way to a newcomer
  virtual void drop() = 0;          // closes at once

  QHostAddress peer;

 protected:
  void leaveGate();  // when finished: no longer counted

 private:
  friend class ConnectionGate;
  ConnectionGate* gate_ = nullptr;
  qint64 serial_ = 0;  // admission order, across all gates
};

class ConnectionGate {
 public:
  // perAddress 0: no limit per address.
  ConnectionGate(const char* name, int perAddress, int total);
  ~ConnectionGate();
  ConnectionGate(const ConnectionGate&) = delete;
  ConnectionGate& operator=(const ConnectionGate&) = delete;

  // Before it listens: a deep backlog, and recovery from accept errors.
  void guard(QTcpServer& server);
  // The next pending connection that may stay (room made for it); the others
  // are closed. Its handler must be add()ed at once.
  QTcpSocket* nextAdmitted(QTcpServer& server);
  void add(GatedConnection* c);
  int size() const { return static_cast<int>(live_.size()); }

 private:
  friend class GatedConnection;
  bool admit(const QHostAddress& peer);
  // Qt stops accepting after an error. Out of file descriptors: frees the
  // oldest expendable connection of any gate and accepts again at once; any
  // other error (or nothing to free): accepts again a little later.
  void recoverFromAcceptError(QTcpServer& server, QAbstractSocket::SocketError error);
  void remove(GatedConnection* c);
  GatedConnection* oldestExpendable(const QHostAddress* from) const;
  void dropConnection(GatedConnection* c);
  void note(bool refused);

  const char* name_;
  int perAddress_;
  int total_;
  QList<GatedConnection*> live_;  // in the order they came
  int dropped_ = 0, refused_ = 0;
  QElapsedTimer lastNote_;
};
