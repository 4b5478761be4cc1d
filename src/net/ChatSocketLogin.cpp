/*
 * Runs the chat login as a chain of short HTTP exchanges with the web server, then opens the chat
 * server: a login post that yields a cookie, a chat page fetch, a validation post and a temporary
 * id fetch. Every web step follows one pattern: OnClosed enters a Connecting state and opens the
 * web server, OnConnected enters the matching Requested state and sends the request, and
 * HandleHttpLine takes what it needs from the answer and closes with ReasonNormalEnd, which brings
 * OnClosed back to start the next step. session_ carries the cookie and the temporary id from step
 * to step. Each step's action runs only when Enter accepts its state. Any other close, or a normal
 * end before the answer came, reports an error to the listener and returns to StateIdle.
 */
#include "net/ChatSocket.h"

#include <algorithm>

#include "net/ChatSessionManager.h"

namespace {

const char kChatPagePath[] = "/Bin/VuroClub/Chat/chat.jsp";

}  // namespace

// ---------------------------------------------------------------------------
// Login sequence

bool CChatSocket::Connect(const SessionParams& params)
{
    // A second call during a login returns false and leaves session_ untouched.
    if (state_ != StateIdle)
        return false;
    session_ = params;
    // With directHttp set, a proxied web step sends absolute-URI requests instead of a CONNECT
    // tunnel, because CHttpSocket::OnConnect sends CONNECT only when directHttp is 0.
    session_.proxy.directHttp = 1;
    if (Enter(StateLoginConnecting))
        ConnectWeb();
    // The call has been accepted even when Enter refuses the first state.
    return true;
}

bool CChatSocket::Disconnect()
{
    // closing_ is set while OnClosed reports an error on a connection that is already closed, so
    // this call cannot close it a second time.
    if (state_ == StateIdle || closing_)
        return false;
    Close(ReasonUser);
    return true;
}

void CChatSocket::ConnectWeb()
{
    std::string host;
    std::uint16_t port = kWebPort;
    // "web:8080" gives host "web" and port 8080; a server name without a valid port, such as "web"
    // or "web:0", keeps the whole text as the host and uses kWebPort.
    SplitHostPort(session_.htmlServer, kWebPort, host, port);
    CHttpSocket::Connect(host, port, session_.proxy);
}

void CChatSocket::ConnectChat()
{
    std::string host;
    std::uint16_t port = kChatPort;
    SplitHostPort(session_.chatServer, kChatPort, host, port);
    CHttpSocket::Connect(host, port, session_.proxy);
}

void CChatSocket::SendLoginRequest()
{
    std::string body = "LOGIN1=" + session_.login;
    // Only the first 8 characters of the password are sent.
    body += "&PASSWORD1=" + session_.password.substr(0, 8);
    body += "&Enter=+Entrer+";
    body += "&TZ=0";
    SendRequest(session_.htmlServer, "", "/scripts/baltop", "", body);
}

void CChatSocket::SendChatPageRequest()
{
    SendRequest(session_.htmlServer, "", kChatPagePath, session_.cookie, "");
}

void CChatSocket::SendValidationRequest()
{
    // The replacement is made in place in session_, so the form's '+' for a space stays in the
    // stored message.
    std::replace(session_.friendsMessage.begin(), session_.friendsMessage.end(), ' ', '+');
    const ChatUser& own = session_.own;
    std::string body = "pager=0";
    body += "&nickname=" + own.pseudo;
    body += "&a=" + std::to_string(own.age);
    body += "&c=" + own.town;
    // Sex 0 sends g=1 and sex 1 sends g=0; the cast keeps the subtraction signed whatever the type
    // of sex.
    body += "&g=" + std::to_string(1 - static_cast<long long>(own.sex));
    body += session_.invisible == 1 ? "&invisible=1" : "&invisible=0";
    body += "&status=" + session_.friendsMessage;
    body += "&r1=France";
    body += "&version=java";
    body += "&res=800";
    body += "&room0=France";
    SendRequest(session_.htmlServer, kChatPagePath, "/Bin/VuroClub/Chat/valideChat.jsp", session_.cookie, body);
}

void CChatSocket::SendTempIdRequest()
{
    const std::string body = "room0=France&tempid=1&res=800&mode=0&port=6666&httpport=80&prefs=2048";
    SendRequest(session_.htmlServer, kChatPagePath, "/a.jsp", session_.cookie, body);
}

void CChatSocket::OnConnected()
{
    switch (state_) {
    case StateLoginConnecting:
        if (Enter(StateLoginRequested))
            SendLoginRequest();
        break;
    case StateChatPageConnecting:
        if (Enter(StateChatPageRequested))
            SendChatPageRequest();
        break;
    case StateValidateConnecting:
        if (Enter(StateValidateRequested))
            SendValidationRequest();
        break;
    case StateTempIdConnecting:
        if (Enter(StateTempIdRequested))
            SendTempIdRequest();
        break;
    case StateChatConnecting:
        // No request is sent here: the chat server's first line arrives through
        // HandleGreetingLine.
        SetState(StateChatGreeting);  // the server speaks first
        break;
    default:
        break;
    }
}

