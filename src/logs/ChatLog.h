#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <string>

// The chat logs of one identity on disk: one UTF-8 text file per room and per
// dialogue partner per day, in one folder, one time-stamped line per chat
// line. Lines wait in memory and reach the disk every few seconds, on Flush
// and on destruction, so the GUI thread never waits on the disk for a line.
class CChatLog : public QObject {
    Q_OBJECT

public:
    static constexpr int kFlushIntervalMs = 3000;
    // Past this many waiting bytes, a line is written at once (a flood).
    static constexpr qsizetype kMaxPendingBytes = 256 * 1024;
    // The longest name part of a file, in UTF-8 bytes.
    static constexpr int kMaxNameBytes = 100;

    enum class Kind { Room, Private };

    // folder: where the files go; made when the first lines are written.
    explicit CChatLog(QString folder, QObject* parent = nullptr);
    ~CChatLog() override;
    CChatLog(const CChatLog&) = delete;
    CChatLog& operator=(const CChatLog&) = delete;

    // The folder of an identity (a profile's login) under a data folder.
    static QString FolderFor(const QString& dataFolder, const std::string& identity);
    // A name the server or the user chose, as a file name part: no path
    // separator, control character or leading dot, at most kMaxNameBytes
    // bytes, never empty. A name that had to change gets a short hash of the
    // original, so that two changed names hardly ever meet.
    static QString SafeName(const std::string& name);

    QString Folder() const { return folder_; }
    // The file that holds the lines of name (a room or a partner) of a day.
    QString FileFor(Kind kind, const std::string& name, const QDate& day) const;

    // One line, said at time by sender (a notice when sender is empty).
    // Text is Windows-1252, as the chat windows hold it.
    void Add(Kind kind, const std::string& name, const QDateTime& time, const std::string& sender,
             const std::string& text);

    // Writes what waits. False when something could not be written (it is
    // then dropped: the disk will not take it, and memory must not grow).
    bool Flush();
    // The time lines wait in memory at most.
    void SetFlushInterval(int milliseconds);
    // Whether a write has failed since the log was made.
    bool HasFailed() const { return failed_; }

signals:
    // The first write that fails; never again for this log, so that a full
    // disk is told once and not at every flush.
    void writeFailed(const QString& path, const QString& reason);

private:
    static QString Stamped(const QDateTime& time, const QString& sender, const QString& text);
    void Fail(const QString& path, const QString& reason);

    QString folder_;
    QTimer timer_;
    // Pending bytes per file, in the order the lines came.
    QHash<QString, QByteArray> pending_;
    qsizetype pendingBytes_ = 0;
    bool failed_ = false;
    // The file part of the last name of each kind: a room or a dialogue
    // writes many lines in a row.
    struct LastName {
        std::string name;
        QString safe;
        bool valid = false;
    };
    LastName lastName_[2];
};
