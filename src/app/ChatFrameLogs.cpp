// The main frame's side of the chat logs and of the automatic reconnection:
// the logs follow every room and private window it opens, and a dropped
// room window comes back the way the user would bring it back.
#include "app/ChatFrame.h"

#include "app/ChatLogger.h"
#include "app/ReconnectController.h"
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
        [this](int connectionId, const std::string& text) {
            if (CVuroSalonDoc* room = FindRoom(connectionId)) {
                room->AddNotice(text, true);
                room->SetModifiedFlag(true);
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