void CChatSocket::HandleHttpLine(std::string_view line)
{
    switch (state_) {
    case StateLoginRequested: {
        constexpr std::string_view marker = "Set-Cookie: ";
        const std::size_t at = line.find(marker);
        if (at == std::string_view::npos)
            return;
        const std::size_t from = at + marker.size();
        const std::size_t semicolon = line.find(';', from);
        if (semicolon == std::string_view::npos)
            return;
        // "Set-Cookie: ID=ab; path=/" stores "ID=ab"; a Set-Cookie line with no ';' is skipped and
        // the step goes on waiting.
        session_.cookie = line.substr(from, semicolon - from);
        // Once the state has moved on, later header lines of the same answer no longer reach this
        // case.
        if (Enter(StateCookieReceived))
            Close(ReasonNormalEnd);
        return;
    }
    case StateChatPageRequested:
    case StateValidateRequested: {
        const std::size_t http = line.find("HTTP");
        // Any line holding "HTTP" with "OK" after it counts, as in "HTTP/1.1 200 OK".
        if (http == std::string_view::npos || line.find("OK", http + 4) == std::string_view::npos)
            return;
        if (Enter(state_ == StateChatPageRequested ? StateChatPageReceived : StateValidateDone))
            Close(ReasonNormalEnd);
        return;
    }
    case StateTempIdRequested: {
        constexpr std::string_view marker = "tempid\" value=\"";
        const std::size_t at = line.find(marker);
        if (at == std::string_view::npos)
            return;
        const std::size_t from = at + marker.size();
        const std::size_t quote = line.find('"', from);
        if (quote == std::string_view::npos)
            return;
        // A line holding tempid" value="42" stores 42.
        session_.tempId = line.substr(from, quote - from);
        if (Enter(StateTempIdReceived))
            Close(ReasonNormalEnd);
        return;
    }
    default:
        return;
    }
}

void CChatSocket::HandleGreetingLine(std::string_view line)
{
    // Lines that do not begin with "100" are ignored, and the greeting state keeps waiting.
    if (!line.starts_with("100"))
        return;
    // Sent in state 14, so not converted.
    SendLine("0\t" + std::string(session_.invisible == 1 ? "128" : "0") + "\t" + session_.tempId + "\n");
    if (state_ == StateChatGreeting)  // a failed send has already closed the connection
        SetState(StateConnected);
}

// The states in which the login waits for the other side: a connect to
// complete, an answer, the greeting. The others either last only as long as
// a close (3, 6, 9, 12), wait for nobody (0) or wait for ever (15).
bool CChatSocket::WaitsForService(int state)
{
    switch (state) {
    case StateLoginConnecting:
    case StateLoginRequested:
    case StateChatPageConnecting:
    case StateChatPageRequested:
    case StateValidateConnecting:
    case StateValidateRequested:
    case StateTempIdConnecting:
    case StateTempIdRequested:
    case StateChatConnecting:
    case StateChatGreeting:
        return true;
    default:
        return false;
    }
}

void CChatSocket::SetStepTimeout(int milliseconds)
{
    stepTimeoutMs_ = milliseconds;
    // A running timer restarts at once with the new length; a stopped one uses it the next time it
    // starts.
    if (stepTimer_.IsActive())
        stepTimer_.Start(stepTimeoutMs_);
}

// A step waited too long. The error names who kept silent: through a proxy,
// the connection (and the tunnel) is the proxy's business, the answers the
// server's.
void CChatSocket::OnStepTimeout()
{
    const bool viaProxy = session_.proxy.useProxy != 0;
    switch (state_) {
    case StateLoginConnecting:
    case StateChatPageConnecting:
    case StateValidateConnecting:
    case StateTempIdConnecting:
        Close(viaProxy ? ErrProxyTimeout : ErrWebServerTimeout);
        return;
    case StateLoginRequested:
    case StateChatPageRequested:
    case StateValidateRequested:
    case StateTempIdRequested:
        Close(ErrWebServerTimeout);
        return;
    case StateChatConnecting:
        Close(viaProxy ? ErrProxyTimeout : ErrChatServerTimeout);
        return;
    case StateChatGreeting:
        Close(ErrChatServerTimeout);
        return;
    default:
        return;
    }
}

void CChatSocket::OnClosed(int reason)
{
    // A user close, a failed connect, receive or send, a refused tunnel or a timeout error ends
    // the login at once, whatever step was under way.
    if (reason != ReasonNormalEnd) {
        SetState(StateIdle);
        listener_.OnConnectionError(reason, connectionId_);
        return;
    }
    // The server closed before the step had its answer. In the states not handled below,
    // ErrUnexpectedClose is reported.
    int error = ErrUnexpectedClose;
    switch (state_) {
    case StateCookieReceived:
        if (Enter(StateChatPageConnecting)) {
            session_.proxy.directHttp = 1;
            ConnectWeb();
        }
        return;
    case StateChatPageReceived:
        if (Enter(StateValidateConnecting)) {
            session_.proxy.directHttp = 1;
            ConnectWeb();
        }
        return;
    case StateValidateDone:
        if (Enter(StateTempIdConnecting)) {
            session_.proxy.directHttp = 1;
            ConnectWeb();
        }
        return;
    case StateTempIdReceived:
        if (Enter(StateChatConnecting)) {
            // directHttp 0 means that, through a proxy, the chat connection goes through a CONNECT
            // tunnel before any line is cut.
            session_.proxy.directHttp = 0;
            ConnectChat();
        }
        return;
    case StateLoginRequested:
        // A close after the login post with no cookie received means the login was refused.
        error = ErrLoginRefused;
        break;
    case StateValidateRequested:
    // The server closed without confirming the validation or sending the temporary id, which is
    // reported as a refused nickname.
    case StateTempIdRequested:
        error = ErrNicknameRefused;
        break;
    default:
        break;
    }
    // A failure seen at the end of an exchange: the error before state 0.
    // The connection is closed already; while the error is told it refuses
    // what would close it a second time (Disconnect, a send).
    closing_ = true;
    listener_.OnConnectionError(error, connectionId_);
    closing_ = false;
    SetState(StateIdle);
}
