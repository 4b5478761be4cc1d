/*
 * Serves the loopback control port. Each socket gathers its bytes in a per-socket property, splits
 * them on LF, and passes every line to execute(), whose answers are written back in order.
 * execute() splits a line into a case-insensitive command, a user field and the remaining
 * argument. Service-wide commands use only the command or the rest of the line, while per-user
 * commands resolve the user through ChatServer::find and act on that ChatConnection. unescape()
 * and escaped() use the same backslash notation, so SEND input and SENT output share one format.
 */
#include "ControlServer.h"

#include <QTcpSocket>
#include <QTimer>

#include "AccountStore.h"
#include "ChatConnection.h"
#include "ChatServer.h"
#include "ChatWorld.h"
#include "HttpServer.h"
#include "Room.h"
#include "SimLog.h"

namespace {
// An unterminated tail longer than this closes the connection.
constexpr qsizetype kMaxControlLine = 256 * 1024;

// The first line's count must equal the number of lines after it (twelve), matching the "OK <n>"
// list format.
const char* kHelp =
    "OK 12\n"
    "HELP                    this list\n"
    "USERS                   logged-in chat users: key TAB pseudo TAB login TAB room\n"
    "SEND <user> <line>      send <line> + LF to the user (escapes \\t \\n \\r \\\\ \\xHH)\n"
    "SENDRAW <user> <bytes>  send the bytes as they are, nothing added\n"
    "CLOSE <user>            close the user's chat connection\n"
    "SENT <user>             what the user has sent, one line each (\"667\" for a pong), the newest 1 MiB\n"
    "CLEAR <user>            forget what the user has sent\n"
    "PING <user>             send a 555 ping now\n"
    "MUTE on|off             stop (or resume) answering on the web and chat ports\n"
    "STATS                   accounts= sessions= tickets= web= chat= recorded= (bytes kept for SENT)\n"
    "STOP                    stop the service\n"
    "<user> is a key, else a pseudo, else a login (newest connection first)\n";

// Other control bytes become \x and two lowercase hex digits, e.g. 0x1b becomes \x1b. Bytes from
// 0x20 up, including 0x7F and every byte above 0x7F, pass unchanged.
QByteArray escaped(const QByteArray& bytes) {
  QByteArray out;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else if (u < 0x20) out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    else out += c;
  }
  return out;
}
}  // namespace

ControlServer::ControlServer(ChatServer& chat, ChatWorld& world, HttpServer& http, AccountStore& accounts,
                             QObject* parent)
    : QObject(parent), chat_(chat), world_(world), http_(http), accounts_(accounts) {
  connect(&server_, &QTcpServer::newConnection, this, &ControlServer::onNewConnection);
  // Qt stops accepting after an error (say, out of file descriptors): try again shortly.
  connect(&server_, &QTcpServer::acceptError, this,
          [this] { QTimer::singleShot(200, &server_, [this] { server_.resumeAccepting(); }); });
}

bool ControlServer::listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

void ControlServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // The server already listens on LocalHost only; this also closes any peer that is not
    // loopback.
    if (!socket->peerAddress().isLoopback()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Parented here, so sockets still open are deleted together with the control server.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

QByteArray ControlServer::unescape(const QByteArray& text) {
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A backslash as the very last byte is copied as is.
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const char n = text[++i];
    if (n == 't') out += '\t';
    else if (n == 'n') out += '\n';
    else if (n == 'r') out += '\r';
    else if (n == '\\') out += '\\';
    else if (n == 'x' && i + 2 < text.size()) {
      bool ok = false;
      const int v = text.mid(i + 1, 2).toInt(&ok, 16);
      if (ok) {
        out += static_cast<char>(v);
        i += 2;
      } else {
        out += "\\x";
      }
    } else {
      // An unknown escape is kept verbatim, backslash included.
      out += '\\';
      out += n;
    }
  }
  return out;
}

