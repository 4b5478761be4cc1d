#pragma once
// Someone connected to the chat: a client connection or a bot. The world
// talks to every presence through deliver(), one line's fields at a time.
#include <QSet>
#include <QString>
#include <QStringList>

struct Room;

class Presence {
 public:
  virtual ~Presence() = default;
  virtual void deliver(const QStringList& fields) = 0;
  virtual bool isBot() const { return false; }

  QStringList memberFields() const;  // key, status, pseudo, flags, age, sex, town
  QStringList friendFields() const;  // key, pseudo, flags, age, sex, town, extra

  QString key;
  QString pseudo;
  QString login;
  QString town;
  QString friendsMessage;
  QString awayMessage;  // non-empty: an answering machine replies (code 79)
  int age = 0;
  int sex = -1;
  int status = 0;
  int flags = 0;  // 2: no new private dialogues; 64: busy
  bool invisible = false;
  Room* room = nullptr;
  QSet<QString> openDialogues;  // partner keys (code 19)
  QStringList ignored;          // keys (code 18)
};
