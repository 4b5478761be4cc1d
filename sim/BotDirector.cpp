/*
 * Runs the demo bots that fill the permanent rooms. start() builds them with addBot, gives the
 * account store the demo user's default friend logins, enters and joins each bot, then arms three
 * single-shot timers that re-arm themselves: chatter, information lines and kick attempts.
 * Reactions come from ChatWorld's joinedRoom and saidInRoom signals, and from Bot::deliver
 * forwarding private messages to privateMessageTo. Every random choice draws from the one seeded
 * generator, so a given seed and the same order of calls give the same draws. Delayed replies
 * capture keys, not pointers, and look the presence up again when they fire.
 */
#include "BotDirector.h"

#include <QTimer>

#include "AccountStore.h"
#include "Bot.h"
#include "ChatWorld.h"
#include "Room.h"
#include "Wire.h"

namespace {
// A bot posts one of these on a chatter tick, picked uniformly and then given a random mode and
// colour by randomStyled.
const QStringList kChatter = {
    QStringLiteral("Coucou tout le monde !"),
    QStringLiteral("Quelqu'un a vu le match hier soir ?"),
    QStringLiteral("Il fait un temps magnifique aujourd'hui :)"),
    QStringLiteral("Bonne soirée à tous !"),
    QStringLiteral("Qui vient de Bretagne ici ?"),
    QStringLiteral("Je viens de finir un bon livre, je vous le conseille."),
    QStringLiteral("Ça papote bien ce soir !"),
    QStringLiteral("Vous faites quoi ce week-end ?"),
    QStringLiteral("Moi je rentre du boulot, enfin tranquille."),
    QStringLiteral("Mdr, trop drôle :D"),
    QStringLiteral("Quelqu'un connaît une bonne recette de crêpes ?"),
    QStringLiteral("J'adore l'ambiance de ce salon."),
    QStringLiteral("Petite pause café et je reviens."),
    QStringLiteral("Bienvenue aux nouveaux !"),
    QStringLiteral("Vive les vacances !"),
    QStringLiteral("On se fait un petit quiz ? Capitale de l'Australie ?"),
    QStringLiteral("Canberra bien sûr ;)"),
    QStringLiteral("Quelle belle journée pour discuter."),
    QStringLiteral("Salut la compagnie !"),
    QStringLiteral("Je reviens, on sonne à la porte."),
    QStringLiteral("Oh là là, il pleut encore à Brest…"),
    QStringLiteral("Des conseils pour un resto sympa ?"),
    QStringLiteral("Allez, une petite chanson : « Douce France, cher pays de mon enfance… »"),
    QStringLiteral("Bon appétit à ceux qui dînent !"),
};
// Posted after the newcomer's pseudo and "> " when a client joins a room that holds bots.
const QStringList kGreetings = {
    QStringLiteral("Bienvenue parmi nous !"),
    QStringLiteral("Salut, bienvenue dans le salon :)"),
    QStringLiteral("Coucou ! Installe-toi, on est entre amis."),
    QStringLiteral("Bonsoir et bienvenue !"),
};
// Shared by replies to private messages and by replies to room lines that address a bot with its
// pseudo and "> ".
const QStringList kPrivateAnswers = {
    QStringLiteral("Coucou ! Ravi(e) de te parler en privé :)"),
    QStringLiteral("Oui, je suis là ! Tu viens d'où ?"),
    QStringLiteral("Haha, bien vu !"),
    QStringLiteral("Je suis d'accord avec toi."),
    QStringLiteral("Tu as passé une bonne journée ?"),
    QStringLiteral("Super, et toi ça va ?"),
    QStringLiteral("On se retrouve dans le salon tout à l'heure ?"),
};
// informationTick broadcasts one of these to every non-bot presence through ChatWorld::informAll.
const QStringList kInformation = {
    QStringLiteral("Razovevo vous souhaite une agréable soirée sur le chat !"),
    QStringLiteral("Rappel : soyez courtois, la charte du chat s'applique à tous."),
    QStringLiteral("Pensez à ajouter vos ami(e)s pour savoir quand ils sont connectés."),
    QStringLiteral("Nouveau : créez votre propre salon depuis la fenêtre des salons."),
};
}  // namespace

