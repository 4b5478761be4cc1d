#include "app/ReconnectController.h"

#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/SettingsStore.h"
#include "net/ChatRecords.h"

namespace {

std::string Text(const QString& text)
{
    return framework::ToCp1252(text);
}

} // namespace

CReconnectController::CReconnectController(Restart restart, Tell tell, QObject* parent)
    : QObject(parent)
    , m_restart(std::move(restart))
    , m_tell(std::move(tell))
    , m_firstDelayMs(framework::SettingsStore::GetProfileInt("Options", "ReconnectFirstDelayMs",
                                                             CReconnectSchedule::kFirstDelayMs))
{
    if (m_firstDelayMs <= 0 || m_firstDelayMs > CReconnectSchedule::kMaxDelayMs)
        m_firstDelayMs = CReconnectSchedule::kFirstDelayMs;
}

CReconnectController::~CReconnectController() = default;

std::string CReconnectController::CountdownText(int delayMs)
{
    const int seconds = (delayMs + 999) / 1000;
    return Text(QStringLiteral("Reconnexion dans %1 s…").arg(seconds));
}

std::string CReconnectController::AttemptText(int attempt)
{
    return Text(QStringLiteral("Tentative de reconnexion n° %1…").arg(attempt));
}

std::string CReconnectController::SuccessText()
{
    return Text(QStringLiteral("Reconnexion réussie."));
}

std::string CReconnectController::StoppedText()
{
    return Text(QStringLiteral("Reconnexion automatique annulée."));
}

CReconnectController::Connection& CReconnectController::Of(int connectionId)
{
    std::unique_ptr<Connection>& connection = m_connections[connectionId];
    if (!connection) {
        connection = std::make_unique<Connection>(m_firstDelayMs);
        connection->timer = new QTimer(this);
        connection->timer->setSingleShot(true);
        connect(connection->timer, &QTimer::timeout, this, [this, connectionId] {
            const auto found = m_connections.find(connectionId);
            if (found == m_connections.end())
                return;
            if (m_tell)
                m_tell(connectionId, AttemptText(found->second->schedule.Attempts()));
            if (m_restart)
                m_restart(connectionId);
        });
    }
    return *connection;
}

void CReconnectController::OnStateChanged(int newState, int connectionId)
{
    if (newState == StateIdle)
        return;
    if (newState != StateConnected) {
        // A login under way, this one's or the user's: the waiting attempt is moot.
        if (const auto found = m_connections.find(connectionId); found != m_connections.end())
            found->second->timer->stop();
        return;
    }
    Connection& connection = Of(connectionId);
    connection.loggedIn = true;
    if (connection.schedule.IsRetrying() && m_tell)
        m_tell(connectionId, SuccessText());
    connection.schedule.Reset();
}

void CReconnectController::OnConnectionError(int errorCode, int connectionId)
{
    const auto found = m_connections.find(connectionId);
    if (found == m_connections.end())
        return;  // never logged in: nothing to bring back
    Connection& connection = *found->second;
    const bool wasLoggedIn = connection.loggedIn;
    connection.loggedIn = false;
    if (!framework::ChatOptions::Instance().Get(framework::ChatOptions::AutoReconnectOption)
        || !connection.schedule.ShouldReconnect(errorCode, wasLoggedIn)) {
        Forget(connectionId);
        return;
    }
    const int delayMs = connection.schedule.Next();
    if (m_tell)
        m_tell(connectionId, CountdownText(delayMs));
    // The tell may have closed the window, and Stop this connection with it.
    const auto still = m_connections.find(connectionId);
    if (still != m_connections.end())
        still->second->timer->start(delayMs);
}

void CReconnectController::Stop(int connectionId)
{
    const auto found = m_connections.find(connectionId);
    if (found == m_connections.end())
        return;
    const bool waiting = found->second->timer->isActive();
    Forget(connectionId);
    if (waiting && m_tell)
        m_tell(connectionId, StoppedText());
}

bool CReconnectController::IsWaiting(int connectionId) const
{
    const auto found = m_connections.find(connectionId);
    return found != m_connections.end() && found->second->timer->isActive();
}

void CReconnectController::Forget(int connectionId)
{
    const auto found = m_connections.find(connectionId);
    if (found == m_connections.end())
        return;
    found->second->timer->stop();
    found->second->timer->deleteLater();
    m_connections.erase(found);
}
