#pragma once

// A socket factory that wraps the application's own and watches its
// sockets: when the first one connects (and how many windows are open
// then), and when the greeting line goes out on the chat socket.

#include <QElapsedTimer>
#include <QMdiArea>

#include <functional>
#include <memory>
#include <string>

#include "net/AsyncSocket.h"

class SocketWatch final : public ISocketFactory {
public:
    SocketWatch(ISocketFactory& real, const QMdiArea& windows) : real_(real), windows_(windows) { clock_.start(); }

    // Nanoseconds on the watch's clock; -1 until it happened.
    qint64 firstConnectNs = -1;
    qint64 greetingNs = -1;
    int windowsAtFirstConnect = -1;
    std::function<void()> onGreeting;  // called as the greeting has gone out
    qint64 Now() const { return clock_.nsecsElapsed(); }

    std::unique_ptr<IPlatformSocket> CreateSocket(ISocketEvents& events) override
    {
        auto inner = real_.CreateSocket(events);
        return inner ? std::make_unique<Watched>(std::move(inner), *this) : nullptr;
    }

private:
    class Watched final : public IPlatformSocket {
    public:
        Watched(std::unique_ptr<IPlatformSocket> inner, SocketWatch& owner) : inner_(std::move(inner)), owner_(owner) {}
        bool Connect(const std::string& host, std::uint16_t port) override
        {
            if (owner_.firstConnectNs < 0) {
                owner_.firstConnectNs = owner_.Now();
                owner_.windowsAtFirstConnect = static_cast<int>(owner_.windows_.subWindowList().size());
            }
            return inner_->Connect(host, port);
        }
        long long Send(const char* data, std::size_t size) override
        {
            const long long sent = inner_->Send(data, size);
            // The greeting: "0", TAB, ...; every request before it is HTTP.
            if (owner_.greetingNs < 0 && size > 2 && data[0] == '0' && data[1] == '\t') {
                owner_.greetingNs = owner_.Now();
                if (owner_.onGreeting)
                    owner_.onGreeting();
            }
            return sent;
        }
        std::size_t BytesWaiting() const override { return inner_->BytesWaiting(); }
        long long Receive(char* data, std::size_t size) override { return inner_->Receive(data, size); }

    private:
        std::unique_ptr<IPlatformSocket> inner_;
        SocketWatch& owner_;
    };

    ISocketFactory& real_;
    const QMdiArea& windows_;
    QElapsedTimer clock_;
};
