#pragma once

#include <memory>

#include "net/AsyncSocket.h"

class QTcpSocket;

// The platform half of the core's CAsyncSocket on QTcpSocket, everything on
// the GUI thread. Host names are resolved asynchronously by Qt, so the GUI
// never blocks. The QTcpSocket is released with deleteLater, so the core may
// drop this object from inside one of its own notifications.
class QtAsyncSocket final : public IPlatformSocket {
public:
    explicit QtAsyncSocket(ISocketEvents& events);
    ~QtAsyncSocket() override;

    bool Connect(const std::string& host, std::uint16_t port) override;
    long long Send(const char* data, std::size_t size) override;
    std::size_t BytesWaiting() const override;
    long long Receive(char* data, std::size_t size) override;

private:
    ISocketEvents& events_;
    QTcpSocket* socket_;       // deleted later by Qt (see the destructor)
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
