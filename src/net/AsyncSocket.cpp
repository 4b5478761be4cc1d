/*
 * Forwards each CAsyncSocket call to a platform socket made by the factory set through SetFactory.
 * Without a socket, calls return -1, 0 or false. Platform events are routed through the private
 * ISocketEvents overrides to OnConnect, OnReceive and OnClose, which do nothing unless a subclass
 * overrides them.
 */
#include "net/AsyncSocket.h"

namespace {
ISocketFactory* g_factory = nullptr;
}

CAsyncSocket::~CAsyncSocket() = default;

void CAsyncSocket::SetFactory(ISocketFactory* factory) { g_factory = factory; }

ISocketFactory* CAsyncSocket::GetFactory() { return g_factory; }

bool CAsyncSocket::Create()
{
    // The old socket is released first, so it is gone even when no factory is set or the factory
    // fails.
    socket_.reset();
    if (g_factory == nullptr)
        return false;
    socket_ = g_factory->CreateSocket(*this);
    return socket_ != nullptr;
}

bool CAsyncSocket::ConnectTo(const std::string& host, std::uint16_t port)
{
    return socket_ != nullptr && socket_->Connect(host, port);
}

long long CAsyncSocket::Send(const char* data, std::size_t size)
{
    return socket_ ? socket_->Send(data, size) : -1;
}

std::size_t CAsyncSocket::BytesWaiting() const
{
    return socket_ ? socket_->BytesWaiting() : 0;
}

long long CAsyncSocket::Receive(char* data, std::size_t size)
{
    return socket_ ? socket_->Receive(data, size) : -1;
}

void CAsyncSocket::CloseSocket() { socket_.reset(); }

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
