/*
 * Holds the shared chat state: the owned rooms, the presences in the world indexed by key, and the
 * reserved pseudos. Decoded client lines arrive in handle, which dispatches on the first field;
 * bots call join, say, kick and privateMessage directly. Every reply goes out as a field list
 * through Presence::deliver. Several loops deliver over a copy of the member list, so a delivery
 * that changes the list does not disturb the loop. joinedRoom and saidInRoom are emitted after the
 * state is updated.
 */
#include "ChatWorld.h"

#include <algorithm>

#include "AccountStore.h"
#include "Presence.h"
#include "Wire.h"

namespace {
constexpr int kMaxSearchResults = 100;
constexpr int kMaxTextLength = 2000;
constexpr int kMaxRoomNameLength = 40;
constexpr int kMaxListEntries = 200;

QString num(int n) { return QString::number(n); }

// A styled text always starts with two 2-digit numbers (mode, colour).
QString normalizedStyled(const QString& styled) {
  // Truncates to 2000 characters, then prefixes "0100" (mode 01, colour 00) when the first four
  // characters are not all digits. For example, "salut" becomes "0100salut", and "12" also gets
  // the prefix because it is shorter than four.
  QString s = styled.left(kMaxTextLength);
  const bool ok = s.size() >= 4 && std::all_of(s.begin(), s.begin() + 4, [](QChar c) { return c.isDigit(); });
  return ok ? s : QStringLiteral("0100") + s;
}

// Criteria 1..10 select five-year bands; for example, criterion 4 matches ages 20..24. Criterion
// -1 matches ages 55 and over or under 5. Any other value matches everyone.
bool ageMatches(int criterion, int age) {
  if (criterion >= 1 && criterion <= 10) return age >= 5 * criterion && age < 5 * criterion + 5;
  if (criterion == -1) return age >= 55 || age < 5;
  return true;  // -2: any
}
}  // namespace

// Reserved words are stored in lowercase to suit the lowercased lookup in isReservedPseudo.
ChatWorld::ChatWorld(AccountStore& accounts, QObject* parent) : QObject(parent), accounts_(accounts) {
  for (const char* word : {"admin", "administrateur", "modo", "moderateur", "modérateur", "razovevo", "webmaster",
                           "root", "systeme", "système", "vuroclient", "vuroclient3"})
    reserved_ << QString::fromUtf8(word);
}

ChatWorld::~ChatWorld() = default;

// ---------------------------------------------------------------- rooms

Room* ChatWorld::addRoom(const QString& name, int number, int kind, const QString& note, const QString& description) {
  auto room = std::make_unique<Room>();
  room->name = name;
  room->number = number;
  room->kind = kind;
  room->note = note;
  room->description = description;
  rooms_.push_back(std::move(room));
  return rooms_.back().get();
}

Room* ChatWorld::findRoom(const QString& name, int number) const {
  for (const auto& r : rooms_)
    if (r->name == name && r->number == number) return r.get();
  return nullptr;
}

QList<Room*> ChatWorld::rooms() const {
  QList<Room*> out;
  for (const auto& r : rooms_) out << r.get();
  return out;
}

// Permanent rooms survive when empty. Other rooms are freed as their last member leaves, and any
// Room pointer held elsewhere is invalid after that.
void ChatWorld::deleteRoomIfUnused(Room* room) {
  if (!room || room->kind == Room::Permanent || !room->members.isEmpty()) return;
  rooms_.erase(std::remove_if(rooms_.begin(), rooms_.end(), [room](const auto& r) { return r.get() == room; }),
               rooms_.end());
}

// ---------------------------------------------------------------- presences

QString ChatWorld::newKey(const QString& prefix) { return prefix + num(++keyCounter_); }

