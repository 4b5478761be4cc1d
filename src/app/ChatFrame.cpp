#include "app/ChatFrame.h"

#include <QTimerEvent>

namespace {
constexpr int kTickMilliseconds = 60000;
}

CChatFrame::CChatFrame() = default;

void CChatFrame::SetConnectedCount(unsigned count)
{
    m_connectedCount = count;
    OnIdleUpdate();
}

void CChatFrame::StartTimer()
{
    if (m_timerId == 0)
        m_timerId = startTimer(kTickMilliseconds);
}

void CChatFrame::timerEvent(QTimerEvent* event)
{
    OnTimer(event->timerId());
    CMainFrame::timerEvent(event);
}

void CChatFrame::OnTimer(int)
{
    OnTick();
}
