#pragma once
// The whole simulated service: accounts, chat world, web, chat and control
// servers, and the demo bots, built from the options.
#include <QObject>
#include <memory>

#include "SimOptions.h"

class AccountStore;
class BotDirector;
class ChatServer;
class ChatWorld;
class ControlServer;
class HttpServer;
class WebSite;

class SimService : public QObject {
  Q_OBJECT
 public:
  explicit SimService(const SimOptions& options, QObject* parent = nullptr);
  ~SimService() override;

  bool start();  // listens; prints the ports; false (with a message) on failure

 signals:
  void stopRequested();

 private:
  void createPermanentRooms();
  bool writePortsFile() const;

  SimOptions options_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<ChatWorld> world_;
  std::unique_ptr<WebSite> site_;
  std::unique_ptr<HttpServer> http_;
  std::unique_ptr<ChatServer> chat_;
  std::unique_ptr<ControlServer> control_;
  std::unique_ptr<BotDirector> bots_;
};
