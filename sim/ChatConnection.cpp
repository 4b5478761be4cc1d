/*
 * Drives one client socket through the states Greeting, Chatting and Closed. The constructor sends
 * a welcome line and gives the client 60 s to present a valid ticket. onGreeting takes the ticket
 * from the account store, fills the presence fields and enters the world; after that, decoded
 * lines go to ChatWorld::handle. finish performs teardown: it leaves the world, releases the
 * account, leaves the gate, emits finished and schedules deletion. The finishing_ flag makes
 * repeated triggers run it only once.
 */
#include "ChatConnection.h"

#include <QTcpSocket>
#include <QTimer>

#include "AccountStore.h"
#include "ChatWorld.h"
#include "SimLog.h"
#include "Wire.h"

namespace {
// Checked after each write: more than 4 MiB queued in the socket means the peer is not reading,
// and the connection is aborted.
constexpr qint64 kMaxPendingOutput = 4 * 1024 * 1024;       // a client that never reads is dropped
constexpr qint64 kReadChunkBytes = 256 * 1024;
constexpr int kGreetingTimeoutMs = 60000;
// Numbers connections for log tags (c1, c2, ...). It is never reset.
int gCounter = 0;
}  // namespace

ChatConnection::ChatConnection(QTcpSocket* socket, ChatWorld& world, AccountStore& accounts,
                               int pingIntervalSeconds, QObject* parent)
    : QObject(parent),
      socket_(socket),
      world_(world),
      accounts_(accounts),
      pingTimer_(new QTimer(this)),
      greetingTimer_(new QTimer(this)) {
  // Reparenting makes the socket die with this connection.
  socket_->setParent(this);
  socket_->setReadBufferSize(kReadChunkBytes);  // a fast sender waits in the system's buffers, not in ours
  peer = socket_->peerAddress();
  tag_ = QStringLiteral("c%1").arg(++gCounter);
  connect(socket_, &QTcpSocket::readyRead, this, &ChatConnection::onReadyRead);
  connect(socket_, &QTcpSocket::disconnected, this, &ChatConnection::finish);
  // Errors that occur while the socket is still connected are left to the disconnected signal.
  // Otherwise the connection finishes here.
  connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
    if (socket_->state() != QAbstractSocket::ConnectedState) finish();
  });
  // With a non-positive setting, the ping timer stays unconnected with interval 0, so onGreeting
  // never starts it.
  if (pingIntervalSeconds > 0) {
    pingTimer_->setInterval(pingIntervalSeconds * 1000);
    connect(pingTimer_, &QTimer::timeout, this, &ChatConnection::sendPing);
  }
  greetingTimer_->setSingleShot(true);
  connect(greetingTimer_, &QTimer::timeout, this, &ChatConnection::close);
  greetingTimer_->start(kGreetingTimeoutMs);
  // The server speaks first.
  deliver({"100", QStringLiteral("Bienvenue sur le chat de Razovevo")});
}

ChatConnection::~ChatConnection() {
  // Deleted with the server while still logged in (service stopping): leave
  // the world first, so that nobody keeps a pointer to this presence.
  if (state_ == State::Chatting) world_.leave(this);
  releaseAccount();
}

void ChatConnection::deliver(const QStringList& fields) {
  if (world_.muted()) return;
  writeRaw(Wire::encode(fields) + '\n');
}

void ChatConnection::writeRaw(const QByteArray& bytes) {
  // Writes are dropped once the state is Closed or the socket is disconnected. On overflow the
  // state becomes Closed at once, so later writes stop. The abort and finish are deferred to the
  // event loop, outside the current write call.
  if (state_ == State::Closed || socket_->state() != QAbstractSocket::ConnectedState) return;
  SimLog::line("chat", tag_, '>', bytes);
  socket_->write(bytes);
  if (socket_->bytesToWrite() > kMaxPendingOutput) {
    SimLog::note(tag_ + ": client does not read, dropped");
    state_ = State::Closed;
    QTimer::singleShot(0, this, [this] { socket_->abort(); finish(); });
  }
}

void ChatConnection::sendPing() {
  if (state_ == State::Chatting) deliver({"555", key, pseudo});
}

// Tries a graceful close first; a socket still open after 5 s is aborted. When finish has already
// run, it has set Closed and left the world, so the last two steps act only when it has not run.
void ChatConnection::close() {
  if (socket_->state() == QAbstractSocket::ConnectedState) socket_->disconnectFromHost();
  if (socket_->state() == QAbstractSocket::UnconnectedState) finish();
  else QTimer::singleShot(5000, this, [this] { socket_->abort(); finish(); });
  if (state_ == State::Chatting) world_.leave(this);
  if (!finishing_) state_ = State::Closed;
}

