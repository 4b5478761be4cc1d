#include "app/SessionFrame.h"

#include "chat/VuroSalonDoc.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"

#include <QPointer>
#include <QTimer>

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
    // The first connection opens before any window is built, so that the
    // windows are built while the network works. The room window takes what
    // the connection has told meanwhile; then the steps of the login wait
    // until it ends (state 15 or 0, or an error) and come in one go, before
    // the end itself, with the other windows, which have nothing to show
    // before. When the service is slow to answer, all of this happens once
    // the login has waited kCompanionDelayMs, and the steps come one by one
    // from then on.
    const SessionParams params = m_loginParams;
    m_sessionManager->Hold(connectionId);
    m_sessionManager->Connect(params, connectionId);
    CreateWindow(templates.room, connectionId, params.login);
    ++m_roomWindowCount;
    // Nor is the room window painted before then: its console would be
    // painted again at each step.
    QPointer<QWidget> roomFrame = RoomFrame(connectionId);
    if (roomFrame)
        roomFrame->setUpdatesEnabled(false);
    m_sessionManager->Flush(connectionId);
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnIdentity(params);
    m_lastStartedConnection = connectionId;
    m_sessionManager->BeforeLoginEnds(connectionId, [this, connectionId, roomFrame, identity = params.login] {
        m_sessionManager->Release(connectionId);
        if (FindRoom(connectionId))  // not if the user has closed it meanwhile
            OpenCompanionWindows(connectionId, identity);
        if (roomFrame)
            roomFrame->setUpdatesEnabled(true);
    });
    QTimer::singleShot(kCompanionDelayMs, this, [this, connectionId] { m_sessionManager->RunPending(connectionId); });
    RejoinLastRooms(connectionId, params.login);
}

QWidget* CSessionFrame::RoomFrame(int connectionId) const
{
    const CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room || room->Views().empty())
        return nullptr;
    return room->Views().front()->ParentFrame();
}

void CSessionFrame::OnTick()
{
    const int connectionId = FindRoomWindow(StateConnected, false, {});
    if (connectionId != -1)
        m_sessionManager->RequestConnectedCount(connectionId);
}
