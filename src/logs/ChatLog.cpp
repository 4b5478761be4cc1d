/*
 * Buffers chat lines in memory per target file and appends them to disk in bursts. Add resolves
 * the file path, caching the safe name of the last room and the last partner, and formats the line
 * with Stamped. It then appends the UTF-8 bytes to pending_ under that path. Past kMaxPendingBytes
 * it flushes at once; otherwise it starts the single-shot timer that calls Flush. Flush empties
 * the buffer first, makes the folder owner-only when missing and appends each file. The first
 * failure is reported once through Fail, and the destructor flushes what is left.
 */
#include "logs/ChatLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

#include "framework/Cp1252.h"

namespace {

constexpr auto kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr auto kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// "[2026-12-13 14:05:09] ": what a line's stamp takes; continued lines are
// indented by as much, so that no text can pass for a line of its own.
constexpr int kStampWidth = 22;

bool IsControl(char16_t u)
{
    // C0 controls, DEL and the C1 range 0x80 to 0x9F.
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

// Control characters (line breaks too) become spaces.
QString OneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (IsControl(c.unicode()))
            c = u' ';
    }
    return line;
}

// The UTF-8 size of the code point that starts at text[i], and its length in QChars.
std::pair<int, int> CodePointAt(const QString& text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    // A surrogate pair, such as U+1F600, is 4 UTF-8 bytes over 2 QChars. A lone surrogate is
    // counted as 3 bytes and 1 QChar.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return {4, 2};
    return {u < 0x80 ? 1 : u < 0x800 ? 2 : 3, 1};
}

}  // namespace

CChatLog::CChatLog(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder))
{
    // Single-shot, so the timer runs only while lines wait; Add starts it again.
    timer_.setSingleShot(true);
    timer_.setInterval(kFlushIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Flush(); });
}

CChatLog::~CChatLog()
{
    // Lines still waiting reach the disk instead of being lost.
    Flush();
}

QString CChatLog::FolderFor(const QString& dataFolder, const std::string& identity)
{
    return dataFolder + QStringLiteral("/logs/") + SafeName(identity);
}

QString CChatLog::SafeName(const std::string& name)
{
    static constexpr QStringView kReserved = u"/\\:*?\"<>|";
    QString safe = framework::FromCp1252(name);
    bool changed = false;
    for (QChar& c : safe) {
        if (IsControl(c.unicode()) || kReserved.contains(c)) {
            c = u'_';
            changed = true;
        }
    }
    // A leading dot hides the file (and "." or ".." climb); trailing dots and
    // blanks trouble other systems the folder may be copied to.
    qsizetype first = 0;
    while (first < safe.size() && (safe[first] == u'.' || safe[first] == u' '))
        ++first;
    qsizetype last = safe.size();
    while (last > first && (safe[last - 1] == u'.' || safe[last - 1] == u' '))
        --last;
    if (first > 0 || last < safe.size()) {
        safe = safe.mid(first, last - first);
        changed = true;
    }
    if (safe.isEmpty()) {
        safe = QStringLiteral("_");
        changed = true;
    }

    static constexpr int kHashBytes = 9;  // "~" and 8 hexadecimal digits
    int bytes = 0;
    qsizetype cut = safe.size();
    for (qsizetype i = 0; i < safe.size();) {
        const auto [size, chars] = CodePointAt(safe, i);
        // cut marks the first code point that would pass kMaxNameBytes - kHashBytes (91 bytes),
        // leaving room for the hash suffix.
        if (bytes + size > kMaxNameBytes - kHashBytes && cut == safe.size())
            cut = i;
        bytes += size;
        i += chars;
    }
    // Example: 120 ASCII characters are cut to 91, and "~" plus 8 digits brings the name to
    // exactly 100 bytes.
    if (bytes > kMaxNameBytes) {
        safe.truncate(cut);
        changed = true;
    } else if (changed && bytes > kMaxNameBytes - kHashBytes) {
        safe.truncate(cut);
    }
    if (!changed)
        return safe;
    // The hash is taken over the original bytes, so two names that clean to the same text still
    // get different suffixes.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(name.data(), static_cast<qsizetype>(name.size())),
                                 QCryptographicHash::Sha1);
    return safe + u'~' + QString::fromLatin1(hash.toHex().left(8));
}

