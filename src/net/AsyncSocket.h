#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The socket seam of the core. The core never talks to the operating
// system's sockets: it uses CAsyncSocket, an asynchronous, notification-driven
// stream socket in the manner of the Windows framework's CAsyncSocket, whose
// platform half (an IPlatformSocket) is made by a factory that the
// application installs once at start-up (the Qt one lives in
// src/framework/QtAsyncSocket.h). Tests install their own factory, or none.
//
// Every notification runs on the thread that owns the sockets (the GUI
// thread); a handler may close the socket and connect it again.

// What a platform socket reports to its owner. An error code of 0 means
// success; any other value is a platform error number.
class ISocketEvents {
public:
    virtual ~ISocketEvents() = default;
    virtual void OnSocketConnected(int error) = 0;  // connect completed
    virtual void OnSocketDataReady(int error) = 0;  // bytes are waiting
    virtual void OnSocketClosed(int error) = 0;     // the peer closed
};

// One platform TCP stream. Non-blocking: Connect starts the connection (a
// host name may be resolved asynchronously) and its result arrives later as
// OnSocketConnected. Destroying the object closes the stream silently (no
// notification follows, not even for one already queued), but not abruptly:
// every byte Send has accepted is still delivered before the stream ends.
class IPlatformSocket {
public:
    virtual ~IPlatformSocket() = default;
    // Starts connecting; false when the attempt fails at once.
    virtual bool Connect(const std::string& host, std::uint16_t port) = 0;
    // Hands the bytes to the stream in one call; the number of bytes taken,
    // or -1 on failure.
    virtual long long Send(const char* data, std::size_t size) = 0;
    // Number of bytes that can be read now without waiting.
    virtual std::size_t BytesWaiting() const = 0;
    // Reads up to size bytes; the number read, or -1 on failure.
    virtual long long Receive(char* data, std::size_t size) = 0;
};

// Makes platform sockets. Installed once by the application.
class ISocketFactory {
public:
    virtual ~ISocketFactory() = default;
    // A new unconnected socket that reports to events; null on failure.
    virtual std::unique_ptr<IPlatformSocket> CreateSocket(ISocketEvents& events) = 0;
};

class CAsyncSocket : private ISocketEvents {
public:
    CAsyncSocket() = default;
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;
    ~CAsyncSocket() override;

    // The factory every CAsyncSocket uses to create its platform socket
    // (not owned; it must outlive the sockets). Null: Create fails.
    static void SetFactory(ISocketFactory* factory);
    static ISocketFactory* GetFactory();

    // Creates a fresh platform socket (closing any previous one silently).
    bool Create();
    // Starts a non-blocking connect; false when it fails at once.
    bool ConnectTo(const std::string& host, std::uint16_t port);
    // One send call: bytes taken or -1 (also when there is no socket).
    long long Send(const char* data, std::size_t size);
    // Bytes waiting to be read (0 without a socket).
    std::size_t BytesWaiting() const;
    // One receive call: bytes read or -1 (also when there is no socket).
    long long Receive(char* data, std::size_t size);
    // Releases the platform socket; no notification follows.
    void CloseSocket();
    bool HasSocket() const { return socket_ != nullptr; }

protected:
    // The framework notifications, in the order of the original framework.
    virtual void OnReceive(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

private:
    void OnSocketConnected(int error) override { OnConnect(error); }
    void OnSocketDataReady(int error) override { OnReceive(error); }
    void OnSocketClosed(int error) override { OnClose(error); }

    std::unique_ptr<IPlatformSocket> socket_;
};
