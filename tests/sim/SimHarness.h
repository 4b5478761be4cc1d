#pragma once
// A scripted client for razovevo-sim, written from the wire format: the
// service process, raw HTTP requests as the client builds them, chat lines,
// and the control port.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <memory>

// The service, started as a child process on free ports.
class SimProcess {
 public:
  ~SimProcess();
  // Adds the port options itself; maxOpenFiles > 0 starts it under that file descriptor limit.
  bool start(const QStringList& arguments, int maxOpenFiles = 0);
  int stop();                                // SIGTERM; exit code, -1 on crash or hang
  quint16 httpPort = 0, chatPort = 0, controlPort = 0;
  QByteArray startLine;

 private:
  std::unique_ptr<QProcess> process_;
};

// One HTTP exchange on a fresh connection, byte-exact as the client sends it:
// returns everything the server wrote until it closed.
QByteArray httpExchange(quint16 port, const QByteArray& path, const QByteArray& body = {},
                        const QByteArray& cookie = {}, const QByteArray& referer = {}, bool http10 = false);
QByteArray statusLine(const QByteArray& answer);
QByteArray cookieOf(const QByteArray& answer);  // "name=value" from "Set-Cookie: name=value;", or empty
QByteArray ticketOf(const QByteArray& answer);  // text after tempid" value=" up to '"', or empty
bool hasHttpOkLine(const QByteArray& answer);   // a line with "HTTP" and later "OK"

struct Alias {
  QByteArray pseudo;
  int age = 30;
  int sex = 1;  // 0 woman, 1 man, -1 not stated
  QByteArray town = "Paris";
  QByteArray friendsMessage = "En ligne";
  bool invisible = false;
};

// The four web requests of the login; returns the ticket (empty on any failure),
// and the session's cookie ("name=value") through `cookie` when given.
QByteArray webLogin(quint16 port, const QByteArray& login, const QByteArray& password, const Alias& alias,
                    QByteArray* cookie = nullptr);

// A line-oriented socket with timeouts.
class LineSocket {
 public:
  bool connectTo(quint16 port);
  bool readLine(QByteArray& line, int timeoutMs = 3000);  // without LF
  QByteArray next(int timeoutMs = 3000);                  // the next line, "<timeout>" if none
  QByteArray waitFor(const QByteArray& prefix, int timeoutMs = 5000);  // skips other lines
  bool silentFor(int ms);                                 // no complete line arrives within ms
  bool waitClosed(int timeoutMs = 3000);                  // the peer closes
  void send(const QByteArray& bytes);
  void sendLine(const QByteArray& line) { send(line + '\n'); }
  void close();
  QTcpSocket& socket() { return socket_; }

 private:
  QTcpSocket socket_;
  QByteArray buffer_;
};

// A logged-in chat user: greeting done, welcome lines read.
struct ChatUserProbe {
  LineSocket chat;
  QByteArray key;
  QByteArray pseudo;
  QList<QByteArray> welcome;  // the lines after "100": 0, 330, 332, 26, 84
};
std::unique_ptr<ChatUserProbe> chatLogin(const SimProcess& sim, const QByteArray& login,
                                         const QByteArray& password, const Alias& alias,
                                         QByteArray* cookie = nullptr);

// The control port: one command, the answer's lines ("OK n" + n lines for lists).
QList<QByteArray> control(quint16 port, const QByteArray& command);
// One figure of the control port's STATS line ("name=value"), -1 when absent.
qint64 simStat(quint16 controlPort, const QByteArray& name);
