#pragma once
// Command-line options of razovevo-sim.
#include <QHostAddress>
#include <QString>
#include <QStringList>

struct SimOptions {
  quint16 httpPort = 8080;
  quint16 chatPort = 6666;
  QHostAddress bindAddress{QHostAddress::LocalHost};
  bool bots = true;
  bool controlEnabled = false;    // the control port is off unless asked for
  quint16 controlPort = 0;        // 0 with controlEnabled: any free port
  bool seedGiven = false;
  quint32 seed = 0;
  bool verbose = false;
  int pingIntervalSeconds = 60;   // 555 pings; 0 disables them
  int maxConnectionsPerAddress = 64;  // on each of the web and chat ports; 0: no limit per address
  int sessionTimeoutSeconds = 1800;   // an unused web session ends (not while it has a chat connection)
  QStringList accounts;           // "login:password[:friend1,friend2]"
  QString portsFile;              // where to write the ports once listening

  // Parses the arguments; prints help/version or an error and returns false
  // with exitCode set when the program must stop.
  bool parse(const QStringList& arguments, int& exitCode);
};
