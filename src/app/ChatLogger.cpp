/*
 * Routes each line added to a watched room or private window into a per-identity CChatLog, created
 * on first use and kept in m_logs until the logger goes. Watch connects a window's lineAdded
 * signal to OnLine and its destruction to FlushAll. OnLine checks the logs option on every line,
 * picks the identity and the name the line is filed under, and adds it to that identity's log. The
 * first write failure of any log goes to the failure callback; later ones stay silent.
 */
#include "app/ChatLogger.h"

#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"
#include "logs/ChatLog.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include <chrono>

namespace {

// The name of the file of a room window before it has a room: its title then.
const char* const kNoRoomName = "Aucun Salon";

// A line whose time is at or before the clock's epoch (ms <= 0) is stamped with the current time
// instead.
QDateTime LineTime(const ChatLine& line)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(line.time.time_since_epoch()).count();
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms) : QDateTime::currentDateTime();
}

} // namespace

CChatLogger::CChatLogger(QString dataFolder, IdentityOf identityOf, TellFailure tellFailure, QObject* parent)
    : QObject(parent)
    , m_dataFolder(std::move(dataFolder))
    , m_identityOf(std::move(identityOf))
    , m_tellFailure(std::move(tellFailure))
{
}

CChatLogger::~CChatLogger() = default;

QString CChatLogger::DataFolder() const
{
    // Not cached: with no folder given, the application data location is looked up again on each
    // call.
    return m_dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_dataFolder;
}

QString CChatLogger::LogsFolder() const
{
    return QDir(DataFolder()).filePath(QStringLiteral("logs"));
}

QString CChatLogger::FolderOf(const std::string& identity) const
{
    return CChatLog::FolderFor(DataFolder(), identity);
}

void CChatLogger::Watch(CVuroClient3Doc* document)
{
    // Each call makes its own connections, so a window watched twice would have its lines written
    // twice.
    if (!qobject_cast<CVuroSalonDoc*>(document) && !qobject_cast<CVuroPVDoc*>(document))
        return;
    connect(document, &CVuroClient3Doc::lineAdded, this,
            [this, document](const ChatLine& line) { OnLine(document, line); });
    // A closed window's lines reach the disk now, not at the next timer.
    connect(document, &QObject::destroyed, this, &CChatLogger::FlushAll);
}

void CChatLogger::FlushAll()
{
    for (auto& [identity, log] : m_logs)
        log->Flush();
}

CChatLog& CChatLogger::LogOf(const std::string& identity)
{
    // operator[] inserts an empty pointer for a new identity, so the log is created here on first
    // use and reused afterwards.
    std::unique_ptr<CChatLog>& log = m_logs[identity];
    if (!log) {
        log = std::make_unique<CChatLog>(FolderOf(identity));
        connect(log.get(), &CChatLog::writeFailed, this, [this](const QString& path, const QString& reason) {
            // m_failureTold is shared by all logs: once one failure is reported, later failures of
            // any log are not reported for the logger's life.
            if (m_failureTold || !m_tellFailure)
                return;
            m_failureTold = true;
            m_tellFailure(QStringLiteral("Impossible d'écrire le journal %1 : %2").arg(path, reason));
        });
    }
    return *log;
}

void CChatLogger::OnLine(CVuroClient3Doc* document, const ChatLine& line)
{
    // The option is read per line, so turning it off stops logging at once, and lines shown
    // meanwhile are never written later.
    if (!framework::ChatOptions::Instance().Get(framework::ChatOptions::ChatLogsOption))
        return;
    if (const auto* room = qobject_cast<CVuroSalonDoc*>(document)) {
        // A room window is filed under its own window key, and under kNoRoomName while it has no
        // room name.
        const std::string name = room->Room().name.empty() ? std::string(kNoRoomName) : room->Room().name;
        LogOf(room->GetWindowKey()).Add(CChatLog::Kind::Room, name, LineTime(line), line.senderPseudo, line.text);
        return;
    }
    const auto* dialogue = qobject_cast<CVuroPVDoc*>(document);
    if (!dialogue || !m_identityOf)
        return;
    // A private window is filed under the identity of its connection's room window, found with its
    // window number as connection id; with no callback, or an empty identity, the line is not
    // logged.
    const std::string identity = m_identityOf(dialogue->GetWindowNumber());
    if (identity.empty())
        return;
    const std::string& partner =
        dialogue->Partner().pseudo.empty() ? dialogue->GetWindowKey() : dialogue->Partner().pseudo;
    LogOf(identity).Add(CChatLog::Kind::Private, partner, LineTime(line), line.senderPseudo, line.text);
}
