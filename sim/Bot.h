#pragma once
// A demo bot: a presence without a socket. What it receives goes to its director.
#include <QStringList>

#include "Presence.h"

class BotDirector;

class Bot : public Presence {
 public:
  explicit Bot(BotDirector& director) : director_(director) {}
  void deliver(const QStringList& fields) override;
  bool isBot() const override { return true; }

  bool answersPrivate = false;  // replies to private messages
  bool kicks = false;           // the moderator who sometimes kicks
  QString homeRoom;             // permanent room it lives in
  int homeNumber = 0;

 private:
  BotDirector& director_;
};
