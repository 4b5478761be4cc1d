#pragma once
// The chat service's state and rules: who is connected, the rooms, and the
// answer to every command of the protocol. Transport-free: presences (client
// connections and bots) hand it the fields of each line and receive lines back.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Room.h"

class AccountStore;
class Presence;

class ChatWorld : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxConnectionsPerLogin = 3;

  explicit ChatWorld(AccountStore& accounts, QObject* parent = nullptr);
  ~ChatWorld() override;

  // Rooms
  Room* addRoom(const QString& name, int number, int kind, const QString& note, const QString& description);
  Room* findRoom(const QString& name, int number) const;
  QList<Room*> rooms() const;

  // Presences
  QString newKey(const QString& prefix);
  void enter(Presence* p);  // registers; a client gets its welcome lines
  void leave(Presence* p);  // unregisters; the others are told
  Presence* byKey(const QString& key) const;
  Presence* findByName(const QString& name) const;  // key, else newest pseudo, else newest login
  QList<Presence*> presences() const { return presences_; }
  int connectionCountOfLogin(const QString& login) const;
  bool pseudoTakenByOther(const QString& pseudo, const QString& login) const;
  bool isReservedPseudo(const QString& pseudo) const;
  void reservePseudo(const QString& pseudo) { reserved_ << pseudo.toLower(); }

  // The protocol: one received line's fields.
  void handle(Presence* p, const QStringList& f);

  // Actions (used by the protocol, the bots and the control port)
  void join(Presence* p, const QString& name, int number, int kind);
  void leaveRoom(Presence* p);
  void say(Presence* p, const QString& styled);
  void privateMessage(Presence* from, const QString& toKey, const QString& styled);
  void kick(Presence* kicker, Presence* victim);
  void inform(Presence* p, const QString& text);  // code 77 to one user
  void informAll(const QString& text);            // code 77 to every client
  void setFlags(Presence* p, int flags);
  void setFriendsMessage(Presence* p, const QString& text);
  void friendAdded(const QString& login, const QString& friendLogin);

  bool muted() const { return muted_; }
  void setMuted(bool on) { muted_ = on; }

 signals:
  void joinedRoom(Presence* who, Room* room);
  void saidInRoom(Presence* who, Room* room, const QString& styled);

 private:
  void sendWelcome(Presence* p);
  void sendRoomList(Presence* p, int code);
  void sendMembers(Presence* p);
  void search(Presence* p, bool byTown, const QString& text, int age, int sex);
  void ignore(Presence* p, bool stop, const QString& key);
  void privateDialogue(Presence* p, bool close, const QString& key);
  void userInfo(Presence* p, const QString& key);
  void deleteRoomIfUnused(Room* room);
  QList<Presence*> watchersOf(const Presence* p) const;  // clients whose friends include p's login
  bool otherPresenceShows(const Presence* p) const;      // same login and pseudo, visible, not p
  void announceFriendOnline(Presence* p);
  void announceFriendOffline(Presence* p);
  void announceFriendChanged(Presence* p);

  AccountStore& accounts_;
  std::vector<std::unique_ptr<Room>> rooms_;
  QList<Presence*> presences_;
  QHash<QString, Presence*> byKey_;
  QSet<QString> reserved_;
  int keyCounter_ = 1000;
  bool muted_ = false;
};