void ChatWorld::enter(Presence* p) {
  // Computed before p is added. If another visible presence with the same login and pseudo is
  // present, friends are not told again.
  const bool alreadyShown = otherPresenceShows(p);
  presences_ << p;
  byKey_.insert(p->key, p);
  if (!p->isBot()) sendWelcome(p);
  if (!p->invisible && !alreadyShown) announceFriendOnline(p);
}

void ChatWorld::leave(Presence* p) {
  // Ignores a presence that is not registered or whose key maps to another presence, so a second
  // leave call does nothing.
  if (!byKey_.contains(p->key) || byKey_.value(p->key) != p) return;
  leaveRoom(p);
  presences_.removeAll(p);
  byKey_.remove(p->key);
  // Anyone who had a dialogue open with p loses it and gets a 74 line carrying p's key.
  for (Presence* other : presences_) {
    if (other->openDialogues.remove(p->key)) other->deliver({"74", p->key});
  }
  // Offline is announced only if no other visible presence still shows the same login and pseudo.
  if (!p->invisible && !otherPresenceShows(p)) announceFriendOffline(p);
}

Presence* ChatWorld::byKey(const QString& key) const { return byKey_.value(key, nullptr); }

Presence* ChatWorld::findByName(const QString& name) const {
  if (Presence* p = byKey(name)) return p;
  // Scans from the end, so the newest presence wins among duplicates.
  for (auto it = presences_.crbegin(); it != presences_.crend(); ++it)
    if ((*it)->pseudo == name) return *it;
  for (auto it = presences_.crbegin(); it != presences_.crend(); ++it)
    if ((*it)->login == name) return *it;
  return nullptr;
}

int ChatWorld::connectionCountOfLogin(const QString& login) const {
  return static_cast<int>(std::count_if(presences_.begin(), presences_.end(),
                                        [&](Presence* p) { return !p->isBot() && p->login == login; }));
}

// Case-insensitive. Presences with the same login never count, so one account can reuse its pseudo
// across connections.
bool ChatWorld::pseudoTakenByOther(const QString& pseudo, const QString& login) const {
  return std::any_of(presences_.begin(), presences_.end(), [&](Presence* p) {
    return p->login != login && p->pseudo.compare(pseudo, Qt::CaseInsensitive) == 0;
  });
}

bool ChatWorld::isReservedPseudo(const QString& pseudo) const { return reserved_.contains(pseudo.toLower()); }

// ---------------------------------------------------------------- friends

QList<Presence*> ChatWorld::watchersOf(const Presence* p) const {
  QList<Presence*> out;
  for (Presence* q : presences_)
    if (!q->isBot() && q != p && q->login != p->login && accounts_.friendsOf(q->login).contains(p->login)) out << q;
  return out;
}

bool ChatWorld::otherPresenceShows(const Presence* p) const {
  return std::any_of(presences_.begin(), presences_.end(), [p](Presence* q) {
    return q != p && !q->invisible && q->login == p->login && q->pseudo == p->pseudo;
  });
}

void ChatWorld::announceFriendOnline(Presence* p) {
  for (Presence* w : watchersOf(p)) {
    w->deliver({"330", "1", p->pseudo + ":<" + p->login + ">"});
    w->deliver(QStringList{"332", "0"} + p->friendFields());
  }
}

void ChatWorld::announceFriendOffline(Presence* p) {
  for (Presence* w : watchersOf(p)) w->deliver({"332", "1", p->pseudo});
}

void ChatWorld::announceFriendChanged(Presence* p) {
  if (p->invisible) return;
  for (Presence* w : watchersOf(p)) w->deliver(QStringList{"332", "0"} + p->friendFields());
}