// The timers are children of this object, so they are deleted with it. Each one is single-shot and
// is re-armed by its own tick handler with a fresh random delay, which keeps the intervals
// irregular.
BotDirector::BotDirector(ChatWorld& world, AccountStore& accounts, quint32 seed, QObject* parent)
    : QObject(parent),
      world_(world),
      accounts_(accounts),
      rng_(seed),
      chatterTimer_(new QTimer(this)),
      informationTimer_(new QTimer(this)),
      kickTimer_(new QTimer(this)) {
  chatterTimer_->setSingleShot(true);
  informationTimer_->setSingleShot(true);
  kickTimer_->setSingleShot(true);
  connect(chatterTimer_, &QTimer::timeout, this, &BotDirector::chatterTick);
  connect(informationTimer_, &QTimer::timeout, this, &BotDirector::informationTick);
  connect(kickTimer_, &QTimer::timeout, this, &BotDirector::kickTick);
  // Greetings and addressed replies depend on these world signals. The signals also fire for bots,
  // and the handlers return early for them.
  connect(&world_, &ChatWorld::joinedRoom, this, &BotDirector::onJoined);
  connect(&world_, &ChatWorld::saidInRoom, this, &BotDirector::onSaid);
}

// Removes every bot from the world before bots_ frees them, so the world keeps no pointer to a
// deleted bot.
BotDirector::~BotDirector() {
  for (auto& b : bots_) world_.leave(b.get());
}

// Builds a bot with a fresh key prefixed "b" and its home room, and calls reservePseudo on its
// pseudo. The bot does not enter the world or join a room here; start() does that once all bots
// exist. The returned pointer stays valid while bots_ owns the bot.
Bot* BotDirector::addBot(const QString& pseudo, const QString& login, int age, int sex, const QString& town,
                         const QString& room, int number) {
  auto bot = std::make_unique<Bot>(*this);
  bot->key = world_.newKey("b");
  bot->pseudo = pseudo;
  bot->login = login;
  bot->age = age;
  bot->sex = sex;
  bot->town = town;
  bot->homeRoom = room;
  bot->homeNumber = number;
  bot->friendsMessage = QStringLiteral("Toujours partant(e) pour papoter !");
  world_.reservePseudo(pseudo);
  bots_.push_back(std::move(bot));
  return bots_.back().get();
}

// Builds sixteen bots across six home rooms. The per-bot tweaks decide which bots reply privately,
// which one kicks, and which are spared by kickTick.
void BotDirector::start() {
  const QString france = QStringLiteral("France");
  Bot* b = addBot(QStringLiteral("Mélodie"), "melodie", 24, 0, QStringLiteral("Lyon"), france, 1);
  b->answersPrivate = true;
  b->friendsMessage = QStringLiteral("En ligne, venez me dire bonjour !");
  b = addBot(QStringLiteral("Bastien"), "bastien", 31, 1, QStringLiteral("Paris"), france, 1);
  b->answersPrivate = true;
  b->friendsMessage = QStringLiteral("Au boulot mais connecté ;)");
  b = addBot(QStringLiteral("Modo_Léa"), "lea", 29, 0, QStringLiteral("Nantes"), france, 1);
  // A bot with status 1 is never chosen as a kick victim in kickTick.
  b->status = 1;
  b->kicks = true;
  b = addBot(QStringLiteral("Gaston"), "gaston", 45, 1, QStringLiteral("Marseille"), france, 1);
  b->status = 2;
  addBot(QStringLiteral("Zébulon"), "zebulon", 19, -1, QStringLiteral("Grenoble"), france, 1);
  b = addBot(QStringLiteral("Capucine"), "capucine", 27, 0, QStringLiteral("Bordeaux"), france, 1);
  b->flags = 64;
  const QString amitie = QStringLiteral("Amitié");
  b = addBot(QStringLiteral("Rosalie"), "rosalie", 52, 0, QStringLiteral("Rennes"), amitie, 2);
  // A non-empty away message is sent back to whoever writes to this bot privately, together with
  // the echo of their text.
  b->awayMessage = QStringLiteral("Je suis partie faire un tour, je te réponds dès mon retour !");
  b = addBot(QStringLiteral("Nina"), "nina", 22, 0, QStringLiteral("Lille"), amitie, 2);
  // With bit 2 set, ChatWorld::privateMessage refuses private messages to this bot from any sender
  // whose key is not in its open dialogues.
  b->flags = 2;
  addBot(QStringLiteral("Théo"), "theo", 35, 1, QStringLiteral("Toulouse"), amitie, 2);
  addBot(QStringLiteral("Parigot"), "parigot", 40, 1, QStringLiteral("Paris"), QStringLiteral("Paris"), 3);
  b = addBot(QStringLiteral("Inès"), "ines", 26, 0, QStringLiteral("Paris"), QStringLiteral("Paris"), 3);
  b->answersPrivate = true;
  addBot(QStringLiteral("DJ_Kévin"), "kevin", 23, 1, QStringLiteral("Nice"), QStringLiteral("Musique"), 4);
  addBot(QStringLiteral("Chloé"), "chloe", 21, 0, QStringLiteral("Montpellier"), QStringLiteral("Musique"), 4);
  addBot(QStringLiteral("Amandine"), "amandine", 33, 0, QStringLiteral("Strasbourg"), QStringLiteral("Cinéma"), 5);
  addBot(QStringLiteral("Cinéphile"), "cinephile", 60, -1, QStringLiteral("Dijon"), QStringLiteral("Cinéma"), 5);
  b = addBot(QStringLiteral("Prof_Quiz"), "quiz", 50, 1, QStringLiteral("Tours"), QStringLiteral("Jeux"), 6);
  b->status = 1;

  accounts_.setDefaultFriends(friendLoginsOfDemoUser());
  for (auto& bot : bots_) {
    world_.enter(bot.get());
    // The last argument only matters if join has to create the room.
    world_.join(bot.get(), bot->homeRoom, bot->homeNumber, 0);
  }
  // First delays: chatter after 4 to 9 s, the first information line after 1 to 2 min, the first
  // kick attempt after 1.5 to 3 min. All later delays come from the tick handlers.
  chatterTimer_->start(between(4000, 9000));
  informationTimer_->start(between(60000, 120000));
  kickTimer_->start(between(90000, 180000));
}

