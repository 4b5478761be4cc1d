#pragma once
// The verbose log of razovevo-sim: every line in and out, on stderr.
#include <QByteArray>
#include <QString>

class SimLog {
 public:
  static void setVerbose(bool on);
  static bool verbose();
  // channel: "web", "chat", "ctl"; who: connection tag; direction '<' in, '>' out.
  static void line(const char* channel, const QString& who, char direction, const QByteArray& bytes);
  static void note(const QString& text);  // always printed
};
