#pragma once
// The newest lines received on a connection, bounded in bytes: the oldest
// lines go first. One buffer (a line never holds an LF), so that a flood of
// tiny lines costs its bytes and no more.
#include <QByteArray>
#include <QList>

class RecentLines {
 public:
  explicit RecentLines(qsizetype maxBytes) : maxBytes_(maxBytes) {}

  void append(const QByteArray& line);  // without its LF
  QList<QByteArray> lines() const;      // oldest first
  void clear() { data_ = QByteArray(); }
  qsizetype bytes() const { return data_.size(); }  // the lines and one LF each, at most maxBytes

 private:
  qsizetype maxBytes_;
  QByteArray data_;  // each line followed by LF
};
