/*
 * Passes each traffic event on to the views and sends raw text through the traffic interface it
 * was given.
 */
#include "tools/VuroDebugDoc.h"

#include "host/RawTraffic.h"

CVuroDebugDoc::CVuroDebugDoc(IWindowHost* host, IRawTraffic* traffic)
    : CVuroClient3Doc(host),
      m_traffic(traffic)
{
}

void CVuroDebugDoc::UpdateTitle()
{
    SetTitle(QStringLiteral("Fenêtre de déboguage"));
}

void CVuroDebugDoc::OnTraffic(const std::string& text, int hint)
{
    // The modified flag is what marks the tab; CVuroDebugView clears it again when the window is
    // activated.
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, hint, &text);
}

void CVuroDebugDoc::SendRaw(const std::string& text)
{
    if (m_traffic)
        m_traffic->SendRawToFirst(text);
}
