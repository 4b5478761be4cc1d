#include "Bot.h"

#include "BotDirector.h"

void Bot::deliver(const QStringList& fields) {
  // 72: a private message from f1 (key), f3 (pseudo), f4 (styled text).
  if (fields.value(0) == "72") director_.privateMessageTo(this, fields.value(1), fields.value(3), fields.value(4));
}