QString CChatLog::FileFor(Kind kind, const std::string& name, const QDate& day) const
{
    // The cache is used only when Add has set it for this name. Any other name is cleaned afresh.
    const LastName& last = lastName_[kind == Kind::Room ? 0 : 1];
    const QString safe = last.valid && last.name == name ? last.safe : SafeName(name);
    return folder_ + (kind == Kind::Room ? QStringLiteral("/Salon ") : QStringLiteral("/PV ")) + safe + u' ' +
           day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

QString CChatLog::Stamped(const QDateTime& time, const QString& sender, const QString& text)
{
    QString line = u'[' + time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("] ");
    if (!sender.isEmpty())
        line += u'<' + OneLine(sender) + QStringLiteral("> ");
    QString body = text;
    // CRLF is turned into one break before lone CRs, so that CRLF does not yield an empty
    // continued line.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    const QStringList parts = body.split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            line += u'\n' + QString(kStampWidth, u' ');
        line += OneLine(parts[i]);
    }
    return line + u'\n';
}

void CChatLog::Add(Kind kind, const std::string& name, const QDateTime& time, const std::string& sender,
                   const std::string& text)
{
    // An invalid time is replaced by the current time, which also picks the day's file.
    const QDateTime when = time.isValid() ? time : QDateTime::currentDateTime();
    LastName& last = lastName_[kind == Kind::Room ? 0 : 1];
    // The name is cleaned again only when it differs from the last one of this kind.
    if (!last.valid || last.name != name) {
        last.name = name;
        last.safe = SafeName(name);
        last.valid = true;
    }
    const QString path = FileFor(kind, name, when.date());
    const QByteArray bytes =
        Stamped(when, framework::FromCp1252(sender), framework::FromCp1252(text)).toUtf8();
    pending_[path] += bytes;
    pendingBytes_ += bytes.size();
    // A flood is written at once rather than left to grow until the timer fires.
    if (pendingBytes_ > kMaxPendingBytes)
        Flush();
    else if (!timer_.isActive())
        timer_.start();
}

void CChatLog::SetFlushInterval(int milliseconds)
{
    // A negative interval is clamped to 0.
    timer_.setInterval(std::max(milliseconds, 0));
}

void CChatLog::Fail(const QString& path, const QString& reason)
{
    if (failed_)
        return;
    failed_ = true;
    emit writeFailed(path, reason);
}

bool CChatLog::Flush()
{
    timer_.stop();
    if (pending_.isEmpty())
        return true;
    // The buffer is emptied before writing, so bytes that fail to write are dropped, not retried.
    const auto pending = std::exchange(pending_, {});
    pendingBytes_ = 0;

    // The logs are private: a folder or file made here is its owner's only.
    if (!QFileInfo(folder_).isDir()) {
        QDir dir;
        // mkpath makes the parents with default permissions. Only the log folder itself gets
        // owner-only permissions from mkdir.
        const bool made = dir.mkpath(QFileInfo(folder_).absolutePath()) && dir.mkdir(folder_, kOwnerOnlyFolder);
        // The folder may exist even when mkdir reported failure, and that case still counts as
        // success.
        if (!made && !QFileInfo(folder_).isDir()) {
            Fail(folder_, QStringLiteral("le dossier n'a pas pu être créé"));
            return false;
        }
    }
    bool ok = true;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        QFile file(it.key());
        // The owner-only permissions are given to files that this open creates.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, kOwnerOnlyFile) ||
            file.write(it.value()) != it.value().size()) {
            Fail(it.key(), file.errorString());
            ok = false;
        }
    }
    return ok;
}
