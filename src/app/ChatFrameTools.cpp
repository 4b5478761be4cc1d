// The main frame's side of the debug window and of the connection settings
// dialog: opening them and feeding the debug window with the traffic.
#include "app/ChatFrame.h"

bool CChatFrame::ToolCommandAvailable(int) const
{
    // Neither window is part of the program yet.
    return false;
}

void CChatFrame::ShowDebugWindow()
{
}

void CChatFrame::EditConnectionSettings()
{
}

void CChatFrame::OnDataSent(const std::string&)
{
}

void CChatFrame::OnDataReceived(const std::string&)
{
}
