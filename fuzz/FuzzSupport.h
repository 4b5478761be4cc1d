#pragma once

// Shared pieces of the client-side fuzz targets: a failed property stops the
// run with a message, an in-memory socket stands in for the network, and a
// byte reader takes the harness's choices from the front of the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "net/AsyncSocket.h"


// Takes bytes from the front of the input; past the end every read gives 0.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Up to count bytes.
    std::string Bytes(std::size_t count)
    {
        const std::size_t n = std::min(count, size_ - pos_);
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    std::string Rest() { return Bytes(size_ - pos_); }
    bool Empty() const { return pos_ >= size_; }
    std::size_t Left() const { return size_ - pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class MemoryFactory;

// An in-memory platform socket: sends are recorded (or fail on demand), the
// harness raises the notifications and supplies the bytes to read.
class MemorySocket final : public IPlatformSocket {
public:
    MemorySocket(MemoryFactory& factory, ISocketEvents& events);
    ~MemorySocket() override;
    bool Connect(const std::string& host, std::uint16_t port) override;
    long long Send(const char* data, std::size_t size) override;
    std::size_t BytesWaiting() const override { return incoming.size(); }
    long long Receive(char* data, std::size_t size) override;

    void Deliver(std::string_view bytes)
    {
        incoming.append(bytes);
        events.OnSocketDataReady(0);
    }

    MemoryFactory& factory;
    ISocketEvents& events;
    std::string incoming;
};

class MemoryFactory final : public ISocketFactory {
public:
    std::unique_ptr<IPlatformSocket> CreateSocket(ISocketEvents& events) override
    {
        if (failCreate)
            return nullptr;
        return std::make_unique<MemorySocket>(*this, events);
    }

    MemorySocket* current = nullptr;  // the socket alive now, if any
    int live = 0;                     // platform sockets alive
    bool failCreate = false;
    bool failConnect = false;
    bool failSend = false;
    bool failReceive = false;
    std::string lastHost;
    std::uint16_t lastPort = 0;
};

inline MemorySocket::MemorySocket(MemoryFactory& f, ISocketEvents& e) : factory(f), events(e)
{
    ++factory.live;
    factory.current = this;
}

inline MemorySocket::~MemorySocket()
{
    --factory.live;
    if (factory.current == this)
        factory.current = nullptr;
}

inline bool MemorySocket::Connect(const std::string& host, std::uint16_t port)
{
    factory.lastHost = host;
    factory.lastPort = port;
    return !factory.failConnect;
}

inline long long MemorySocket::Send(const char*, std::size_t size)
{
    return factory.failSend ? -1 : static_cast<long long>(size);
}

inline long long MemorySocket::Receive(char* data, std::size_t size)
{
    if (factory.failReceive)
        return -1;
    const std::size_t n = std::min(size, incoming.size());
    incoming.copy(data, n);
    incoming.erase(0, n);
    return static_cast<long long>(n);
}

// Text the client hands to the windows: never a line break or a NUL (neither
// can come through the line cutting), and no TAB where the text is one field.
inline void CheckText(std::string_view text, bool oneField, const char* what)
{
    FUZZ_CHECK(text.find('\n') == std::string_view::npos, what);
    FUZZ_CHECK(text.find('\0') == std::string_view::npos, what);
    if (oneField)
        FUZZ_CHECK(text.find('\t') == std::string_view::npos, what);
}
