#include "chat/ChildFrame.h"

#include "app/MainFrame.h"
#include "res/Resource.h"
#include "res/Strings.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(int windowKind)
    : m_windowKind(windowKind)
{
}

void CChildFrame::OnUpdateConnectedPane()
{
    CMainFrame* mainFrame = CMainFrame::Get();
    if (!mainFrame)
        return;
    const unsigned count = mainFrame->ConnectedCount();
    if (count == 0)
        return;
    QString text = res::LoadString(res::ID_INDICATOR_CONNECTED);
    text.replace(QStringLiteral("%u"), QString::number(count));
    mainFrame->EnablePane(res::ID_INDICATOR_CONNECTED, true);
    mainFrame->SetPaneText(res::ID_INDICATOR_CONNECTED, text);
}

void CVuroSalonsChildFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    showMinimized();
}

void CVuroConnectesChildFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    showMinimized();
}

void CVuroAmisChildFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    showMinimized();
}
