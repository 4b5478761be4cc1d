// The login: arbitrary web and chat answers, socket failures and the
// application's own calls, at each of the sixteen states. Every event goes
// through CheckingSessionManager; after every step the connection is in a
// state it may rest in, and a connection in state 0 holds no socket.
//
// Input: byte 0: bits 0-3 the state s the script starts at (the good login
// goes as far as s, or to the state before it when s only lasts while an
// exchange closes), bits 4-7 what the application does when the connection
// enters state s (nothing, Disconnect, a chat command, two commands, or a new
// Connect from the error handler); byte 1: bit 0 a proxy, bit 1 an invisible
// login; then a script, one operation per byte:
//   0 a chunk (length byte, bytes)   1 the good answer for the state
//   2 connect completed              3 connect failed
//   4 the peer closes                5 a socket error
//   6 a failing read                 7 sends fail / work again
//   8 Disconnect                     9 Connect
//   10 creating or connecting fails / works again
//   11 a long run of bytes without LF (length byte x 512 bytes)

#include <string>

#include "CheckingSessionManager.h"
#include "FuzzSupport.h"

namespace {

SessionParams Params(bool proxy, bool invisible)
{
    SessionParams p;
    p.own.pseudo = "Toto";
    p.own.age = 25;
    p.own.sex = 1;
    p.own.town = "Paris";
    p.login = "toto";
    p.password = "secret12345";
    p.htmlServer = "web.example";
    p.chatServer = "chat.example:7000";
    p.friendsMessage = "bonne nuit";
    p.invisible = invisible ? 1 : 0;
    p.proxy.useProxy = proxy ? 1 : 0;
    p.proxy.host = "proxy.example";
    p.proxy.port = 3128;
    return p;
}

bool Transient(int state)
{
    return state == StateCookieReceived || state == StateChatPageReceived || state == StateValidateDone ||
           state == StateTempIdReceived;
}

class Harness {
public:
    Harness(bool proxy, bool invisible) : params_(Params(proxy, invisible))
    {
        CAsyncSocket::SetFactory(&factory_);
        id_ = m_.CreateConnection();
        m_.expectedId = id_;
        m_.proxyInUse = proxy;
        m_.maxRecords = 1 << 30;
        c_ = m_.FindConnection(id_);
    }
    ~Harness()
    {
        m_.afterEvent = nullptr;
        reactAt_ = -1;
    }

    // What the application does at state s (or on an error, for a new Connect).
    void React(int s, int action)
    {
        reactAt_ = s;
        action_ = action;
        m_.afterEvent = [this] { AfterEvent(); };
    }

    int State() const { return m_.GetState(id_); }

    void Connect()
    {
        if (State() == StateIdle)
            m_.Restart();
        m_.Connect(params_, id_);
    }

    // One step of a good login from the current state.
    void GoodStep()
    {
        MemorySocket* s = factory_.current;
        if (s == nullptr)
            return;
        switch (State()) {
        case StateLoginConnecting:
        case StateChatPageConnecting:
        case StateValidateConnecting:
        case StateTempIdConnecting:
        case StateChatConnecting:
            if (State() == StateChatConnecting && !c_->IsLineMode())
                s->Deliver("HTTP/1.0 200 Connection established\r\n\r\n");
            else
                s->events.OnSocketConnected(0);
            break;
        case StateLoginRequested:
            s->Deliver("HTTP/1.1 302 Found\r\nSet-Cookie: SID=abc123; path=/\r\n");
            break;
        case StateChatPageRequested:
        case StateValidateRequested:
            s->Deliver("HTTP/1.1 200 OK\r\n");
            break;
        case StateTempIdRequested:
            s->Deliver("<input type=\"hidden\" name=\"tempid\" value=\"T42\">\n");
            break;
        case StateChatGreeting:
            s->Deliver("100\tBienvenue\n");
            break;
        case StateConnected:
            s->Deliver("0\tk1\t0\t0\tToto\n");
            break;
        default:
            break;
        }
    }