void ChatConnection::releaseAccount() {
  if (holdsAccount_) accounts_.connectionEnded(cookieValue_, login);
  holdsAccount_ = false;
}

// Override used through GatedConnection. It does nothing once teardown has begun.
void ChatConnection::drop() {
  if (finishing_) return;
  socket_->abort();
  finish();
}

void ChatConnection::onReadyRead() {
  buffer_ += socket_->readAll();
  // A Closed state, set by close, refuse or an overflow, stops processing even when data is still
  // buffered.
  while (state_ != State::Closed) {
    // The client's answer to 555 is "667" without LF: strip it before cutting lines.
    if (buffer_.startsWith("667")) {
      SimLog::line("chat", tag_, '<', "667");
      received_.append("667");
      buffer_.remove(0, 3);
      continue;
    }
    const qsizetype lf = buffer_.indexOf('\n');
    // An oversize line stops the loop and is handled by the check after it.
    if (lf < 0 || lf > kMaxLineBytes) break;
    QByteArray line = buffer_.left(lf);
    buffer_.remove(0, lf + 1);
    // Accepts CRLF as well as LF.
    if (line.endsWith('\r')) line.chop(1);
    SimLog::line("chat", tag_, '<', line);
    received_.append(line);
    processLine(line);
  }
  // Closes when a complete line exceeds 64 KiB, or when more than 64 KiB has built up without an
  // LF. For example, 70 000 bytes with no LF closes the connection, while 60 000 bytes waits for
  // more data.
  const qsizetype lf = buffer_.indexOf('\n');
  if (lf > kMaxLineBytes || (lf < 0 && buffer_.size() > kMaxLineBytes)) {
    SimLog::note(tag_ + ": line too long, connection closed");
    buffer_.clear();
    close();
  }
}

void ChatConnection::processLine(const QByteArray& line) {
  if (state_ == State::Greeting) {
    onGreeting(line);
  } else if (state_ == State::Chatting && !line.isEmpty() && !world_.muted()) {
    world_.handle(this, Wire::decode(line));
  }
}

// Expects exactly three fields; a second field of 128 asks for invisibility. A bad parse or a
// ticket the store does not return leads to refuse, which closes the connection.
void ChatConnection::onGreeting(const QByteArray& line) {
  if (world_.muted()) return;
  const QStringList f = Wire::decode(line);
  // "0", TAB, 0 or 128, TAB, ticket
  if (f.size() != 3 || f[0] != "0" || (f[1] != "0" && f[1] != "128")) return refuse(line);
  const std::optional<Ticket> ticket = accounts_.takeTicket(f[2]);
  if (!ticket) return refuse(line);
  greetingTimer_->stop();
  if (world_.connectionCountOfLogin(ticket->login) >= ChatWorld::kMaxConnectionsPerLogin) {
    writeRaw("14\n");
    close();
    return;
  }
  key = world_.newKey("u");
  login = ticket->login;
  cookieValue_ = ticket->cookieValue;
  accounts_.connectionStarted(cookieValue_, login);
  holdsAccount_ = true;
  pseudo = ticket->alias.pseudo;
  age = ticket->alias.age;
  sex = ticket->alias.sex;
  town = ticket->alias.town;
  friendsMessage = ticket->alias.friendsMessage;
  invisible = ticket->alias.invisible || f[1] == "128";
  // Flags become 128 for invisible clients and 0 otherwise, replacing any earlier value.
  flags = invisible ? 128 : 0;
  state_ = State::Chatting;
  tag_ += ':' + pseudo;
  world_.enter(this);
  if (pingTimer_->interval() > 0) pingTimer_->start();
}

void ChatConnection::refuse(const QByteArray& line) {
  Q_UNUSED(line);
  deliver({"77", Wire::styled(1, 2, QStringLiteral("Connexion refusée : ticket de connexion invalide ou déjà utilisé."))});
  close();
}

void ChatConnection::finish() {
  if (finishing_) return;
  finishing_ = true;
  if (state_ == State::Chatting) world_.leave(this);
  state_ = State::Closed;
  pingTimer_->stop();
  greetingTimer_->stop();
  releaseAccount();
  leaveGate();
  emit finished(this);
  deleteLater();
}