void ChatWorld::friendAdded(const QString& login, const QString& friendLogin) {
  QList<Presence*> shown;
  for (Presence* f : presences_) {
    if (f->login != friendLogin || f->invisible) continue;
    // Several presences of the friend's login that share a pseudo are announced once.
    if (std::any_of(shown.begin(), shown.end(), [f](Presence* s) { return s->pseudo == f->pseudo; })) continue;
    shown << f;
  }
  if (shown.isEmpty()) return;
  // Every client connection of the login that added the friend gets the announcement.
  for (Presence* w : presences_) {
    if (w->isBot() || w->login != login) continue;
    for (Presence* f : shown) {
      w->deliver({"330", "1", f->pseudo + ":<" + f->login + ">"});
      w->deliver(QStringList{"332", "0"} + f->friendFields());
    }
  }
}

void ChatWorld::sendWelcome(Presence* p) {
  // The lines go out in this order: identity, directory, friend details, flags, friends message.
  p->deliver({"0", p->key, "0", "0", p->pseudo});
  QStringList directory{"330", "0"};
  QStringList friends{"332", "0"};
  QList<Presence*> shown;
  const QStringList friendLogins = accounts_.friendsOf(p->login);
  for (Presence* f : presences_) {
    if (f == p || f->invisible || !friendLogins.contains(f->login)) continue;
    if (std::any_of(shown.begin(), shown.end(),
                    [f](Presence* s) { return s->login == f->login && s->pseudo == f->pseudo; }))
      continue;
    shown << f;
    directory << f->pseudo + ":<" + f->login + ">";
    friends << f->friendFields();
  }
  // The placeholder count is overwritten once the loop knows how many distinct friends were shown.
  directory[1] = num(static_cast<int>(shown.size()));
  p->deliver(directory);
  p->deliver(friends);
  p->deliver({"26", num(p->flags)});
  p->deliver({"84", p->friendsMessage});
}

// ---------------------------------------------------------------- protocol

void ChatWorld::handle(Presence* p, const QStringList& f) {
  const QString code = f.value(0);
  if (code == "90" || code == "91" || code == "94") {
    sendRoomList(p, code.toInt());
  } else if (code == "85") {
    sendMembers(p);
  } else if (code == "40") {
    QString name;
    int number = 0;
    Wire::parseRoomRef(Wire::field(f, 1), name, number);
    // Only an explicit private kind from the client yields a private room; any other value means
    // public. The kind matters only when the room is created.
    join(p, name, number, Wire::toInt(Wire::field(f, 2)) == Room::Private ? Room::Private : Room::Public);
  } else if (code == "70") {
    say(p, Wire::field(f, 1));
  } else if (code == "72") {
    privateMessage(p, Wire::field(f, 1), Wire::field(f, 2));
  } else if (code == "19") {
    privateDialogue(p, Wire::field(f, 1) == "1", Wire::field(f, 2));
  } else if (code == "82") {
    userInfo(p, Wire::field(f, 1));
  } else if (code == "18") {
    ignore(p, Wire::field(f, 1) == "1", Wire::field(f, 2));
  } else if (code == "26") {
    setFlags(p, Wire::toInt(Wire::field(f, 1)));
  } else if (code == "84") {
    setFriendsMessage(p, Wire::field(f, 1));
  } else if (code == "56" || code == "58") {
    search(p, code == "58", Wire::field(f, 1), Wire::toInt(Wire::field(f, 2)), Wire::toInt(Wire::field(f, 3)));
  } else if (code == "199") {
    p->deliver({"199", num(static_cast<int>(presences_.size()))});
  } else if (code == "550") {
    inform(p, QStringLiteral("Merci, votre signalement a été transmis à l'équipe de modération de Razovevo."));
  }
  // Anything else (a repeated greeting, "667" with an LF, unknown codes) is ignored.
}

void ChatWorld::sendRoomList(Presence* p, int code) {
  QStringList line{num(code)};
  int count = 0;
  for (const auto& r : rooms_) {
    // 90: public rooms; 94: permanent rooms; private rooms (kind 1) are never listed.
    const bool listed = (code == 90 && r->kind == Room::Public) || (code == 94 && r->kind == Room::Permanent);
    // count grows only for listed rooms, so the 201st and later listed rooms are skipped.
    if (!listed || ++count > kMaxListEntries) continue;
    line << r->ref() << r->note << r->description << num(static_cast<int>(r->members.size()));
  }
  p->deliver(line);
}