    // Runs one operation of the script.
    void Step(ByteReader& in)
    {
        MemorySocket* s = factory_.current;
        const int op = in.Byte() % 12;
        switch (op) {
        case 0: {
            const std::string bytes = in.Bytes(in.Byte());
            if (s)
                s->Deliver(bytes);
            break;
        }
        case 1:
            GoodStep();
            break;
        case 2:
            if (s)
                s->events.OnSocketConnected(0);
            break;
        case 3:
            if (s)
                s->events.OnSocketConnected(111);
            break;
        case 4:
            if (s)
                s->events.OnSocketClosed(0);
            break;
        case 5:
            if (s)
                s->events.OnSocketDataReady(104);
            break;
        case 6:
            if (s) {
                s->incoming += "x";
                factory_.failReceive = true;
                s->events.OnSocketDataReady(0);
                factory_.failReceive = false;
            }
            break;
        case 7:
            factory_.failSend = !factory_.failSend;
            break;
        case 8:
            if (State() != StateIdle)
                m_.disconnectAsked = true;
            m_.Disconnect(id_);
            break;
        case 9:
            Connect();
            break;
        case 10:
            if (in.Byte() & 1)
                factory_.failCreate = !factory_.failCreate;
            else
                factory_.failConnect = !factory_.failConnect;
            break;
        case 11:
            if (s && longRuns_ < 12) {
                ++longRuns_;
                s->Deliver(std::string(static_cast<std::size_t>(in.Byte()) * 512 + 1, 'x'));
            }
            break;
        default:
            break;
        }
        Check();
    }

    // What holds between two notifications.
    void Check()
    {
        const int state = State();
        FUZZ_CHECK(state == m_.state, "the state reported is the connection's state");
        FUZZ_CHECK(factory_.live <= 1, "a connection holds two sockets");
        FUZZ_CHECK(state != StateIdle || factory_.live == 0, "a connection in state 0 keeps its socket");
        FUZZ_CHECK(state != StateIdle || c_->PendingBytes().empty(), "a connection in state 0 keeps received bytes");
        FUZZ_CHECK(!Transient(state), "a state that lasts only while an exchange closes");
        FUZZ_CHECK(c_->PendingBytes().size() <= CHttpSocket::kMaxPendingBytes, "the receive buffer grew past its bound");
        const SessionParams& session = c_->GetSession();
        CheckText(session.cookie, false, "cookie");
        CheckText(session.tempId, false, "TempID");
    }

private:
    void AfterEvent()
    {
        if (busy_)
            return;
        busy_ = true;
        const bool enteredS = m_.state == reactAt_ && lastSeenState_ != reactAt_;
        lastSeenState_ = m_.state;
        switch (action_) {
        case 1:
            if (enteredS && m_.state != StateIdle) {
                m_.disconnectAsked = true;
                m_.Disconnect(id_);
            }
            break;
        case 2:
            if (enteredS)
                m_.SendRoomMessage(1, 3, "salut", id_);
            break;
        case 3:
            if (enteredS) {
                m_.RequestConnectedCount(id_);
                m_.SetOwnFlags(2, id_);
            }
            break;
        case 4:
            if (m_.errorSeen && m_.state == StateIdle && reconnects_ < 2) {
                ++reconnects_;
                Connect();
            }
            break;
        default:
            break;
        }
        busy_ = false;
    }

    MemoryFactory factory_;
    CheckingSessionManager m_;
    SessionParams params_;
    int id_ = 0;
    CChatSocket* c_ = nullptr;
    int reactAt_ = -1;
    int action_ = 0;
    int lastSeenState_ = -1;
    int reconnects_ = 0;
    int longRuns_ = 0;
    bool busy_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const std::uint8_t pick = in.Byte();
    const std::uint8_t options = in.Byte();
    const int start = pick & 15;
    {
        Harness h((options & 1) != 0, (options & 2) != 0);
        h.React(start, (pick >> 4) % 5);
        // The good login up to the chosen state (or the one before it).
        const int rest = Transient(start) ? start - 1 : start;
        if (rest > 0) {
            h.Connect();
            for (int guard = 0; guard < 32 && h.State() != StateIdle && h.State() < rest; ++guard)
                h.GoodStep();
        }
        h.Check();
        for (int ops = 0; ops < 256 && !in.Empty(); ++ops)
            h.Step(in);
    }
    CAsyncSocket::SetFactory(nullptr);
    return 0;
}
