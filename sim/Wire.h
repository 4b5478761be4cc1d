#pragma once
// The chat line format as the service writes and reads it: a decimal code and
// TAB-separated fields, one LF, UTF-8 on the wire. Fields never contain TAB.
#include <QByteArray>
#include <QString>
#include <QStringList>

class Wire {
 public:
  static QString clean(const QString& field);              // TAB, CR, LF -> space
  static QByteArray encode(const QStringList& fields);     // joined, UTF-8, without LF
  static QStringList decode(const QByteArray& line);       // UTF-8 -> fields
  static int toInt(const QString& field);                  // blanks, sign, digits; else 0
  static QString styled(int mode, int colour, const QString& text);  // "mmcc" + text
  static QString roomRef(const QString& name, int number);           // name#number
  static void parseRoomRef(const QString& ref, QString& name, int& number);
  static QString field(const QStringList& fields, int index);        // "" past the end
};