void ChatWorld::sendMembers(Presence* p) {
  QStringList line{"85", "-1"};
  if (p->room)
    for (Presence* m : p->room->members) line << m->memberFields();
  p->deliver(line);
}

void ChatWorld::join(Presence* p, const QString& rawName, int number, int kind) {
  const QString name = Wire::clean(rawName).trimmed();
  if (name.isEmpty() || name.size() > kMaxRoomNameLength) {
    inform(p, QStringLiteral("Nom de salon invalide."));
    return;
  }
  Room* room = findRoom(name, number);
  // With number 0 and no exact match, the first room of that name is taken, whatever its number.
  // For example, joining "France" 0 lands in "France" 1 if that room exists.
  if (!room && number == 0) {
    for (const auto& r : rooms_)
      if (r->name == name) {
        room = r.get();
        break;
      }
  }
  const bool created = room == nullptr;
  if (created) {
    const QString description = kind == Room::Private ? QStringLiteral("Salon privé de %1").arg(p->pseudo)
                                                       : QStringLiteral("Salon créé par %1").arg(p->pseudo);
    room = addRoom(name, number, kind, p->pseudo, description);
  }
  // Rejoining the current room sends no member notices, but it still answers and emits joinedRoom.
  if (p->room != room) {
    leaveRoom(p);
    room->members << p;
    p->room = room;
    const QList<Presence*> members = room->members;
    for (Presence* m : members)
      if (m != p) m->deliver(QStringList{"85", "0"} + p->memberFields());
  }
  // Answers with 41 when the room was just created, and 40 otherwise.
  p->deliver({created ? "41" : "40", num(room->kind), room->ref(), room->note, room->description});
  emit joinedRoom(p, room);
}

void ChatWorld::leaveRoom(Presence* p) {
  Room* room = p->room;
  if (!room) return;
  room->members.removeAll(p);
  p->room = nullptr;
  const QList<Presence*> members = room->members;
  // The remaining members are told before the room may be deleted. After this, room must not be
  // used.
  for (Presence* m : members) m->deliver({"85", "1", p->key});
  deleteRoomIfUnused(room);
}

void ChatWorld::say(Presence* p, const QString& styled) {
  if (!p->room) {
    inform(p, QStringLiteral("Vous devez d'abord rejoindre un salon."));
    return;
  }
  Room* room = p->room;
  const QString text = normalizedStyled(styled);
  const QList<Presence*> members = room->members;
  // The sender is a member, so it receives its own line too.
  for (Presence* m : members) m->deliver({"70", p->key, num(p->status), p->pseudo, text});
  emit saidInRoom(p, room, text);
}

void ChatWorld::privateMessage(Presence* from, const QString& toKey, const QString& styled) {
  Presence* to = byKey(toKey);
  if (!to) {
    from->deliver({"74", toKey});
    return;
  }
  // Bit 2 in the recipient's flags limits private messages to senders in its open dialogues.
  // Messages to oneself always pass.
  if ((to->flags & 2) && to != from && !to->openDialogues.contains(from->key)) {
    from->deliver({"75", to->key, to->pseudo});
    return;
  }
  const QString text = normalizedStyled(styled);
  to->deliver({"72", from->key, num(from->status), from->pseudo, text});
  // The sender gets an echo: a 79 line carrying the away message when the recipient has one, and
  // 73 otherwise.
  if (!to->awayMessage.isEmpty())
    from->deliver({"79", to->key, num(to->status), to->pseudo, text, to->awayMessage});
  else
    from->deliver({"73", to->key, num(to->status), to->pseudo, text});
}

