#pragma once
// The demo bots: creates them in the permanent rooms and makes them live
// (chatter in the palette's colours and the four modes, greetings, private
// answers, an occasional kick and information line). Seeded randomness.
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <memory>
#include <vector>

class AccountStore;
class Bot;
class ChatWorld;
class Presence;
class QTimer;
struct Room;

class BotDirector : public QObject {
  Q_OBJECT
 public:
  BotDirector(ChatWorld& world, AccountStore& accounts, quint32 seed, QObject* parent = nullptr);
  ~BotDirector() override;

  void start();  // puts the bots in their rooms and starts the timers
  void privateMessageTo(Bot* bot, const QString& fromKey, const QString& fromPseudo, const QString& styled);

  static QStringList friendLoginsOfDemoUser() { return {"melodie", "bastien"}; }

 private:
  Bot* addBot(const QString& pseudo, const QString& login, int age, int sex, const QString& town,
              const QString& room, int number);
  void chatterTick();
  void informationTick();
  void kickTick();
  void onJoined(Presence* who, Room* room);
  void onSaid(Presence* who, Room* room, const QString& styled);
  void sayLater(const QString& botKey, const QString& text, int minMs, int maxMs);
  QString randomStyled(const QString& text);
  QString pick(const QStringList& list);
  int between(int low, int high);  // [low, high]
  bool hasClient(const Room* room) const;
  QList<Bot*> botsIn(const Room* room) const;

  ChatWorld& world_;
  AccountStore& accounts_;
  QRandomGenerator rng_;
  std::vector<std::unique_ptr<Bot>> bots_;
  QTimer* chatterTimer_;
  QTimer* informationTimer_;
  QTimer* kickTimer_;
};
