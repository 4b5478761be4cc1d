/*
 * Runs automatic reconnection for each connection. Each connection gets its own entry holding a
 * schedule and two single-shot timers: one fires the attempt, the other updates the countdown. An
 * entry is created only on reaching the connected state. OnConnectionError starts the timers for a
 * connection that was logged in. Later states stop the waiting attempt, and a new login resets the
 * schedule. All text goes out through the Tell callback as console lines, and the Restart callback
 * starts the attempt. Stop and Forget end the entry and delete its timers.
 */
#include "app/ReconnectController.h"

#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/SettingsStore.h"
#include "net/ChatRecords.h"

#include <algorithm>
#include <utility>

namespace {

// Console lines are handed over in Windows-1252.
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
    // A stored first delay that is zero, negative or longer than the schedule's maximum falls back
    // to the schedule's own first delay.
    if (m_firstDelayMs <= 0 || m_firstDelayMs > CReconnectSchedule::kMaxDelayMs)
        m_firstDelayMs = CReconnectSchedule::kFirstDelayMs;
}

CReconnectController::~CReconnectController() = default;

std::string CReconnectController::CountdownText(int delayMs)
{
    // Rounds up to whole seconds: 2500 ms shows 3 s, 1000 ms shows 1 s, and 0 ms shows 0 s.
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
    // The map slot is created empty on first use and filled here, so an entry always has both of
    // its timers.
    std::unique_ptr<Connection>& connection = m_connections[connectionId];
    if (!connection) {
        connection = std::make_unique<Connection>(m_firstDelayMs);
        connection->timer = new QTimer(this);
        connection->timer->setSingleShot(true);
        connect(connection->timer, &QTimer::timeout, this, [this, connectionId] {
            // The entry is looked up again by its id, because it may have been forgotten while the
            // timer was pending.
            const auto found = m_connections.find(connectionId);
            if (found == m_connections.end())
                return;
            found->second->tick->stop();
            // The countdown stops before the attempt line so that no countdown line comes after
            // it. The number shown is the schedule's attempt count.
            Say(connectionId, AttemptText(found->second->schedule.Attempts()));
            if (m_restart)
                m_restart(connectionId);
        });
        connection->tick = new QTimer(this);
        connection->tick->setSingleShot(true);
        // A precise timer wakes close to the moment the whole second changes, so the count drops
        // on time.
        connection->tick->setTimerType(Qt::PreciseTimer);
        connect(connection->tick, &QTimer::timeout, this, [this, connectionId] { Tick(connectionId); });
    }
    return *connection;
}

void CReconnectController::OnStateChanged(int newState, int connectionId)
{
    // The return to idle that follows a dropped connection must not cancel the attempt that has
    // just been scheduled.
    if (newState == StateIdle)
        return;
    if (newState != StateConnected) {
        // A login under way, this one's or the user's: the waiting attempt is moot.
        if (const auto found = m_connections.find(connectionId); found != m_connections.end()) {
            // The entry and its schedule stay, so a failure during this login still counts toward
            // the longer delays.
            found->second->timer->stop();
            found->second->tick->stop();
        }
        return;
    }
    Connection& connection = Of(connectionId);
    // Only a connection that was once connected gets an entry, so OnConnectionError ignores one
    // that never logged in.
    connection.loggedIn = true;
    // A success line is said only after an attempt; an ordinary first login says nothing.
    if (connection.schedule.IsRetrying())
        Say(connectionId, SuccessText());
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
        // With the option off, or when the schedule declines this error, the entry is dropped
        // without a line.
        Forget(connectionId);
        return;
    }
    const int delayMs = connection.schedule.Next();
    // Clearing the last countdown makes the first count a new line rather than a replacement for
    // the count of an earlier drop.
    connection.countdownShown.clear();
    // The attempt timer holds the whole delay; the tick timer only reads its remaining time.
    connection.timer->start(delayMs);
    // Said once the window has told the drop itself (the connection's
    // return to idle follows its error).
    connection.tick->start(0);
}

void CReconnectController::Tick(int connectionId)
{
    const auto found = m_connections.find(connectionId);
    if (found == m_connections.end() || !found->second->timer->isActive())
        return;
    Connection& connection = *found->second;
    const int remainingMs = std::max(connection.timer->remainingTime(), 0);
    const std::string text = CountdownText(remainingMs);
    // A line is said only when the rounded seconds change, and each one replaces the count before
    // it.
    if (text != connection.countdownShown) {
        const std::string replaces = std::exchange(connection.countdownShown, text);
        Say(connectionId, text, replaces);
    }
    // The tell may have closed the window, and Stop this connection with it.
    const auto still = m_connections.find(connectionId);
    if (still == m_connections.end())
        return;
    // The shown count drops when the time left reaches the whole second
    // below it; the last second ends with the attempt itself.
    const int seconds = (remainingMs + 999) / 1000;
    // Example: with 2500 ms left the line shows 3 s and the next tick is set 501 ms later. At 1999
    // ms left it shows 2 s and waits 1000 ms. At 999 ms left it shows 1 s and sets no further
    // tick.
    if (seconds > 1)
        still->second->tick->start(remainingMs - (seconds - 1) * 1000 + 1);
}

void CReconnectController::Say(int connectionId, const std::string& text, const std::string& replaces)
{
    if (m_tell)
        m_tell(connectionId, text, replaces);
}

void CReconnectController::Stop(int connectionId)
{
    const auto found = m_connections.find(connectionId);
    if (found == m_connections.end())
        return;
    // The cancel line is said only when an attempt was actually waiting.
    const bool waiting = found->second->timer->isActive();
    Forget(connectionId);
    if (waiting)
        Say(connectionId, StoppedText());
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
    for (QTimer* timer : {found->second->timer, found->second->tick}) {
        // Each timer is stopped first so that it cannot fire again. It is deleted later because
        // this may run inside its own signal.
        timer->stop();
        timer->deleteLater();
    }
    // Erasing the entry drops its schedule as well, so the next login starts from the first delay.
    m_connections.erase(found);
}
