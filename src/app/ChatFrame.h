#pragma once

#include "app/MainFrame.h"
#include "net/ChatRecords.h"

// The main window's second layer: the counts of the chat session and the
// one-minute timer.
class CChatFrame : public CMainFrame {
    Q_OBJECT
public:
    CChatFrame();

    int RoomWindowCount() const { return m_roomWindowCount; }
    int LastStartedConnection() const { return m_lastStartedConnection; }
    unsigned ConnectedCount() const override { return m_connectedCount; }
    // The count of connected users that the server reported; refreshes the pane.
    void SetConnectedCount(unsigned count);

    // The timer that asks for the count of connected users, every 60 000 ms.
    void StartTimer() override;
    int TimerId() const { return m_timerId; }
    // Each timer message.
    virtual void OnTick() {}

protected:
    void timerEvent(QTimerEvent* event) override;
    virtual void OnTimer(int timerId);

    int m_roomWindowCount = 0;
    int m_lastStartedConnection = -1;
    unsigned m_connectedCount = 0;
    // The identity and servers with which the next connection logs in.
    SessionParams m_loginParams;
    bool m_settingsLoaded = false;

private:
    int m_timerId = 0;
};
