/*
 * Drives the razovevo-sim process and talks to it through blocking calls with fixed timeouts.
 * SimProcess starts the binary with all three ports set to 0, then learns the ports it actually
 * bound from its first stdout line; stop ends it and reports the exit code. webLogin chains four
 * HTTP exchanges: a login form that yields a cookie, the chat page, a validation form and a page
 * that holds a ticket. chatLogin hands that ticket to the chat port through a LineSocket. control
 * opens a new LineSocket for each command, and simStat reads one value out of the STATS reply.
 */
#include "SimHarness.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <csignal>

#ifndef RAZOVEVO_SIM_PATH
#error "RAZOVEVO_SIM_PATH must name the built razovevo-sim"
#endif

// ------------------------------------------------------------------ SimProcess

SimProcess::~SimProcess() { stop(); }

bool SimProcess::start(const QStringList& arguments, int maxOpenFiles) {
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->setStandardErrorFile(QProcess::nullDevice());
  // Port 0 lets the system pick free ports, so several simulators can run at once.
  const QStringList all = QStringList{"--http-port", "0", "--chat-port", "0", "--control-port", "0"} + arguments;
  // "$0" is the simulator path passed after the script, and "$@" passes on every argument. ulimit
  // sets the limit in the shell, and the exec'd simulator inherits it.
  if (maxOpenFiles > 0)  // the shell execs the service: the pid stays the service's
    process_->start(QStringLiteral("/bin/sh"),
                    QStringList{"-c", QStringLiteral("ulimit -n %1 && exec \"$0\" \"$@\"").arg(maxOpenFiles),
                                QStringLiteral(RAZOVEVO_SIM_PATH)} +
                        all);
  else
    process_->start(QStringLiteral(RAZOVEVO_SIM_PATH), all);
  if (!process_->waitForStarted(5000)) return false;
  QElapsedTimer t;
  t.start();
  while (!process_->canReadLine() && t.elapsed() < 5000) process_->waitForReadyRead(100);
  startLine = process_->readLine().trimmed();
  static const QRegularExpression re(
      R"(http=127\.0\.0\.1:(\d+) chat=127\.0\.0\.1:(\d+) control=127\.0\.0\.1:(\d+))");
  const auto m = re.match(QString::fromUtf8(startLine));
  if (!m.hasMatch()) return false;
  httpPort = static_cast<quint16>(m.captured(1).toUInt());
  chatPort = static_cast<quint16>(m.captured(2).toUInt());
  controlPort = static_cast<quint16>(m.captured(3).toUInt());
  return true;
}

int SimProcess::stop() {
  // If the process was never started, is gone already or crashed, the result is -1. Otherwise it
  // is the exit code of a normal exit.
  if (!process_ || process_->state() == QProcess::NotRunning) {
    const int code = process_ && process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    process_.reset();
    return code;
  }
  ::kill(static_cast<pid_t>(process_->processId()), SIGTERM);
  // After 5 s without exiting, the process is killed and the result is -1.
  if (!process_->waitForFinished(5000)) {
    process_->kill();
    process_->waitForFinished(2000);
    process_.reset();
    return -1;
  }
  const int code = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
  process_.reset();
  return code;
}

// ------------------------------------------------------------------ HTTP

QByteArray httpExchange(quint16 port, const QByteArray& path, const QByteArray& body, const QByteArray& cookie,
                        const QByteArray& referer, bool http10) {
  const QByteArray host = "127.0.0.1";
  QByteArray request;
  if (http10) {
    // An empty body means GET and any body means POST. HTTP/1.0 mode puts the absolute URL in the
    // request line and adds proxy-style headers.
    request += (body.isEmpty() ? "GET http://" : "POST http://") + host + path + " HTTP/1.0\r\n";
    request += "Pragma: no-cache\r\nProxy-Connection: Keep-Alive\r\n";
  } else {
    request += (body.isEmpty() ? "GET " : "POST ") + path + " HTTP/1.1\r\n";
  }
  // When no referer is given, the requested path itself is used.
  request += "Referer: http://" + host + (referer.isEmpty() ? path : referer) + "\r\n";
  request += "Content-Type: application/x-www-form-urlencoded\r\n";
  request += "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98; Win 9x 4.90)\r\n";
  request += "Accept: */*\r\n";
  request += "Accept-Language: fr\r\n";
  request += "Host: " + host + "\r\n";
  if (!body.isEmpty()) request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  if (!cookie.isEmpty()) request += "Cookie: " + cookie + "\r\n";
  request += "\r\n" + body;

  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  // A failed connection returns an empty answer. The parsers below turn that into an empty cookie
  // or ticket.
  if (!s.waitForConnected(3000)) return {};
  s.write(request);
  s.waitForBytesWritten(3000);
  QByteArray answer;
  QElapsedTimer t;
  t.start();
  // Reads until the server closes the connection or 5 s pass, so the answer is complete only if
  // the server closes it.
  while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000) {
    s.waitForReadyRead(200);
    answer += s.readAll();
  }
  answer += s.readAll();
  return answer;
}

