/*
 * Turns client bytes into text. decode() maps each byte to one character, using the table for
 * 0x80..0x9F where it holds a non-zero entry. decodeFormValue() first undoes '+' and %XX. It then
 * tries strict UTF-8 on the whole value and falls back to decode() on any error.
 */
#include "Cp1252.h"

#include <QStringDecoder>

namespace {
// Windows-1252 0x80..0x9F; 0 marks the five unassigned positions (kept as C1 controls).
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

QString Cp1252::decode(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Every other byte, including the positions marked 0, becomes the code point of equal value.
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0) out += QChar(kHigh[b - 0x80]);
    else out += QChar(static_cast<char16_t>(b));
  }
  return out;
}

QString Cp1252::decodeFormValue(const QByteArray& raw) {
  QByteArray bytes;
  bytes.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
      bytes += static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  // One invalid sequence anywhere makes the whole value go through Windows-1252; the two decodings
  // are never mixed within one value.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return decode(bytes);
}