void ChatWorld::privateDialogue(Presence* p, bool close, const QString& key) {
  // Opening a dialogue requires the key to exist now; closing does not. The sorted set of open
  // keys is always returned, also for an empty key.
  if (!key.isEmpty()) {
    if (close) p->openDialogues.remove(key);
    else if (byKey(key)) p->openDialogues.insert(key);
  }
  QStringList line{"19", "-1"};
  QStringList keys(p->openDialogues.begin(), p->openDialogues.end());
  keys.sort();
  p->deliver(line + keys);
}

void ChatWorld::userInfo(Presence* p, const QString& key) {
  Presence* u = byKey(key);
  if (!u) {
    p->deliver({"74", key});
    return;
  }
  p->deliver({"82", u->key, num(u->status), num(u->age), num(u->sex), u->town});
}

void ChatWorld::ignore(Presence* p, bool stop, const QString& key) {
  if (stop) {
    p->ignored.removeAll(key);
  } else if (Presence* u = byKey(key); u && u != p && !p->ignored.contains(key)) {
    p->ignored << key;
    u->deliver({"76", "6", p->key, p->pseudo});
  }
  p->deliver(QStringList{"18", "-1"} + p->ignored);
}

// Stored as given. Room members get the new member fields, and watching friends get the new friend
// fields unless p is invisible.
void ChatWorld::setFlags(Presence* p, int flags) {
  p->flags = flags;
  p->deliver({"26", num(flags)});
  if (p->room) {
    const QList<Presence*> members = p->room->members;
    for (Presence* m : members)
      if (m != p) m->deliver(QStringList{"85", "0"} + p->memberFields());
  }
  announceFriendChanged(p);
}

void ChatWorld::setFriendsMessage(Presence* p, const QString& text) {
  // Limited to 200 characters after cleaning.
  p->friendsMessage = Wire::clean(text).left(200);
  p->deliver({"84", p->friendsMessage});
  announceFriendChanged(p);
}

// Matches a case-insensitive prefix of the town or the pseudo. With sex -2 any sex matches, and
// each hit then carries its sex. Invisible presences never appear, while bots can.
void ChatWorld::search(Presence* p, bool byTown, const QString& text, int age, int sex) {
  QStringList line{byTown ? "58" : "56", text + ":" + num(age) + ":" + num(sex)};
  int count = 0;
  for (Presence* u : presences_) {
    if (u->invisible) continue;
    const QString& subject = byTown ? u->town : u->pseudo;
    if (!subject.startsWith(text, Qt::CaseInsensitive)) continue;
    if (!ageMatches(age, u->age)) continue;
    if (sex != -2 && u->sex != sex) continue;
    // At most 100 hits; the 101st match ends the scan.
    if (++count > kMaxSearchResults) break;
    // For a room of private kind, the hit shows an empty room reference and kind 0.
    const bool roomShown = u->room && u->room->kind != Room::Private;
    line << u->key << u->pseudo << num(u->flags) << num(u->age);
    if (sex == -2) line << num(u->sex);
    line << u->town << (roomShown ? u->room->ref() : QString()) << num(roomShown ? u->room->kind : 0);
  }
  p->deliver(line);
}

void ChatWorld::kick(Presence* kicker, Presence* victim) {
  Room* room = victim->room;
  if (!room) return;
  const QList<Presence*> members = room->members;
  // Every member, the victim included, gets the notice before the victim is removed. leaveRoom may
  // then delete the room.
  for (Presence* m : members) m->deliver({"76", "5", victim->key, victim->pseudo, kicker->key, kicker->pseudo});
  leaveRoom(victim);
}

void ChatWorld::inform(Presence* p, const QString& text) { p->deliver({"77", Wire::styled(1, 2, text)}); }

void ChatWorld::informAll(const QString& text) {
  // Iterates a copy, so changes to presences_ during delivery do not affect the loop.
  const QList<Presence*> all = presences_;
  for (Presence* p : all)
    if (!p->isBot()) inform(p, text);
}
