#pragma once
// Decoding of the bytes the client posts in its web forms: the client sends
// its Windows-1252 text as it is (no URL encoding); browsers send UTF-8.
#include <QByteArray>
#include <QString>

class Cp1252 {
 public:
  static QString decode(const QByteArray& bytes);        // Windows-1252 -> text
  static QString decodeFormValue(const QByteArray& raw);  // '+', %XX, then UTF-8 or Windows-1252
};
