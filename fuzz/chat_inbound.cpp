// Inbound chat lines: the input is what a chat server sends to a connection
// in state 15, handed over in chunks through the socket's data-ready path.
// Every event goes through CheckingSessionManager.
//
// Input: byte 0 picks the application's reaction to events (bits 0-1: none,
// Disconnect at one event, a command sent from every event, Disconnect at one
// event and a new login afterwards) and how the stream ends (bit 2: a socket
// error, bit 3: the server closes); byte 1 is the event number for the
// Disconnect; byte 2 seeds the chunk sizes (0: the whole stream at once);
// the rest is the stream.

#include <string>

#include "CheckingSessionManager.h"
#include "FuzzSupport.h"

namespace {

const char* const kAnswers[] = {"HTTP/1.1 302 Found\r\nSet-Cookie: SID=abc; path=/\r\n", "HTTP/1.1 200 OK\r\n",
                                "HTTP/1.1 200 OK\r\n", "<input name=\"tempid\" value=\"T42\">\n"};

SessionParams Params()
{
    SessionParams p;
    p.own.pseudo = "Toto";
    p.own.age = 25;
    p.own.sex = 1;
    p.own.town = "Paris";
    p.login = "toto";
    p.password = "secret";
    p.htmlServer = "web.example";
    p.chatServer = "chat.example";
    p.friendsMessage = "bonne nuit";
    return p;
}

// Takes the connection to state 15 with good answers.
bool LogIn(CheckingSessionManager& m, MemoryFactory& factory, int id)
{
    m.Restart();
    if (!m.Connect(Params(), id))
        return false;
    for (const char* answer : kAnswers) {
        if (factory.current == nullptr)
            return false;
        factory.current->events.OnSocketConnected(0);
        if (factory.current == nullptr)
            return false;
        factory.current->Deliver(answer);
    }
    if (factory.current == nullptr)
        return false;
    factory.current->events.OnSocketConnected(0);
    if (factory.current == nullptr)
        return false;
    factory.current->Deliver("100\tBienvenue\n");
    return m.GetState(id) == StateConnected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const std::uint8_t control = in.Byte();
    const std::uint8_t disconnectAt = in.Byte();
    std::uint32_t seed = in.Byte();
    const std::string stream = in.Rest();
    const int reaction = control & 3;

    MemoryFactory factory;
    CAsyncSocket::SetFactory(&factory);
    {
        CheckingSessionManager m;
        const int id = m.CreateConnection();
        m.expectedId = id;
        CChatSocket* c = m.FindConnection(id);
        FUZZ_CHECK(LogIn(m, factory, id), "the good login reaches state 15");

        long long disconnectEvent = m.events + disconnectAt;
        if (reaction != 0) {
            m.afterEvent = [&] {
                if (reaction == 2) {
                    m.RequestRoomMembers(id);
                    m.SendRoomMessage(1, 2, "x\ty\nz", id);
                } else if (m.events == disconnectEvent && m.GetState(id) != StateIdle) {
                    m.disconnectAsked = true;
                    m.Disconnect(id);
                }
            };
        }

        int logins = 1;
        std::size_t at = 0;
        while (at < stream.size()) {
            if (m.GetState(id) != StateConnected) {
                if (reaction != 3 || logins >= 4)
                    break;
                const auto hook = std::move(m.afterEvent);
                m.afterEvent = nullptr;
                FUZZ_CHECK(LogIn(m, factory, id), "a new login after a close reaches state 15");
                m.afterEvent = hook;
                disconnectEvent = m.events + disconnectAt;
                ++logins;
            }
            std::size_t n = stream.size() - at;
            if (seed != 0) {
                seed = seed * 1103515245u + 12345u;
                n = std::min<std::size_t>(n, 1 + (seed >> 16) % 64);
            }
            const std::string_view chunk(stream.data() + at, n);
            at += n;
            m.maxRecords = c->PendingBytes().size() + chunk.size();
            FUZZ_CHECK(factory.current != nullptr, "a connection in state 15 has its socket");
            factory.current->Deliver(chunk);

            const int state = m.GetState(id);
            FUZZ_CHECK(state == StateIdle || state == StateConnected, "a chat line moved the login");
            FUZZ_CHECK(!m.errorSeen || state == StateIdle, "an error left the connection open");
            FUZZ_CHECK(state != StateIdle || (factory.live == 0 && c->PendingBytes().empty()),
                       "a closed connection keeps its socket or its bytes");
            FUZZ_CHECK(c->PendingBytes().size() <= CHttpSocket::kMaxPendingBytes, "the receive buffer grew past its bound");
            FUZZ_CHECK(c->PendingBytes().find('\n') == std::string_view::npos, "a complete line left uncut");
        }

        // How the stream ends.
        if (m.GetState(id) == StateConnected && (control & 12) != 0) {
            m.maxRecords = c->PendingBytes().size();
            if (control & 4)
                factory.current->events.OnSocketDataReady(5);
            else
                factory.current->events.OnSocketClosed(0);
            FUZZ_CHECK(m.GetState(id) == StateIdle, "a failed or closed socket ends in state 0");
            FUZZ_CHECK(m.errorSeen, "a failed or closed socket is reported");
            FUZZ_CHECK(factory.live == 0, "a closed connection keeps its socket");
        }

        const auto addresses = c->GetDirectoryAddresses();
        const auto names = c->GetDirectoryNames();
        FUZZ_CHECK(addresses.size() == names.size(), "the directory's arrays differ in length");
        FUZZ_CHECK(addresses.size() <= CNicknameDirectory::kMaxEntries, "the directory grew past its bound");
        for (std::size_t i = 1; i < addresses.size(); ++i)
            FUZZ_CHECK(addresses[i - 1] < addresses[i], "the directory is not in ascending order");
        m.afterEvent = nullptr;
    }
    FUZZ_CHECK(factory.live == 0, "a socket outlived its connection table");
    CAsyncSocket::SetFactory(nullptr);
    return 0;
}