QByteArray statusLine(const QByteArray& answer) {
  const qsizetype end = answer.indexOf("\r\n");
  // Returns the whole answer when it holds no CRLF.
  return end < 0 ? answer : answer.left(end);
}

QByteArray cookieOf(const QByteArray& answer) {
  for (const QByteArray& line : answer.split('\n')) {
    const qsizetype at = line.indexOf("Set-Cookie: ");
    if (at < 0) continue;
    const qsizetype semi = line.indexOf(';', at);
    if (semi < 0) continue;
    // 12 is the length of "Set-Cookie: ". For example, "Set-Cookie: ID=ab; path=/" gives "ID=ab".
    // Only the first header that holds a ';' counts.
    return line.mid(at + 12, semi - at - 12);
  }
  return {};
}

QByteArray ticketOf(const QByteArray& answer) {
  const QByteArray marker = "tempid\" value=\"";
  for (const QByteArray& line : answer.split('\n')) {
    const qsizetype at = line.indexOf(marker);
    if (at < 0) continue;
    // For example, a line holding name="tempid" value="X1" gives X1.
    const qsizetype end = line.indexOf('"', at + marker.size());
    if (end >= 0) return line.mid(at + marker.size(), end - at - marker.size());
  }
  return {};
}

bool hasHttpOkLine(const QByteArray& answer) {
  for (const QByteArray& line : answer.split('\n')) {
    const qsizetype at = line.indexOf("HTTP");
    // "OK" may appear anywhere after "HTTP" on a line, and any line of the answer can match, not
    // only the status line.
    if (at >= 0 && line.indexOf("OK", at + 4) >= 0) return true;
  }
  return false;
}

QByteArray webLogin(quint16 port, const QByteArray& login, const QByteArray& password, const Alias& alias,
                    QByteArray* cookieOut) {
  const QByteArray chatPath = "/Bin/VuroClub/Chat/chat.jsp";
  const QByteArray cookie = cookieOf(httpExchange(
      port, "/scripts/baltop", "LOGIN1=" + login + "&PASSWORD1=" + password.left(8) + "&Enter=+Entrer+&TZ=0"));
  // The cookie is passed on even when empty, so the caller can see that the first step failed.
  if (cookieOut) *cookieOut = cookie;
  if (cookie.isEmpty()) return {};
  if (!hasHttpOkLine(httpExchange(port, chatPath, {}, cookie))) return {};
  QByteArray status = alias.friendsMessage;
  // Only the status message has its spaces turned into '+'. The other fields are sent as they are.
  status.replace(' ', '+');
  // g is 1 - sex, so sex 0 is sent as g=1 and sex 1 as g=0.
  const QByteArray validation = "pager=0&nickname=" + alias.pseudo + "&a=" + QByteArray::number(alias.age) +
                                "&c=" + alias.town + "&g=" + QByteArray::number(1 - alias.sex) +
                                (alias.invisible ? "&invisible=1" : "&invisible=0") + "&status=" + status +
                                "&r1=France&version=java&res=800&room0=France";
  if (!hasHttpOkLine(httpExchange(port, "/Bin/VuroClub/Chat/valideChat.jsp", validation, cookie, chatPath)))
    return {};
  return ticketOf(httpExchange(port, "/a.jsp",
                               "room0=France&tempid=1&res=800&mode=0&port=6666&httpport=80&prefs=2048", cookie,
                               chatPath));
}

// ------------------------------------------------------------------ LineSocket

bool LineSocket::connectTo(quint16 port) {
  socket_.connectToHost(QHostAddress::LocalHost, port);
  return socket_.waitForConnected(3000);
}

// The buffer outlives each call, so bytes after a newline wait for the next call. The returned
// line drops only the '\n'.
bool LineSocket::readLine(QByteArray& line, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    const qsizetype lf = buffer_.indexOf('\n');
    if (lf >= 0) {
      line = buffer_.left(lf);
      buffer_.remove(0, lf + 1);
      return true;
    }
    const qint64 left = timeoutMs - t.elapsed();
    // On timeout or disconnect, whatever is left is drained once more. If that completes a line,
    // the loop returns it instead of failing.
    if (left <= 0 || socket_.state() != QAbstractSocket::ConnectedState) {
      buffer_ += socket_.readAll();
      if (buffer_.contains('\n')) continue;
      return false;
    }
    socket_.waitForReadyRead(static_cast<int>(qMin<qint64>(left, 100)));
    buffer_ += socket_.readAll();
  }
}

