/*
 * Counts the live connections of each listening port and decides whether each accepted socket may
 * stay. admit() applies the per-address cap first and then the total cap. When a cap is reached it
 * drops the oldest expendable connection, since live_ is kept in arrival order, or it refuses the
 * socket when none is expendable. A handler joins through add() and leaves through remove(),
 * called by the gate when it drops the handler or by the handler's own leaveGate(). Every gate is
 * also listed process-wide, so that running out of descriptors can free the oldest expendable
 * connection on any port.
 */
#include "ConnectionGate.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "SimLog.h"

namespace {
constexpr qint64 kNoteIntervalMs = 10000;  // a flood gets one log line per interval, not one per socket
constexpr int kAcceptRetryMs = 200;
constexpr int kListenBacklog = 1024;  // a burst of sockets must not leave a newcomer waiting for a second SYN
// Shared by all gates, so serial_ values compare ages across ports in recoverFromAcceptError.
qint64 gSerial = 0;

// Each gate adds itself here on construction and removes itself on destruction;
// recoverFromAcceptError walks the list.
QList<ConnectionGate*>& allGates() {
  static QList<ConnectionGate*> gates;
  return gates;
}
}  // namespace

GatedConnection::~GatedConnection() { leaveGate(); }

void GatedConnection::leaveGate() {
  if (gate_) gate_->remove(this);
}

ConnectionGate::ConnectionGate(const char* name, int perAddress, int total)
    : name_(name), perAddress_(perAddress), total_(total) {
  allGates() << this;
}

ConnectionGate::~ConnectionGate() {
  // Clears the back pointers, so a connection that outlives its gate finds gate_ null in
  // leaveGate() and never calls into the destroyed gate.
  for (GatedConnection* c : live_) c->gate_ = nullptr;
  allGates().removeOne(this);
}

void ConnectionGate::guard(QTcpServer& server) {
  server.setListenBacklogSize(kListenBacklog);
  QObject::connect(&server, &QTcpServer::acceptError, &server,
                   [this, &server](QAbstractSocket::SocketError error) { recoverFromAcceptError(server, error); });
}

QTcpSocket* ConnectionGate::nextAdmitted(QTcpServer& server) {
  while (QTcpSocket* socket = server.nextPendingConnection()) {
    // admit() may already have dropped an older connection to make room. A refused socket is
    // aborted and deleted later, and the loop tries the next pending one, so one call can discard
    // several sockets.
    if (admit(socket->peerAddress())) return socket;
    socket->abort();
    socket->deleteLater();
  }
  return nullptr;
}

bool ConnectionGate::admit(const QHostAddress& peer) {
  if (perAddress_ > 0) {
    const auto fromPeer =
        std::count_if(live_.begin(), live_.end(), [&](GatedConnection* c) { return c->peer == peer; });
    // Example: perAddress 3 with three live connections from this peer drops the oldest expendable
    // one from the same peer only. If none of the peer's three is expendable, the newcomer is
    // refused and the total cap is not checked.
    if (fromPeer >= perAddress_) {
      GatedConnection* victim = oldestExpendable(&peer);
      if (!victim) {
        note(true);
        return false;
      }
      dropConnection(victim);
    }
  }
  // Checked after any per-address drop, which has already lowered live_.size().
  if (live_.size() >= total_) {
    GatedConnection* victim = oldestExpendable(nullptr);
    if (!victim) {
      note(true);
      return false;
    }
    dropConnection(victim);
  }
  return true;
}

void ConnectionGate::add(GatedConnection* c) {
  c->gate_ = this;
  c->serial_ = ++gSerial;
  live_ << c;
}

void ConnectionGate::remove(GatedConnection* c) {
  live_.removeOne(c);
  c->gate_ = nullptr;
}

GatedConnection* ConnectionGate::oldestExpendable(const QHostAddress* from) const {
  // live_ is in arrival order, so the first match is the oldest.
  for (GatedConnection* c : live_)
    if (c->expendable() && (!from || c->peer == *from)) return c;
  return nullptr;
}

void ConnectionGate::dropConnection(GatedConnection* c) {
  // Removed before drop(), so the victim no longer counts and its later leaveGate() finds gate_
  // null and does nothing.
  remove(c);
  ++dropped_;
  note(false);
  c->drop();
}

void ConnectionGate::note(bool refused) {
  if (refused) ++refused_;
  // Within 10 s of the last note the counts only accumulate; the next call after the window logs
  // the totals and resets them.
  if (lastNote_.isValid() && lastNote_.elapsed() < kNoteIntervalMs) return;
  SimLog::note(QStringLiteral("%1: %2 idle connection(s) dropped, %3 refused (at most %4 per address, %5 in all)")
                   .arg(QString::fromLatin1(name_))
                   .arg(dropped_)
                   .arg(refused_)
                   .arg(perAddress_)
                   .arg(total_));
  dropped_ = refused_ = 0;
  lastNote_.start();
}

void ConnectionGate::recoverFromAcceptError(QTcpServer& server, QAbstractSocket::SocketError error) {
  GatedConnection* victim = nullptr;
  if (error == QAbstractSocket::SocketResourceError) {
    // Any expendable connection, on whichever port, is worth less than the one in the queue.
    for (ConnectionGate* gate : allGates()) {
      GatedConnection* c = gate->oldestExpendable(nullptr);
      // The smallest serial across all gates is the connection admitted first overall.
      if (c && (!victim || c->serial_ < victim->serial_)) victim = c;
    }
  }
  if (victim) {
    // Dropped through the victim's own gate, so that gate's list and counters change, not this
    // one's.
    victim->gate_->dropConnection(victim);
    server.resumeAccepting();
  } else {
    note(true);
    // Bound to the server as context, so the retry does not run if the server is destroyed within
    // the 200 ms.
    QTimer::singleShot(kAcceptRetryMs, &server, [s = &server] { s->resumeAccepting(); });
  }
}
