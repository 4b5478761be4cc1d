/*
 * Chat window frames: the base keeps a window kind and fills the main window's connected-users
 * pane, and three kinds answer a close by minimising instead.
 */
#include "chat/ChildFrame.h"

#include "framework/MdiMainFrame.h"
#include "res/Resource.h"
#include "res/Strings.h"

#include <QCloseEvent>

CChildFrame::CChildFrame(int windowKind)
    : m_windowKind(windowKind)
{
}

void CChildFrame::OnUpdateConnectedPane(framework::MdiMainFrame& mainFrame, unsigned count)
{
    // A zero count leaves the pane untouched, neither enabled nor rewritten.
    if (count == 0)
        return;
    QString text = res::LoadString(res::ID_INDICATOR_CONNECTED);
    text.replace(QStringLiteral("%u"), QString::number(count));
    mainFrame.EnablePane(res::ID_INDICATOR_CONNECTED, true);
    mainFrame.SetPaneText(res::ID_INDICATOR_CONNECTED, text);
}

void CVuroSalonsChildFrame::closeEvent(QCloseEvent* event)
{
    // The ignored event keeps the frame open.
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
