/*
 * Writes log lines to stderr and flushes each one. line() prints only in verbose mode, stamped
 * with the time, channel, tag and direction; note() always prints.
 */
#include "SimLog.h"

#include <QTime>
#include <cstdio>

namespace {
bool gVerbose = false;

QByteArray printable(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // Escapes tab, LF, CR and backslash by name and other control bytes as two hex digits, so byte
    // 1 becomes \x01 and one logged line never spans several.
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else if (u < 0x20 || u == 0x7f) out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    else out += c;
  }
  return out;
}
}  // namespace

void SimLog::setVerbose(bool on) { gVerbose = on; }
bool SimLog::verbose() { return gVerbose; }

void SimLog::line(const char* channel, const QString& who, char direction, const QByteArray& bytes) {
  if (!gVerbose) return;
  const QByteArray text = QTime::currentTime().toString("HH:mm:ss.zzz").toUtf8() + ' ' + channel + ' ' +
                          who.toUtf8() + ' ' + direction + ' ' + printable(bytes) + '\n';
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
  std::fflush(stderr);
}

void SimLog::note(const QString& text) {
  const QByteArray bytes = "razovevo-sim: " + text.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}
