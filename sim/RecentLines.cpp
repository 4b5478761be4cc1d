/*
 * Appends lines to one LF-joined buffer, cutting whole oldest lines to stay within maxBytes; a
 * line too long to fit alone empties the buffer.
 */
#include "RecentLines.h"

void RecentLines::append(const QByteArray& line) {
  const qsizetype excess = data_.size() + line.size() + 1 - maxBytes_;
  if (line.size() + 1 > maxBytes_) {
    data_ = QByteArray();
    return;
  }
  if (excess > 0) data_.remove(0, data_.indexOf('\n', excess - 1) + 1);  // whole lines only
  data_ += line;
  data_ += '\n';
}

QList<QByteArray> RecentLines::lines() const {
  QList<QByteArray> out = data_.split('\n');
  out.removeLast();  // after the last LF
  return out;
}
