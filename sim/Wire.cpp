/*
 * Implements the tab-separated line codec. encode replaces TAB, CR and LF in every field with a
 * space, so a field can never split or end a line, then joins the fields with TAB and encodes
 * UTF-8. decode only splits, so encoding and then decoding gives back the cleaned fields.
 * parseRoomRef reads its number through the lenient toInt.
 */
#include "Wire.h"

QString Wire::clean(const QString& field) {
  QString out = field;
  for (QChar& c : out)
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  return out;
}

QByteArray Wire::encode(const QStringList& fields) {
  QStringList cleaned;
  cleaned.reserve(fields.size());
  for (const QString& f : fields) cleaned << clean(f);
  return cleaned.join(u'\t').toUtf8();
}

QStringList Wire::decode(const QByteArray& line) { return QString::fromUtf8(line).split(u'\t'); }

// Parsing stops at the first non-digit, so "12ab" gives 12 and "abc" gives 0. The magnitude is
// clamped to 2147483647 after each digit, so "-99999999999" gives -2147483647.
int Wire::toInt(const QString& field) {
  qsizetype i = 0;
  while (i < field.size() && (field[i] == u' ' || field[i] == u'\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == u'-' || field[i] == u'+')) negative = field[i++] == u'-';
  qint64 value = 0;
  while (i < field.size() && field[i] >= u'0' && field[i] <= u'9') {
    value = value * 10 + (field[i++].unicode() - u'0');
    if (value > 2147483647LL) value = 2147483647LL;
  }
  return static_cast<int>(negative ? -value : value);
}

// rightJustified does not truncate: mode 1 and colour 5 give "0105" + text, but 123 stays three
// digits.
QString Wire::styled(int mode, int colour, const QString& text) {
  return QString::number(mode).rightJustified(2, u'0') + QString::number(colour).rightJustified(2, u'0') + text;
}

QString Wire::roomRef(const QString& name, int number) { return name + u'#' + QString::number(number); }

// Splits at the last '#', so "a#b#3" gives name "a#b" and number 3.
void Wire::parseRoomRef(const QString& ref, QString& name, int& number) {
  const qsizetype hash = ref.lastIndexOf(u'#');
  if (hash < 0) {
    name = ref;
    number = 0;
  } else {
    name = ref.left(hash);
    number = toInt(ref.mid(hash + 1));
  }
}

QString Wire::field(const QStringList& fields, int index) {
  return index >= 0 && index < fields.size() ? fields[index] : QString();
}