QByteArray LineSocket::next(int timeoutMs) {
  QByteArray line;
  // The "<timeout>" marker lets tests compare strings directly instead of checking a flag.
  return readLine(line, timeoutMs) ? line : QByteArray("<timeout>");
}

QByteArray LineSocket::waitFor(const QByteArray& prefix, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  QByteArray line;
  while (t.elapsed() < timeoutMs) {
    // Lines without the prefix are consumed and dropped. Each read gets the remaining time, at
    // least 1 ms.
    if (!readLine(line, static_cast<int>(qMax<qint64>(1, timeoutMs - t.elapsed())))) break;
    if (line.startsWith(prefix)) return line;
  }
  return "<timeout waiting for " + prefix + ">";
}

bool LineSocket::silentFor(int ms) {
  QByteArray line;
  // Returns true when no complete line arrives within ms. A line that does arrive is consumed.
  return !readLine(line, ms);
}

bool LineSocket::waitClosed(int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // Keeps reading into the buffer, so lines that arrived before the close can still be read
  // afterwards.
  while (socket_.state() == QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
    socket_.waitForReadyRead(100);
    buffer_ += socket_.readAll();
  }
  return socket_.state() != QAbstractSocket::ConnectedState;
}

void LineSocket::send(const QByteArray& bytes) {
  socket_.write(bytes);
  socket_.waitForBytesWritten(3000);
}

void LineSocket::close() {
  if (socket_.state() == QAbstractSocket::ConnectedState) {
    socket_.disconnectFromHost();
    // The disconnect may already be complete, so the wait happens only when it is not.
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.waitForDisconnected(1000);
  }
}

// ------------------------------------------------------------------ chat login and control

std::unique_ptr<ChatUserProbe> chatLogin(const SimProcess& sim, const QByteArray& login,
                                         const QByteArray& password, const Alias& alias, QByteArray* cookie) {
  const QByteArray ticket = webLogin(sim.httpPort, login, password, alias, cookie);
  // Every failure returns nullptr, including an empty ticket, a refused chat port, a first line
  // not starting with "100", or a malformed identity line.
  if (ticket.isEmpty()) return nullptr;
  auto user = std::make_unique<ChatUserProbe>();
  if (!user->chat.connectTo(sim.chatPort)) return nullptr;
  if (!user->chat.next().startsWith("100")) return nullptr;
  // The flag is 128 for an invisible alias and 0 otherwise.
  user->chat.sendLine("0\t" + QByteArray(alias.invisible ? "128" : "0") + '\t' + ticket);
  // Always reads five lines, and a missing one becomes "<timeout>". The first line must have five
  // tab-separated fields starting with "0". The key and the pseudo are fields 1 and 4.
  for (int i = 0; i < 5; ++i) user->welcome << user->chat.next();
  const QList<QByteArray> identity = user->welcome[0].split('\t');
  if (identity.size() != 5 || identity[0] != "0") return nullptr;
  user->key = identity[1];
  user->pseudo = identity[4];
  return user;
}

QList<QByteArray> control(quint16 port, const QByteArray& command) {
  LineSocket c;
  if (!c.connectTo(port)) return {"<no control port>"};
  c.sendLine(command);
  QList<QByteArray> out{c.next()};
  const QList<QByteArray> words = out[0].split(' ');
  bool isCount = false;
  // "OK 3" makes it read three more lines. "OK clients=2" also has two words, but toInt fails, so
  // isCount stays false and only the first line is kept.
  const int n = words.size() == 2 && words[0] == "OK" ? words[1].toInt(&isCount) : 0;
  for (int i = 0; isCount && i < n; ++i) out << c.next();
  c.close();
  return out;
}

qint64 simStat(quint16 controlPort, const QByteArray& name) {
  const QList<QByteArray> answer = control(controlPort, "STATS");
  if (answer.isEmpty() || !answer[0].startsWith("OK ")) return -1;
  for (const QByteArray& pair : answer[0].mid(3).split(' ')) {
    const qsizetype eq = pair.indexOf('=');
    // For example, the reply "OK clients=2 rooms=1" with name "rooms" gives 1. The result is -1
    // when the reply is not OK or the name is absent.
    if (eq > 0 && pair.left(eq) == name) return pair.mid(eq + 1).toLongLong();
  }
  return -1;
}
