#include "tools/VuroDebugDoc.h"

#include "app/ChatFrame.h"
#include "net/ChatSessionManager.h"

void CVuroDebugDoc::UpdateTitle()
{
    SetTitle(QStringLiteral("Fenêtre de déboguage"));
}

void CVuroDebugDoc::OnTraffic(const std::string& text, int hint)
{
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, hint, &text);
}

void CVuroDebugDoc::SendRaw(const std::string& text)
{
    auto* frame = qobject_cast<CChatFrame*>(GetMainFrame());
    if (!frame)
        return;
    if (CChatSessionManager* sessions = frame->GetSessionManager())
        sessions->SendRawToFirst(text);
}
