// What outlasts a window or a connection: the logs follow every room and
// private window the main frame opens, a dropped room window comes back the
// way the user would bring it back, and the rooms open at the end of the
// program come back with the identity's next connection.
#include "app/ChatFrame.h"

#include "app/ChatLogger.h"
#include "app/ReconnectController.h"
#include "app/RoomsComeBack.h"
#include "framework/ChatOptions.h"
#include "chat/VuroSalonDoc.h"
#include "net/WebPageOpener.h"

#include <QDir>
#include <QStatusBar>
#include <QUrl>

void CChatFrame::MakeLogsAndReconnection()
{
    m_chatLogger = std::make_unique<CChatLogger>(
        QString(),
        [this](int connectionId) {
            const CVuroSalonDoc* room = FindRoom(connectionId);
            return room ? room->GetWindowKey() : std::string();
        },
        // Not in a console: that line would be logged, and fail, again.
        [this](const QString& message) { statusBar()->showMessage(message); });
    m_reconnect = std::make_unique<CReconnectController>(
        [this](int connectionId) {
            const CVuroSalonDoc* room = FindRoom(connectionId);
            if (room && room->State() == StateIdle)
                RestartConnection(connectionId);
        },
        [this](int connectionId, const std::string& text, const std::string& replaces) {
            CVuroSalonDoc* room = FindRoom(connectionId);
            if (!room)
                return;
            if (replaces.empty()) {
                room->AddNotice(text, true);
                room->SetModifiedFlag(true);
            } else {
                room->ReplaceNotice(replaces, text);
            }
        });
}

CVuroClient3Doc* CChatFrame::Watched(CVuroClient3Doc* document)
{
    if (document)
        m_chatLogger->Watch(document);
    return document;
}

void CChatFrame::OpenLogsFolder()
{
    const QString folder = m_chatLogger->LogsFolder();
    QDir().mkpath(folder);
    if (IWebBrowserService* browser = CWebPageOpener::GetDefaultService())
        browser->OpenUrl(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toStdString());
}

void CChatFrame::BeforeClose()
{
    std::vector<CRoomsComeBack::OpenRoom> open;
    for (CVuroSalonDoc* room : RoomWindows())
        if (!room->Room().name.empty())
            open.push_back({room->GetWindowKey(), room->Room()});
    CRoomsComeBack::Remember(open);
    m_chatLogger->FlushAll();
}

void CChatFrame::RejoinLastRooms(int connectionId, const std::string& identity)
{
    if (!framework::ChatOptions::Instance().Get(framework::ChatOptions::RoomsComeBackOption))
        return;
    // Taken before any window opens, so that the connections opened here
    // do not take them again.
    const std::vector<RoomInfo> rooms = CRoomsComeBack::Take(identity);
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (i > 0) {
            m_lastStartedConnection = -1;
            ConnectNewRoom();
            connectionId = m_lastStartedConnection;
        }
        // The join goes out when the login completes.
        if (CVuroSalonDoc* room = FindRoom(connectionId); room && !room->RoomChosen())
            room->GoToRoom(rooms[i]);
    }
}
