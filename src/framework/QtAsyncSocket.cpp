#include "framework/QtAsyncSocket.h"

#include <sys/socket.h>

#include <QAbstractSocket>
#include <QCoreApplication>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

namespace {
int ErrorNumber(QAbstractSocket::SocketError error)
{
    // Never 0: 0 means success to the core.
    return error < 0 ? 1000 : static_cast<int>(error) + 1;
}
}  // namespace

// The QTcpSocket of a QtAsyncSocket. Once closing, it is never destroyed
// with unread input, which would turn the end of the stream into a reset
// (that may discard bytes still in flight): at exit the application deletes
// it, possibly before the peer has closed.
class QtTcpStream final : public QTcpSocket {
public:
    bool closing = false;

    ~QtTcpStream() override
    {
        if (!closing || state() != ConnectedState)
            return;
        flush();
        skip(bytesAvailable());
        char sink[4096];
        const int fd = static_cast<int>(socketDescriptor());
        for (int chunks = 0; chunks < 256 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++chunks) {
        }
    }
};

namespace {
// Ends a stream the core has let go of, without losing what it sent: the
// bytes Qt still holds are written (at once, not held back for a small
// segment), then the sending side is shut down (the peer reads everything,
// then the end of the stream), and what the peer still sends is read and
// dropped until it closes too. The socket deletes itself when the peer has
// closed, on an error, or at the latest after kCloseTimeoutMs; until then
// the application object owns it. Nothing here reaches the core.
void CloseGracefully(QtTcpStream* socket)
{
    socket->setParent(QCoreApplication::instance());
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (socket->state() != QAbstractSocket::ConnectedState) {
        drop();  // nothing was accepted for sending before the connection was up
        return;
    }
    socket->closing = true;
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, drop);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, drop);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
    const auto shutDownWhenWritten = [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, shutDownWhenWritten);
    timer->start(QtAsyncSocket::kCloseTimeoutMs);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->skip(socket->bytesAvailable());
    socket->flush();
    shutDownWhenWritten();
}
}  // namespace

QtAsyncSocket::QtAsyncSocket(ISocketEvents& events)
    : events_(events), socket_(new QtTcpStream)
{
    // Each handler touches this object only before calling the core, which
    // may destroy it.
    QObject::connect(socket_, &QTcpSocket::connected, socket_, [this] {
        connected_ = true;
        events_.OnSocketConnected(0);
    });
    QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this] {
        if (!finished_)
            events_.OnSocketDataReady(0);
    });
    QObject::connect(socket_, &QTcpSocket::disconnected, socket_, [this] {
        if (finished_ || !connected_)
            return;
        finished_ = true;
        events_.OnSocketClosed(0);
    });
    QObject::connect(socket_, &QTcpSocket::errorOccurred, socket_, [this](QAbstractSocket::SocketError error) {
        if (finished_)
            return;
        if (!connected_) {
            finished_ = true;
            events_.OnSocketConnected(ErrorNumber(error));
        } else if (error != QAbstractSocket::RemoteHostClosedError) {
            // A remote close is reported by disconnected(); anything else is
            // a failed receive.
            finished_ = true;
            events_.OnSocketDataReady(ErrorNumber(error));
        }
    });
}

QtAsyncSocket::~QtAsyncSocket()
{
    QObject::disconnect(socket_, nullptr, nullptr, nullptr);
    CloseGracefully(socket_);
}

bool QtAsyncSocket::Connect(const std::string& host, std::uint16_t port)
{
    // Resolution and connection are asynchronous; a failure arrives as a
    // connect-completed notification with an error (possibly from inside
    // this call, after which this object must not be touched).
    socket_->connectToHost(QString::fromLatin1(host.data(), static_cast<qsizetype>(host.size())), port);
    return true;
}

long long QtAsyncSocket::Send(const char* data, std::size_t size)
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return -1;
    return socket_->write(data, static_cast<qint64>(size));
}

std::size_t QtAsyncSocket::BytesWaiting() const
{
    return static_cast<std::size_t>(socket_->bytesAvailable());
}

long long QtAsyncSocket::Receive(char* data, std::size_t size)
{
    return socket_->read(data, static_cast<qint64>(size));
}

std::unique_ptr<IPlatformSocket> QtSocketFactory::CreateSocket(ISocketEvents& events)
{
    return std::make_unique<QtAsyncSocket>(events);
}

void QtSocketFactory::Install()
{
    static QtSocketFactory factory;
    CAsyncSocket::SetFactory(&factory);
}