// Inclusive on both ends. bounded(n) returns 0..n-1, so between(4000, 9000) calls bounded(5001)
// and yields 4000..9000. Expects high >= low.
int BotDirector::between(int low, int high) { return low + static_cast<int>(rng_.bounded(high - low + 1)); }

// Uniform choice. The list must not be empty, and every list passed in this file has entries.
QString BotDirector::pick(const QStringList& list) { return list.at(static_cast<int>(rng_.bounded(list.size()))); }

QString BotDirector::randomStyled(const QString& text) {
  // Modes: 0 whisper, 1 speak, 2 shout, 3 wave; colours 0..11, 11 being the rainbow.
  const int roll = between(0, 99);
  // Weights from a roll of 0..99: whisper 15% (0–14), speak 50% (15–64), shout 15% (65–79), wave
  // 20% (80–99). For example, a roll of 70 gives mode 2.
  const int mode = roll < 15 ? 0 : roll < 65 ? 1 : roll < 80 ? 2 : 3;
  // Uniform over all twelve colours, rainbow included.
  const int colour = between(0, 11);
  return Wire::styled(mode, colour, text);
}

// True when any member is not a bot. Bots only chat and kick in rooms that a real client can see.
bool BotDirector::hasClient(const Room* room) const {
  for (Presence* m : room->members)
    if (!m->isBot()) return true;
  return false;
}

// Scans the owned bots rather than room->members, so the result follows creation order.
QList<Bot*> BotDirector::botsIn(const Room* room) const {
  QList<Bot*> out;
  for (const auto& b : bots_)
    if (b->room == room) out << b.get();
  return out;
}

// Only the key is captured. When the delay ends, the bot is looked up again and speaks only if it
// is still in the world and in a room. That room may differ from the one it was in when the reply
// was scheduled.
void BotDirector::sayLater(const QString& botKey, const QString& text, int minMs, int maxMs) {
  QTimer::singleShot(between(minMs, maxMs), this, [this, botKey, text] {
    Presence* bot = world_.byKey(botKey);
    if (bot && bot->room) world_.say(bot, randomStyled(text));
  });
}

