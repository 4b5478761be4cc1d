#include "app/SessionFrame.h"

CSessionFrame::CSessionFrame()
    : m_sessionManager(std::make_unique<CSessionForwarder>(*this))
{
}

CSessionFrame::~CSessionFrame()
{
    // The connections close first, while everything they point at still exists.
    m_sessionManager.reset();
}

void CSessionFrame::ConnectNewRoom()
{
    if (!m_settingsLoaded && !LoadDefaultProfile()) {
        EditConnectionSettings();
        if (!m_settingsLoaded)
            return;
    }
    const int idle = FindRoomWindow(StateIdle, false, {});
    if (idle != -1) {
        RestartConnection(idle);
        return;
    }
    const int connectionId = m_sessionManager->CreateConnection();
    if (connectionId == -1)
        return;
    CreateWindow(templates.room, connectionId, m_loginParams.login);
    ++m_roomWindowCount;
    StartConnection(connectionId);
}

void CSessionFrame::OnTick()
{
    const int connectionId = FindRoomWindow(StateConnected, false, {});
    if (connectionId != -1)
        m_sessionManager->RequestConnectedCount(connectionId);
}
