/*
 * Builds the service's parts in dependency order: the account store, the chat world over it, the
 * web site over both, then the web and chat servers. start() opens the listeners, then the
 * optional control port and bots, writes the ports file and prints one status line; any failure
 * logs a note and returns false. The destructor tears down connections before bots and the world.
 */
#include "SimService.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>

#include "AccountStore.h"
#include "BotDirector.h"
#include "ChatServer.h"
#include "ChatWorld.h"
#include "ControlServer.h"
#include "HttpServer.h"
#include "Room.h"
#include "SimLog.h"
#include "WebSite.h"

// Members are built in declaration order, which matches the references each constructor takes, so
// reordering them in the header would hand out unbuilt objects.
SimService::SimService(const SimOptions& options, QObject* parent)
    : QObject(parent),
      options_(options),
      accounts_(std::make_unique<AccountStore>(options.sessionTimeoutSeconds)),
      world_(std::make_unique<ChatWorld>(*accounts_)),
      site_(std::make_unique<WebSite>(*accounts_, *world_)),
      http_(std::make_unique<HttpServer>(*site_, options.maxConnectionsPerAddress)),
      chat_(std::make_unique<ChatServer>(*world_, *accounts_, options.pingIntervalSeconds,
                                         options.maxConnectionsPerAddress)) {
  // Accounts from the command line are added once the store exists, before any server listens.
  for (const QString& entry : options_.accounts) accounts_->addAccountSpec(entry);
  createPermanentRooms();
}

SimService::~SimService() {
  // Connections first (they leave the world), then the bots, then the world.
  control_.reset();
  chat_.reset();
  bots_.reset();
  // The site, world and accounts then go as members, in reverse declaration order.
  http_.reset();
}

void SimService::createPermanentRooms() {
  struct Def {
    const char* name;
    int number;
    const char* description;
  };
  const Def defs[] = {
      {"France", 1, "Le salon principal de Razovevo : bienvenue à tous !"},
      {"Amitié", 2, "Pour se faire des ami(e)s en toute simplicité"},
      {"Paris", 3, "Les Parisiens et ceux qui rêvent de Paris"},
      {"Musique", 4, "Partagez vos coups de cœur musicaux"},
      {"Cinéma", 5, "Films, séries et pop-corn"},
      {"Jeux", 6, "Devinettes, quiz et bonne humeur"},
  };
  // Six permanent rooms, numbered 1 to 6, all with the same note.
  for (const Def& d : defs)
    world_->addRoom(QString::fromUtf8(d.name), d.number, Room::Permanent, QStringLiteral("Salon officiel"),
                    QString::fromUtf8(d.description));
}

bool SimService::start() {
  if (!http_->listen(options_.bindAddress, options_.httpPort)) {
    SimLog::note(QStringLiteral("cannot listen on %1:%2 (web): %3")
                     .arg(options_.bindAddress.toString())
                     .arg(options_.httpPort)
                     .arg(http_->errorString()));
    return false;
  }
  // Each listener is tried in turn, and the first failure ends start() with a note.
  if (!chat_->listen(options_.bindAddress, options_.chatPort)) {
    SimLog::note(QStringLiteral("cannot listen on %1:%2 (chat): %3")
                     .arg(options_.bindAddress.toString())
                     .arg(options_.chatPort)
                     .arg(chat_->errorString()));
    return false;
  }
  if (options_.controlEnabled) {
    control_ = std::make_unique<ControlServer>(*chat_, *world_, *http_, *accounts_);
    // Queued, so a STOP command finishes its own handling before the service's stopRequested
    // fires.
    connect(control_.get(), &ControlServer::stopRequested, this, &SimService::stopRequested, Qt::QueuedConnection);
    if (!control_->listen(options_.controlPort)) {
      SimLog::note(QStringLiteral("cannot listen on 127.0.0.1:%1 (control): %2")
                       .arg(options_.controlPort)
                       .arg(control_->errorString()));
      return false;
    }
  }
  // Bots start only once the web and chat ports listen.
  if (options_.bots) {
    bots_ = std::make_unique<BotDirector>(*world_, *accounts_, options_.seed);
    bots_->start();
  }
  // Written after every listener is up, so ports chosen for port 0 are known.
  if (!options_.portsFile.isEmpty() && !writePortsFile()) {
    SimLog::note(QStringLiteral("cannot write %1").arg(options_.portsFile));
    return false;
  }
  const QString address = options_.bindAddress.toString();
  // Ports chosen for port 0 appear here with their real numbers.
  const QString line =
      QStringLiteral("razovevo-sim: http=%1:%2 chat=%1:%3 control=%4 bots=%5 seed=%6 accounts=%7\n")
          .arg(address)
          .arg(http_->port())
          .arg(chat_->port())
          .arg(control_ ? QStringLiteral("127.0.0.1:%1").arg(control_->port()) : QStringLiteral("off"))
          .arg(options_.bots ? "on" : "off")
          .arg(options_.seed)
          .arg(accounts_->demoMode() ? "demo" : "listed");
  std::fputs(line.toUtf8().constData(), stdout);
  std::fflush(stdout);
  return true;
}

bool SimService::writePortsFile() const {
  QSaveFile f(options_.portsFile);
  // QSaveFile writes to a temporary file and commit() replaces the target, so a reader never sees
  // half a file; CONTROL_PORT is 0 when the control port is off.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  f.write(QStringLiteral("HTTP_PORT=%1\nCHAT_PORT=%2\nCONTROL_PORT=%3\n")
              .arg(http_->port())
              .arg(chat_->port())
              .arg(control_ ? control_->port() : 0)
              .toUtf8());
  return f.commit();
}
