// razovevo-sim's chat side: the lines of three logged-in clients, each
// handed to the world's handler as the chat connection does (UTF-8 fields at
// TABs). Every line the world sends back must be one line of the protocol:
// the fields it was given, no LF inside, no TAB inside a field.
//
// Input: lines separated by LF. The first byte of a line picks its sender
// (0-2); 3 makes the client picked by the next byte leave the chat, or come
// back. The rest of the line is what the client sent.

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "AccountStore.h"
#include "FuzzCheck.h"
#include "ChatWorld.h"
#include "Presence.h"
#include "Wire.h"

namespace {

class CheckingClient : public Presence {
 public:
  void deliver(const QStringList& fields) override {
    FUZZ_CHECK(!fields.isEmpty(), "a line without a code");
    const QByteArray line = Wire::encode(fields);
    FUZZ_CHECK(!line.contains('\n'), "a line with an LF inside");
    FUZZ_CHECK(line.count('\t') == fields.size() - 1, "a field with a TAB inside");
    bool number = false;
    fields.first().toInt(&number);
    FUZZ_CHECK(number, "a line whose code is not a number");
    ++lines;
  }
  long long lines = 0;
  bool inside = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  AccountStore accounts;
  CheckingClient clients[3];
  auto world = std::make_unique<ChatWorld>(accounts);
  world->addRoom(QStringLiteral("France"), 1, 4, QString(), QStringLiteral("Le salon de tous"));
  const char* const pseudos[] = {"Toto", "Titi", "Tata"};
  const char* const logins[] = {"toto", "titi", "toto"};
  for (int i = 0; i < 3; ++i) {
    clients[i].key = world->newKey(QStringLiteral("u"));
    clients[i].pseudo = QString::fromLatin1(pseudos[i]);
    clients[i].login = QString::fromLatin1(logins[i]);
    clients[i].town = QStringLiteral("Paris");
    clients[i].age = 20 + 10 * i;
    clients[i].sex = i % 2;
    world->enter(&clients[i]);
    clients[i].inside = true;
  }

  const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
  for (const QByteArray& raw : lines) {
    if (raw.isEmpty()) continue;
    const int who = static_cast<unsigned char>(raw[0]) % 4;
    if (who == 3) {
      CheckingClient& c = clients[raw.size() > 1 ? static_cast<unsigned char>(raw[1]) % 3 : 0];
      if (c.inside)
        world->leave(&c);
      else
        world->enter(&c);
      c.inside = !c.inside;
      continue;
    }
    CheckingClient& c = clients[who];
    QByteArray line = raw.mid(1);
    if (line.endsWith('\r')) line.chop(1);
    if (!c.inside || line.isEmpty()) continue;
    world->handle(&c, Wire::decode(line));
  }
  for (CheckingClient& c : clients)
    if (c.inside) world->leave(&c);
  world.reset();
  return 0;
}
