#pragma once

#include "net/ReconnectSchedule.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

// Brings a room window's connection back after the network dropped it:
// while the automatic reconnection option is on, a connection that was
// logged in and failed for a network reason is started again after the
// schedule's delay, again and again with a longer delay until a login
// succeeds. The user's disconnection or closing the window stops it.
class CReconnectController : public QObject {
    Q_OBJECT
public:
    // Starts the connection again, as the user's "Co&nnexion/Nouveau Salon"
    // does for that window; does nothing when the window is gone or busy.
    using Restart = std::function<void(int connectionId)>;
    // A line in the room window's console (Windows-1252); replaces, when not
    // empty, is the line this one takes the place of: the countdown ticks
    // in place rather than adding a line each second.
    using Tell = std::function<void(int connectionId, const std::string& text, const std::string& replaces)>;

    // The store's "Options/ReconnectFirstDelayMs" sets a shorter first
    // delay (tests); the schedule's own otherwise.
    CReconnectController(Restart restart, Tell tell, QObject* parent = nullptr);
    ~CReconnectController() override;

    void OnStateChanged(int newState, int connectionId);
    void OnConnectionError(int errorCode, int connectionId);
    // The user disconnected or closed the window: no further attempt.
    void Stop(int connectionId);
    // Whether an attempt is waiting for its time.
    bool IsWaiting(int connectionId) const;

    static std::string CountdownText(int delayMs);
    static std::string AttemptText(int attempt);
    static std::string SuccessText();
    static std::string StoppedText();

private:
    struct Connection {
        explicit Connection(int firstDelayMs)
            : schedule({}, firstDelayMs)
        {
        }
        CReconnectSchedule schedule;
        // Deleted later: a connection may be forgotten from its timer's own signal.
        QTimer* timer = nullptr;
        // Wakes when the countdown's whole seconds change.
        QTimer* tick = nullptr;
        std::string countdownShown;
        bool loggedIn = false;
    };
    Connection& Of(int connectionId);
    void Forget(int connectionId);
    void Say(int connectionId, const std::string& text, const std::string& replaces = {});
    // Shows the seconds left and waits for the next whole second.
    void Tick(int connectionId);

    Restart m_restart;
    Tell m_tell;
    int m_firstDelayMs;
    std::map<int, std::unique_ptr<Connection>> m_connections;
};
