#pragma once

#include <memory>

#include "net/AsyncSocket.h"

class QtTcpStream;

// The platform half of the core's CAsyncSocket on QTcpSocket, everything on
// the GUI thread. Host names are resolved asynchronously by Qt, so the GUI
// never blocks. Destroying this object closes the stream gracefully: every
// byte Send accepted still goes out, then the stream ends; the QTcpSocket
// finishes that on its own (without blocking, at most kCloseTimeoutMs) and
// releases itself with deleteLater, so the core may drop this object from
// inside one of its own notifications, and is never called back.
class QtAsyncSocket final : public IPlatformSocket {
public:
    // How long a closed stream may wait for a peer that neither reads what
    // is left to send nor closes its side.
    static constexpr int kCloseTimeoutMs = 5000;

    explicit QtAsyncSocket(ISocketEvents& events);
    ~QtAsyncSocket() override;

    bool Connect(const std::string& host, std::uint16_t port) override;
    long long Send(const char* data, std::size_t size) override;
    std::size_t BytesWaiting() const override;
    long long Receive(char* data, std::size_t size) override;

private:
    ISocketEvents& events_;
    QtTcpStream* socket_;      // closed and deleted later (see the destructor)
    bool connected_ = false;   // connect completed
    bool finished_ = false;    // connect failure, error or close already reported
};

// The factory the application installs once at start-up, before any
// connection is made:  QtSocketFactory::Install();
class QtSocketFactory final : public ISocketFactory {
public:
    std::unique_ptr<IPlatformSocket> CreateSocket(ISocketEvents& events) override;
    // Installs a process-wide instance as CAsyncSocket's factory.
    static void Install();
};
