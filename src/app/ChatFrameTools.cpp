// The main frame's side of the debug window and of the connection settings
// dialog: opening them and feeding the debug window with the traffic.
#include "app/ChatFrame.h"

#include "net/ChatSessionManager.h"
#include "res/Resource.h"
#include "settings/ConnectionDialog.h"
#include "tools/VuroDebugDoc.h"

bool CChatFrame::ToolCommandAvailable(int id) const
{
    if (id == res::ID_SHOW_DEBUG)
        return templates.debug != nullptr;
    return id == res::ID_CONNECTION_SETTINGS;
}

void CChatFrame::ShowDebugWindow()
{
    if (CVuroClient3Doc* debug = FindDocument(templates.debug, kDebugWindow, {}, false))
        ActivateWindow(debug);
    else
        CreateWindow(templates.debug, kDebugWindow, {});
}

void CChatFrame::EditConnectionSettings()
{
    ConnectionSettings record;
    record.profiles.emplace_back();
    {
        CConnectionDialog dialog(record, this);
        dialog.DoModal();
    }
    // Whatever the dialog's result, the record holds what it last collected.
    // Without a login there is nobody to log in as: the next connection
    // reads Config.ini again (and comes back here when it has no profile).
    if (!record.profiles.empty() && !record.profiles.front().login.empty()) {
        m_settingsLoaded = true;
        TakeSettings(record, record.profiles.front());
    } else {
        m_settingsLoaded = false;
    }
}

void CChatFrame::SendRawToFirst(const std::string& text)
{
    if (CChatSessionManager* sessions = GetSessionManager())
        sessions->SendRawToFirst(text);
}

void CChatFrame::OnDataSent(const std::string& text)
{
    if (auto* debug = qobject_cast<CVuroDebugDoc*>(FindDocument(templates.debug, kDebugWindow, {}, false)))
        debug->OnTraffic(text, CVuroDebugDoc::TrafficSent);
}

void CChatFrame::OnDataReceived(const std::string& text)
{
    if (auto* debug = qobject_cast<CVuroDebugDoc*>(FindDocument(templates.debug, kDebugWindow, {}, false)))
        debug->OnTraffic(text, CVuroDebugDoc::TrafficReceived);
}
