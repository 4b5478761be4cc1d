#pragma once

// Helpers shared by the network tests: a scripted loopback server, an
// in-memory platform socket, and a CHttpSocket that records its
// notifications.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/AsyncSocket.h"
#include "net/HttpSocket.h"

inline QByteArray Q(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// A loopback server whose test scripts every byte. Accepted connections are
// queued; the test takes them in order.
class ScriptedServer {
public:
    ScriptedServer() { server_.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return server_.serverPort(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(Port()); }

    // Waits for the next connection (up to timeoutMs); null when none came.
    QTcpSocket* Next(int timeoutMs = 5000)
    {
        if (!server_.hasPendingConnections())
            server_.waitForNewConnection(0);
        static_cast<void>(QTest::qWaitFor([this] { return server_.hasPendingConnections(); }, timeoutMs));
        QTcpSocket* s = server_.nextPendingConnection();
        return s;
    }
    // Reads from s until the bytes read so far end with terminator (or hold
    // at least minBytes when terminator is empty).
    static QByteArray ReadUntil(QTcpSocket* s, const QByteArray& terminator, int timeoutMs = 5000)
    {
        QByteArray got;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                got += s->readAll();
                return got.endsWith(terminator);
            },
            timeoutMs));
        return got;
    }
    static QByteArray ReadBytes(QTcpSocket* s, qsizetype count, int timeoutMs = 5000)
    {
        QByteArray got;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                got += s->readAll();
                return got.size() >= count;
            },
            timeoutMs));
        return got;
    }
    static void Write(QTcpSocket* s, const QByteArray& bytes)
    {
        s->write(bytes);
        s->flush();
    }
    void Close() { server_.close(); }

private:
    QTcpServer server_;
};

// An in-memory platform socket: what is sent is recorded; the test raises
// the notifications itself and supplies the bytes to read.
class FakePlatformSocket;
class FakeSocketFactory final : public ISocketFactory {
public:
    std::unique_ptr<IPlatformSocket> CreateSocket(ISocketEvents& events) override;

    bool failCreate = false;          // CreateSocket returns null
    bool failConnect = false;         // Connect fails at once
    bool failSend = false;            // every Send fails
    FakePlatformSocket* current = nullptr;  // the socket alive now, if any
    std::vector<std::string> connects;      // "host:port" of every Connect
    std::string sent;                       // every byte sent, all sockets
    std::vector<std::string> sends;         // one entry per send call
    int created = 0;
};

class FakePlatformSocket final : public IPlatformSocket {
public:
    FakePlatformSocket(FakeSocketFactory& factory, ISocketEvents& events) : factory_(factory), events_(events) {}
    ~FakePlatformSocket() override
    {
        if (factory_.current == this)
            factory_.current = nullptr;
    }
    bool Connect(const std::string& host, std::uint16_t port) override
    {
        factory_.connects.push_back(host + ":" + std::to_string(port));
        return !factory_.failConnect;
    }
    long long Send(const char* data, std::size_t size) override
    {
        if (factory_.failSend)
            return -1;
        factory_.sent.append(data, size);
        factory_.sends.emplace_back(data, size);
        return static_cast<long long>(size);
    }
    std::size_t BytesWaiting() const override { return incoming_.size(); }
    long long Receive(char* data, std::size_t size) override
    {
        if (failReceive)
            return -1;
        const std::size_t n = std::min(size, incoming_.size());
        incoming_.copy(data, n);
        incoming_.erase(0, n);
        return static_cast<long long>(n);
    }

    // Test side.
    void CompleteConnect(int error = 0) { events_.OnSocketConnected(error); }
    void Deliver(const std::string& bytes)
    {
        incoming_ += bytes;
        events_.OnSocketDataReady(0);
    }
    void ReportError(int error) { events_.OnSocketDataReady(error); }
    void PeerClose() { events_.OnSocketClosed(0); }
    bool failReceive = false;

private:
    FakeSocketFactory& factory_;
    ISocketEvents& events_;
    std::string incoming_;
};

inline std::unique_ptr<IPlatformSocket> FakeSocketFactory::CreateSocket(ISocketEvents& events)
{
    if (failCreate)
        return nullptr;
    ++created;
    auto s = std::make_unique<FakePlatformSocket>(*this, events);
    current = s.get();
    return s;
}

// Installs a factory for the lifetime of the object, then restores the old one.
class FactoryScope {
public:
    explicit FactoryScope(ISocketFactory* f) : old_(CAsyncSocket::GetFactory()) { CAsyncSocket::SetFactory(f); }
    ~FactoryScope() { CAsyncSocket::SetFactory(old_); }

private:
    ISocketFactory* old_;
};

// A CHttpSocket that records its five notifications as text:
// "line:<text>", "closed:<reason>", "connected", "raw:<chunk>", "sent:<text>".
class RecordingHttpSocket : public CHttpSocket {
public:
    std::vector<std::string> log;
    std::vector<std::string> lines;
    int closeOnLine = -1;  // when >= 0: Close(closeOnLine) from inside the first OnLine

    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& e : log)
            n += e.rfind(prefix, 0) == 0;
        return n;
    }
    bool Has(const std::string& entry) const
    {
        for (const auto& e : log)
            if (e == entry)
                return true;
        return false;
    }

protected:
    void OnLine(std::string_view line) override
    {
        log.push_back("line:" + std::string(line));
        lines.emplace_back(line);
        if (closeOnLine >= 0) {
            const int r = closeOnLine;
            closeOnLine = -1;
            Close(r);
        }
    }
    void OnClosed(int reason) override { log.push_back("closed:" + std::to_string(reason)); }
    void OnConnected() override { log.push_back("connected"); }
    void OnRawReceived(const std::string& chunk) override { log.push_back("raw:" + chunk); }
    void OnRawSent(const std::string& text) override { log.push_back("sent:" + text); }
};
