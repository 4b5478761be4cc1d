#include "net/HttpSocket.h"

#include <algorithm>
#include <cstring>
#include <memory>

CHttpSocket::~CHttpSocket() = default;

void CHttpSocket::Connect(const std::string& host, std::uint16_t port, const ProxySettings& proxy)
{
    host_ = host;
    port_ = port;
    proxy_ = proxy;
    lineMode_ = proxy_.useProxy ? proxy_.directHttp : 1;
    ClearBuffer();
    if (!Create()) {
        OnClosed(ReasonConnectFailed);
        return;
    }
    const bool started = proxy_.useProxy ? ConnectTo(proxy_.host, proxy_.port) : ConnectTo(host_, port_);
    if (!started)
        Close(ReasonConnectFailed);
}

void CHttpSocket::Close(int reason)
{
    CloseSocket();
    ClearBuffer();
    OnClosed(reason);
}

bool CHttpSocket::SendText(const std::string& text)
{
    if (Send(text.data(), text.size()) < 0) {
        Close(ReasonSendFailed);
        return false;
    }
    OnRawSent(text);
    return true;
}

bool CHttpSocket::SendRequest(const std::string& host, const std::string& referer, const std::string& path,
                              const std::string& cookie, const std::string& body)
{
    return SendText(BuildRequest(host, referer, path, cookie, body, proxy_));
}

std::string CHttpSocket::BuildRequest(const std::string& host, const std::string& referer,
                                      const std::string& path, const std::string& cookie,
                                      const std::string& body, const ProxySettings& proxy)
{
    const char* method = body.empty() ? "GET " : "POST ";
    std::string r;
    r.reserve(384 + host.size() * 3 + path.size() * 2 + referer.size() + cookie.size() + body.size());
    r += method;
    if (proxy.useProxy) {
        r += "http://";
        r += host;
        r += path;
        r += " HTTP/1.0\r\n";
        r += "Pragma: no-cache\r\n";
        r += "Proxy-Connection: Keep-Alive\r\n";
    } else {
        r += path;
        r += " HTTP/1.1\r\n";
    }
    r += "Referer: http://";
    r += host;
    r += referer.empty() ? path : referer;
    r += "\r\n";
    r += "Content-Type: application/x-www-form-urlencoded\r\n";
    r += "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98; Win 9x 4.90)\r\n";
    r += "Accept: */*\r\n";
    r += "Accept-Language: fr\r\n";
    r += "Host: ";
    r += host;
    r += "\r\n";
    if (!body.empty()) {
        r += "Content-Length: ";
        r += std::to_string(body.size());
        r += "\r\n";
    }
    if (!cookie.empty()) {
        r += "Cookie: ";
        r += cookie;
        r += "\r\n";
    }
    r += "\r\n";
    r += body;
    return r;
}

std::string CHttpSocket::BuildConnectRequest(const std::string& host, std::uint16_t port)
{
    return "CONNECT " + host + ":" + std::to_string(port) + " HTTP/1.0\r\n\r\n";
}

void CHttpSocket::SplitHostPort(const std::string& text, std::uint16_t defaultPort, std::string& host,
                                std::uint16_t& port)
{
    host = text;
    port = defaultPort;
    const auto colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
        return;
    const std::string digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5)
        return;
    unsigned long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value == 0 || value > 65535)
        return;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(value);
}

std::string_view CHttpSocket::PendingBytes() const
{
    return std::string_view(buffer_).substr(start_);
}

void CHttpSocket::ClearBuffer()
{
    buffer_.clear();
    start_ = 0;
    ++generation_;  // a cutting loop under way lets go of its chunk
}

namespace {
const char* FindLf(const char* from, const char* end)
{
    return from == end ? nullptr : static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}
}  // namespace

void CHttpSocket::ProcessReceived(const char* data, std::size_t size)
{
    if (const void* nul = size ? std::memchr(data, 0, size) : nullptr)
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - data);

    const auto generation = generation_;
    OnRawReceived(std::string(data, size));
    if (generation_ != generation)
        return;  // the hook closed the connection: the chunk belongs to nothing
    if (lineMode_)
        CutLines(data, size, generation);
    else
        CutTunnelAnswer(data, size, generation);
}