// Picks uniformly a room holding both a client and a bot, then a bot in it. If no such room
// exists, nothing is said, but the timer is still re-armed for 6 to 15 s.
void BotDirector::chatterTick() {
  QList<Room*> lively;
  for (Room* r : world_.rooms())
    if (hasClient(r) && !botsIn(r).isEmpty()) lively << r;
  if (!lively.isEmpty()) {
    Room* room = lively.at(static_cast<int>(rng_.bounded(lively.size())));
    const QList<Bot*> bots = botsIn(room);
    Bot* bot = bots.at(static_cast<int>(rng_.bounded(bots.size())));
    world_.say(bot, randomStyled(pick(kChatter)));
  }
  chatterTimer_->start(between(6000, 15000));
}

// Runs whether or not any client is connected. Re-armed for 4 to 7 minutes.
void BotDirector::informationTick() {
  world_.informAll(pick(kInformation));
  informationTimer_->start(between(240000, 420000));
}

void BotDirector::kickTick() {
  // Re-arming comes first, so the early returns below do not stop later attempts.
  kickTimer_->start(between(180000, 360000));
  Bot* kicker = nullptr;
  // If several kicking bots are in rooms, the last in creation order is used. start() marks only
  // one.
  for (auto& b : bots_)
    if (b->kicks && b->room) kicker = b.get();
  if (!kicker || !hasClient(kicker->room)) return;
  QList<Bot*> victims;
  for (Bot* b : botsIn(kicker->room))
    if (b != kicker && b->status != 1 && !b->answersPrivate) victims << b;
  if (victims.isEmpty()) return;
  Bot* victim = victims.at(static_cast<int>(rng_.bounded(victims.size())));
  // The warning is a shout (mode 2) in colour 2, addressed to the victim's pseudo, and it goes out
  // before the kick.
  world_.say(kicker, Wire::styled(2, 2, victim->pseudo + QStringLiteral("> On se calme, s'il te plaît !")));
  world_.kick(kicker, victim);
  // The delayed rejoin gets the key, not the pointer. After 20 to 40 s the bot returns to its home
  // room only if it still exists and has not joined any room in the meantime.
  const QString key = victim->key;
  QTimer::singleShot(between(20000, 40000), this, [this, key] {
    auto* bot = static_cast<Bot*>(world_.byKey(key));
    if (!bot || bot->room) return;
    world_.join(bot, bot->homeRoom, bot->homeNumber, 0);
    world_.say(bot, randomStyled(QStringLiteral("Pardon, je serai sage maintenant…")));
  });
}

// Reacts to clients only: a random bot in the room greets the newcomer after 1.5 to 4 s. Rejoining
// the current room also triggers this, because ChatWorld emits joinedRoom even when the presence
// was already there.
void BotDirector::onJoined(Presence* who, Room* room) {
  if (who->isBot()) return;
  const QList<Bot*> bots = botsIn(room);
  if (bots.isEmpty()) return;
  Bot* bot = bots.at(static_cast<int>(rng_.bounded(bots.size())));
  sayLater(bot->key, who->pseudo + QStringLiteral("> ") + pick(kGreetings), 1500, 4000);
}

void BotDirector::onSaid(Presence* who, Room* room, const QString& styled) {
  if (who->isBot()) return;
  // ChatWorld normalizes the text before emitting, so it always starts with four digits of mode
  // and colour, which mid(4) drops.
  const QString text = styled.mid(4);
  // A line starting with a bot's exact pseudo and "> " gets one reply, from the first such bot in
  // creation order.
  for (Bot* bot : botsIn(room)) {
    if (text.startsWith(bot->pseudo + QStringLiteral("> "))) {
      sayLater(bot->key, who->pseudo + QStringLiteral("> ") + pick(kPrivateAnswers), 1500, 4000);
      return;
    }
  }
}

// Replies only when answersPrivate is set. The answer is chosen now but sent 1 to 3 s later, and
// only if both the bot and the sender are still present. It goes through
// ChatWorld::privateMessage, so the recipient's usual checks apply.
void BotDirector::privateMessageTo(Bot* bot, const QString& fromKey, const QString& fromPseudo,
                                   const QString& styled) {
  Q_UNUSED(fromPseudo);
  Q_UNUSED(styled);
  if (!bot->answersPrivate) return;
  const QString botKey = bot->key;
  const QString answer = pick(kPrivateAnswers);
  QTimer::singleShot(between(1000, 3000), this, [this, botKey, fromKey, answer] {
    Presence* b = world_.byKey(botKey);
    if (b && world_.byKey(fromKey)) world_.privateMessage(b, fromKey, randomStyled(answer));
  });
}
