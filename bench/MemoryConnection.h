#pragma once

// A connection taken to state 15 on an in-memory socket, for the benchmarks
// of the inbound side: what the server "sends" is handed to the socket's
// data-ready notification, what the client sends is dropped.

#include <algorithm>
#include <memory>
#include <string>

#include "net/ChatSessionManager.h"
#include "net/ChatSocket.h"

class MemorySocket final : public IPlatformSocket {
public:
    explicit MemorySocket(ISocketEvents& events) : events(events) {}
    bool Connect(const std::string&, std::uint16_t) override { return true; }
    long long Send(const char*, std::size_t size) override { return static_cast<long long>(size); }
    std::size_t BytesWaiting() const override { return pending.size(); }
    long long Receive(char* data, std::size_t size) override
    {
        const std::size_t n = std::min(size, pending.size());
        pending.copy(data, n);
        pending.erase(0, n);
        return static_cast<long long>(n);
    }
    ISocketEvents& events;
    std::string pending;
};

class MemoryFactory final : public ISocketFactory {
public:
    std::unique_ptr<IPlatformSocket> CreateSocket(ISocketEvents& events) override
    {
        auto s = std::make_unique<MemorySocket>(events);
        current = s.get();
        return s;
    }
    MemorySocket* current = nullptr;
};

inline void Deliver(MemoryFactory& f, const std::string& bytes)
{
    f.current->pending += bytes;
    f.current->events.OnSocketDataReady(0);
}

// Installs factory and logs a new connection of manager in; the connection in
// state 15, or null.
inline CChatSocket* ConnectInMemory(CChatSessionManager& manager, MemoryFactory& factory)
{
    CAsyncSocket::SetFactory(&factory);
    const int id = manager.CreateConnection();
    SessionParams p;
    p.htmlServer = "web";
    p.chatServer = "chat";
    manager.Connect(p, id);
    const char* answers[] = {"Set-Cookie: S=1;\n", "HTTP OK\n", "HTTP OK\n", "tempid\" value=\"T\"\n"};
    for (const char* a : answers) {
        factory.current->events.OnSocketConnected(0);
        Deliver(factory, a);
    }
    factory.current->events.OnSocketConnected(0);
    Deliver(factory, "100\n");
    return manager.GetState(id) == StateConnected ? manager.FindConnection(id) : nullptr;
}
