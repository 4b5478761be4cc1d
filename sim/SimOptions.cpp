/*
 * Reads the command line with QCommandLineParser into the SimOptions fields, checking each value
 * and printing help, version or an error itself. It returns true only when the program should go
 * on; otherwise exitCode is 0 after help or version and 2 after any error. Values the parser has
 * defaults for are always assigned; control port and seed change only when given.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QTextStream>

namespace {
// Accepts a decimal value up to 65535, and zero only when allowZero is set; port is left untouched
// on failure.
bool readPort(const QString& text, quint16& port, bool allowZero) {
  bool ok = false;
  const uint value = text.toUInt(&ok);
  if (!ok || value > 65535 || (!allowZero && value == 0)) return false;
  port = static_cast<quint16>(value);
  return true;
}
}  // namespace

bool SimOptions::parse(const QStringList& arguments, int& exitCode) {
  QCommandLineParser p;
  // The description is what --help prints.
  p.setApplicationDescription(
      "razovevo-sim: a simulated Razovevo service on loopback, for live demos\n"
      "and end-to-end tests of VuroClient3. It serves the four web login\n"
      "requests (/scripts/baltop, /Bin/VuroClub/Chat/chat.jsp,\n"
      "/Bin/VuroClub/Chat/valideChat.jsp, /a.jsp), the web pages the client\n"
      "opens, and the chat line protocol (rooms, members, private dialogues,\n"
      "friends, search, room lists), with optional demo bots.\n"
      "\n"
      "Accounts: 'demo' (password 'demo') always exists; login 'refus' is\n"
      "always refused. Without --account any other login is accepted with\n"
      "any non-empty password (demo mode); with --account only the listed\n"
      "accounts (and 'demo') may log in. A made-up demo account is forgotten\n"
      "with its last web session, ticket and chat connection.\n"
      "Each of the web and chat ports takes at most --max-connections-per-address\n"
      "connections from one address (500 web and 1000 chat in all): when full,\n"
      "the oldest connection still waiting (no whole web request yet, no chat\n"
      "login yet) or closing is closed to make room. A web connection that has\n"
      "sent no whole request within 10 seconds is closed.\n"
      "Port 0 means: pick a free port (see --ports-file). The ports in use\n"
      "are printed on one line at start-up: http=ADDR:PORT chat=ADDR:PORT ...\n"
      "SIGINT or SIGTERM stops the service cleanly.");
  // parse() below only reports help and version as set and does not act on them, so both are
  // handled after it.
  p.addHelpOption();
  p.addVersionOption();
  QCommandLineOption httpPortOpt({"p", "http-port"}, "Web server port (default 8080; 0: free port).", "port", "8080");
  QCommandLineOption chatPortOpt({"c", "chat-port"}, "Chat server port (default 6666; 0: free port).", "port", "6666");
  QCommandLineOption bindOpt({"b", "bind"}, "Address to listen on for web and chat (default 127.0.0.1).", "address", "127.0.0.1");
  QCommandLineOption botsOpt("bots", "Start the demo bots (the default).");
  QCommandLineOption noBotsOpt("no-bots", "No demo bots (permanent rooms stay, empty).");
  QCommandLineOption controlOpt("control-port",
      "Open the control port for tests on 127.0.0.1 (off by default; 0: free port). "
      "Line commands: HELP, USERS, SEND, SENDRAW, CLOSE, SENT, CLEAR, PING, MUTE, STATS, STOP.",
      "port");
  QCommandLineOption seedOpt("seed", "Seed of the bots' randomness (default: from the clock).", "number");
  QCommandLineOption verboseOpt("verbose", "Log every line in and out (chat, web, control) on stderr.");
  QCommandLineOption pingOpt("ping-interval", "Seconds between 555 pings to each chat user (default 60; 0: never).", "seconds", "60");
  QCommandLineOption accountOpt("account",
      "Add an account login:password[:friend1,friend2,...] (repeatable). "
      "With at least one, unknown logins are refused.", "account");
  QCommandLineOption perAddressOpt("max-connections-per-address",
      "Connections one address may hold on each of the web and chat ports (default 64; 0: no limit).", "number",
      "64");
  QCommandLineOption sessionTimeoutOpt("session-timeout",
      "Seconds after which an unused web session ends, unless a chat connection of it lives (default 1800).",
      "seconds", "1800");
  QCommandLineOption portsFileOpt("ports-file",
      "Write HTTP_PORT=, CHAT_PORT= and CONTROL_PORT= lines to this file once listening.", "file");
  p.addOptions({httpPortOpt, chatPortOpt, bindOpt, botsOpt, noBotsOpt, controlOpt, seedOpt,
                verboseOpt, pingOpt, perAddressOpt, sessionTimeoutOpt, accountOpt, portsFileOpt});

  QTextStream err(stderr);
  // Unknown options or a missing option value end here with exit code 2.
  if (!p.parse(arguments)) {
    err << "razovevo-sim: " << p.errorText() << "\n";
    exitCode = 2;
    return false;
  }
  if (p.isSet("help")) {
    QTextStream(stdout) << p.helpText();
    exitCode = 0;
    return false;
  }
  if (p.isSet("version")) {
    QTextStream(stdout) << "razovevo-sim 1.0\n";
    exitCode = 0;
    return false;
  }
  // Every check below reports through fail, which prints the reason and sets exit code 2.
  auto fail = [&](const QString& message) {
    err << "razovevo-sim: " << message << "\n";
    exitCode = 2;
    return false;
  };
  // Port 0 is accepted for both servers and asks for a free port.
  if (!readPort(p.value(httpPortOpt), httpPort, true)) return fail("bad --http-port");
  if (!readPort(p.value(chatPortOpt), chatPort, true)) return fail("bad --chat-port");
  if (!bindAddress.setAddress(p.value(bindOpt))) return fail("bad --bind address");
  // --no-bots turns the bots off unless --bots is also given, which wins.
  bots = !p.isSet(noBotsOpt) || p.isSet(botsOpt);
  // The control port opens only when the option is present, and its value 0 is kept as a free-port
  // request.
  if (p.isSet(controlOpt)) {
    controlEnabled = true;
    if (!readPort(p.value(controlOpt), controlPort, true)) return fail("bad --control-port");
  }
  if (p.isSet(seedOpt)) {
    bool ok = false;
    seed = p.value(seedOpt).toUInt(&ok);
    if (!ok) return fail("bad --seed");
    seedGiven = true;
  } else {
    // Without --seed the milliseconds since the epoch, cut to 32 bits, seed the bots, and
    // seedGiven stays false.
    seed = static_cast<quint32>(QDateTime::currentMSecsSinceEpoch());
  }
  verbose = p.isSet(verboseOpt);
  bool ok = false;
  // One ok flag serves the three integer checks; each toInt call sets it again.
  pingIntervalSeconds = p.value(pingOpt).toInt(&ok);
  if (!ok || pingIntervalSeconds < 0) return fail("bad --ping-interval");
  maxConnectionsPerAddress = p.value(perAddressOpt).toInt(&ok);
  if (!ok || maxConnectionsPerAddress < 0) return fail("bad --max-connections-per-address");
  sessionTimeoutSeconds = p.value(sessionTimeoutOpt).toInt(&ok);
  // The session timeout must be at least one second, while the ping interval and the per-address
  // limit accept 0.
  if (!ok || sessionTimeoutSeconds < 1) return fail("bad --session-timeout");
  accounts = p.values(accountOpt);
  // An account needs a non-empty login and at least one colon, so login: with an empty password
  // passes; the rest of the format is not checked here.
  for (const QString& a : accounts)
    if (a.section(':', 0, 0).isEmpty() || a.count(':') < 1) return fail("bad --account " + a);
  // An empty path means no ports file is written.
  portsFile = p.value(portsFileOpt);
  return true;
}