void ControlServer::onReadyRead(QTcpSocket* socket) {
  // The partial line left from earlier reads is stored as a dynamic property of the socket, so
  // each connection has its own buffer.
  QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
  qsizetype lf;
  while ((lf = buffer.indexOf('\n')) >= 0) {
    QByteArray line = buffer.left(lf);
    buffer.remove(0, lf + 1);
    if (line.endsWith('\r')) line.chop(1);
    SimLog::line("ctl", "control", '<', line);
    const QByteArray answer = execute(line);
    SimLog::line("ctl", "control", '>', answer);
    socket->write(answer);
  }
  // Tested only after every complete line has been consumed, so only the unterminated tail counts
  // against the limit.
  if (buffer.size() > kMaxControlLine) {
    socket->write("ERR line too long\n");
    socket->disconnectFromHost();
    buffer.clear();
  }
  // Written back even after clear(), so the next read starts from the right remainder.
  socket->setProperty("buffer", buffer);
}

QByteArray ControlServer::execute(const QByteArray& line) {
  const qsizetype sp1 = line.indexOf(' ');
  // Only the command is upper-cased; the user and the argument keep their case.
  const QByteArray command = (sp1 < 0 ? line : line.left(sp1)).toUpper();
  const QByteArray rest = sp1 < 0 ? QByteArray() : line.mid(sp1 + 1);
  const qsizetype sp2 = rest.indexOf(' ');
  // Example: "SEND bob a b" gives command SEND, user "bob" and argument "a b". MUTE instead reads
  // the whole rest of the line.
  const QString user = QString::fromUtf8(sp2 < 0 ? rest : rest.left(sp2));
  const QByteArray argument = sp2 < 0 ? QByteArray() : rest.mid(sp2 + 1);

  if (command.isEmpty()) return "ERR empty command\n";
  if (command == "HELP") return kHelp;
  if (command == "USERS") {
    QByteArray out;
    int n = 0;
    for (ChatConnection* c : chat_.connections()) {
      if (!c->loggedIn()) continue;
      ++n;
      // A user in no room gets an empty fourth field.
      out += (c->key + '\t' + c->pseudo + '\t' + c->login + '\t' + (c->room ? c->room->ref() : QString()))
                 .toUtf8() +
             '\n';
    }
    return "OK " + QByteArray::number(n) + '\n' + out;
  }
  if (command == "MUTE") {
    const QByteArray a = rest.trimmed().toLower();
    // Trimmed and lower-cased first, so "ON " works. One switch mutes the chat world and the web
    // server together.
    if (a != "on" && a != "off" && a != "1" && a != "0") return "ERR MUTE on|off\n";
    const bool on = a == "on" || a == "1";
    world_.setMuted(on);
    http_.setMuted(on);
    return on ? "OK muted\n" : "OK unmuted\n";
  }
  if (command == "STATS") {
    const AccountStore::Counts counts = accounts_.counts();
    qsizetype recorded = 0;
    for (ChatConnection* c : chat_.connections()) recorded += c->receivedBytes();
    return QStringLiteral("OK accounts=%1 sessions=%2 tickets=%3 web=%4 chat=%5 recorded=%6\n")
        .arg(counts.accounts)
        .arg(counts.sessions)
        .arg(counts.tickets)
        .arg(http_.connectionCount())
        .arg(chat_.connections().size())
        .arg(recorded)
        .toLatin1();
  }
  if (command == "STOP") {
    emit stopRequested();
    return "OK stopping\n";
  }
  // Only these six commands take a user; any other command is answered as unknown.
  if (command != "SEND" && command != "SENDRAW" && command != "CLOSE" && command != "SENT" && command != "CLEAR" &&
      command != "PING")
    return "ERR unknown command " + command + '\n';
  if (user.isEmpty()) return "ERR no user given\n";
  ChatConnection* c = chat_.find(user);
  if (!c) return "ERR no such user " + user.toUtf8() + '\n';
  if (command == "SEND") {
    // SEND appends the LF after unescaping; SENDRAW appends nothing.
    c->writeRaw(unescape(argument) + '\n');
  } else if (command == "SENDRAW") {
    c->writeRaw(unescape(argument));
  } else if (command == "CLOSE") {
    c->close();
  } else if (command == "PING") {
    c->sendPing();
  } else if (command == "CLEAR") {
    c->clearReceived();
  } else {  // SENT
    // Each recorded line is escaped, so an embedded LF or CR cannot split the list.
    QByteArray out = "OK " + QByteArray::number(c->received().size()) + '\n';
    for (const QByteArray& l : c->received()) out += escaped(l) + '\n';
    return out;
  }
  // Action commands answer with the resolved key, showing which connection a pseudo or login
  // matched.
  return "OK " + c->key.toUtf8() + '\n';
}
