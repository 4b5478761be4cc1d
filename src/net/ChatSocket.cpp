#include "net/ChatSocket.h"

#include "net/ChatSessionManager.h"

// The connection as a whole: construction, the state, and the routing of
// each received line and of the raw traffic. The login sequence, the inbound
// dispatch and the outbound commands each have their own file.

CChatSocket::CChatSocket(CChatSessionManager& listener, int connectionId)
    : listener_(listener), connectionId_(connectionId), stepTimer_([this] { OnStepTimeout(); })
{
}

CChatSocket::~CChatSocket() = default;

void CChatSocket::SetState(int state)
{
    if (state == state_)
        return;
    const int previous = state_;
    state_ = state;
    // Every state change ends the wait of the step before. The timer is set
    // for the new state before the listener hears of it: the listener may
    // change the state again.
    if (WaitsForService(state))
        stepTimer_.Start(stepTimeoutMs_);
    else
        stepTimer_.Stop();
    listener_.OnStateChanged(previous, state, connectionId_);
}

bool CChatSocket::Enter(int state)
{
    SetState(state);
    return state_ == state;
}

void CChatSocket::OnLine(std::string_view line)
{
    switch (state_) {
    case StateLoginRequested:
    case StateChatPageRequested:
    case StateValidateRequested:
    case StateTempIdRequested:
        HandleHttpLine(line);
        break;
    case StateChatGreeting:
        HandleGreetingLine(line);
        break;
    case StateConnected:
        DispatchLine(line);
        break;
    default:
        break;
    }
}

void CChatSocket::OnRawReceived(const std::string& chunk)
{
    listener_.OnDataReceived(chunk);
}

void CChatSocket::OnRawSent(const std::string& text)
{
    listener_.OnDataSent(text);
}