// Lines are handed over where they lie in the chunk; only a line begun in an
// earlier chunk is put together first. A handler that empties the buffer
// (a close, a new connection) ends the loop: the rest of the chunk belonged
// to the connection that is gone.
void CHttpSocket::CutLines(const char* data, std::size_t size, unsigned long long generation)
{
    const char* p = data;
    const char* const end = data + size;
    const char* lf = FindLf(p, end);
    if (!buffer_.empty()) {
        if (lf == nullptr) {
            buffer_.append(p, size);
            LimitRest();
            return;
        }
        // The line leaves the buffer for the call, so that nothing the
        // handler does to the buffer reaches it; its storage comes back.
        std::string line;
        line.swap(buffer_);
        line.append(p, static_cast<std::size_t>(lf - p));
        OnLine(line);
        if (generation_ != generation)
            return;
        line.clear();
        buffer_.swap(line);
        p = lf + 1;
        lf = FindLf(p, end);
    }
    for (; lf != nullptr; lf = FindLf(p, end)) {
        OnLine(std::string_view(p, static_cast<std::size_t>(lf - p)));
        if (generation_ != generation)
            return;
        p = lf + 1;
    }
    buffer_.append(p, static_cast<std::size_t>(end - p));
    LimitRest();
}

// While the proxy answers the CONNECT request, the tunnel check looks at the
// whole buffer, so the chunk joins it first.
void CHttpSocket::CutTunnelAnswer(const char* data, std::size_t size, unsigned long long generation)
{
    std::size_t from = buffer_.size();  // the rest before the chunk holds no LF
    buffer_.append(data, size);
    for (;;) {
        const void* lf = std::memchr(buffer_.data() + from, '\n', buffer_.size() - from);
        if (lf == nullptr)
            break;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data());
        if (lineMode_)
            OnLine(std::string(buffer_, start_, end - start_));  // a copy: the handler may change the buffer
        else
            TunnelCheck();
        if (generation_ != generation)
            return;  // closed (and perhaps reconnected) by the handler: its buffer is gone
        start_ = end + 1;
        from = start_;
    }
    // Compact once per chunk, so that a burst of lines costs time linear in its bytes.
    buffer_.erase(0, start_);
    start_ = 0;
    LimitRest();
}

void CHttpSocket::LimitRest()
{
    if (buffer_.size() > kMaxPendingBytes)
        Close(ReasonReceiveFailed);
}

void CHttpSocket::TunnelCheck()
{
    if (PendingBytes().find(" 200 ") != std::string_view::npos) {
        lineMode_ = 1;
        OnConnected();
    } else {
        Close(ReasonProxyRefused);
    }
}

void CHttpSocket::OnReceive(int error)
{
    if (error != 0) {
        const auto generation = generation_;
        const std::string rest(PendingBytes());  // the handler may empty the buffer
        OnLine(rest);
        if (generation_ == generation)
            Close(ReasonReceiveFailed);
        return;
    }
    // A burst is read in pieces of at most kReadPiece bytes, all in this
    // pass: the copies the path makes of a piece (the read, the raw-traffic
    // hook) stay small however much the platform holds.
    const auto generation = generation_;
    for (std::size_t waiting = BytesWaiting(); waiting != 0; waiting = BytesWaiting()) {
        const std::size_t size = std::min(waiting, kReadPiece);
        // A small piece is read onto the stack; a large one into memory that
        // is not filled first.
        char small[4096];
        std::unique_ptr<char[]> large;
        char* chunk = small;
        if (size > sizeof small) {
            large = std::make_unique_for_overwrite<char[]>(size);
            chunk = large.get();
        }
        const long long got = Receive(chunk, size);
        if (got < 0) {
            Close(ReasonReceiveFailed);
            return;
        }
        ProcessReceived(chunk, static_cast<std::size_t>(got));
        if (generation_ != generation || got == 0)
            return;  // closed (or reconnected) by a handler: what waits is not this connection's
    }
}

void CHttpSocket::OnConnect(int error)
{
    if (error != 0) {
        Close(ReasonConnectFailed);
        return;
    }
    ClearBuffer();
    if (proxy_.useProxy && !proxy_.directHttp)
        SendText(BuildConnectRequest(host_, port_));
    else
        OnConnected();
}

void CHttpSocket::OnClose(int)
{
    Close(ReasonNormalEnd);
}

void CHttpSocket::OnLine(std::string_view) {}
void CHttpSocket::OnClosed(int) {}
void CHttpSocket::OnConnected() {}
void CHttpSocket::OnRawReceived(const std::string&) {}
void CHttpSocket::OnRawSent(const std::string&) {}
