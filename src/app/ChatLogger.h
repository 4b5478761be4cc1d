#pragma once

#include "chat/ChatLine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class CChatLog;
class CVuroClient3Doc;

// Writes every line shown in the room and private windows to the chat logs
// of the window's identity, while the logs option is on. One log per
// identity, kept until the logger goes (which flushes them all).
class CChatLogger : public QObject {
    Q_OBJECT
public:
    // The identity (profile login) of a connection's room window; empty when
    // the window is gone.
    using IdentityOf = std::function<std::string(int connectionId)>;
    // Tells the user once that the logs cannot be written (French text).
    using TellFailure = std::function<void(const QString& message)>;

    // dataFolder: the user's data folder, where the logs go in a "logs"
    // folder; when empty, the application's data folder at the time of use.
    CChatLogger(QString dataFolder, IdentityOf identityOf, TellFailure tellFailure, QObject* parent = nullptr);
    ~CChatLogger() override;

    // The folder that holds the logs of every identity, and that of one.
    QString LogsFolder() const;
    QString FolderOf(const std::string& identity) const;
    // Follows the lines of a room or private window; other windows are ignored.
    void Watch(CVuroClient3Doc* document);
    void FlushAll();

private:
    QString DataFolder() const;
    void OnLine(CVuroClient3Doc* document, const ChatLine& line);
    CChatLog& LogOf(const std::string& identity);

    QString m_dataFolder;
    IdentityOf m_identityOf;
    TellFailure m_tellFailure;
    std::map<std::string, std::unique_ptr<CChatLog>> m_logs;
    bool m_failureTold = false;
};
