#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/AsyncSocket.h"
#include "net/ProxySettings.h"

// The asynchronous socket with proxy support, HTTP request
// building and line cutting. It knows nothing of the chat; it reports what
// happens through five virtual operations (OnLine, OnClosed, OnConnected,
// OnRawReceived, OnRawSent), which do nothing here.
class CHttpSocket : public CAsyncSocket {
public:
    // Close reasons (the numbers of OnClosed).
    enum CloseReason {
        ReasonUser = 0,
        ReasonConnectFailed = 1,
        ReasonReceiveFailed = 2,
        ReasonSendFailed = 3,
        ReasonProxyRefused = 7,
        ReasonNormalEnd = 9,
    };

    // An unterminated rest longer than this closes the connection with
    // reason 2 (bounded receive buffer).
    static constexpr std::size_t kMaxPendingBytes = 1024 * 1024;
    // The most read from the platform socket at once; a larger burst is
    // read piece by piece in the same pass.
    static constexpr std::size_t kReadPiece = 64 * 1024;

    CHttpSocket() = default;
    ~CHttpSocket() override;

    // Connects to host:port, through the proxy when proxy.useProxy is set.
    void Connect(const std::string& host, std::uint16_t port, const ProxySettings& proxy);
    // Closes the socket, empties the receive buffer, calls OnClosed(reason).
    void Close(int reason);
    // Hands the text to one send call: on failure Close(3) and false,
    // otherwise OnRawSent(text) and true.
    bool SendText(const std::string& text);
    // Builds one HTTP request (BuildRequest) and sends it with SendText.
    bool SendRequest(const std::string& host, const std::string& referer, const std::string& path,
                     const std::string& cookie, const std::string& body);

    // The request text of SendRequest for the given proxy settings.
    static std::string BuildRequest(const std::string& host, const std::string& referer,
                                    const std::string& path, const std::string& cookie,
                                    const std::string& body, const ProxySettings& proxy);
    // "CONNECT host:port HTTP/1.0\r\n\r\n".
    static std::string BuildConnectRequest(const std::string& host, std::uint16_t port);

    // Splits a server name that may carry a port ("127.0.0.1:8080"). Without
    // a valid port (1..65535 after a single ':') the whole text is the host
    // and the port is defaultPort.
    static void SplitHostPort(const std::string& text, std::uint16_t defaultPort, std::string& host,
                              std::uint16_t& port);

    // The per-chunk steps of the line cutting, for one chunk as read
    // from the socket: NUL cut, raw hook, append, one OnLine (or tunnel
    // check) per LF-terminated line, rest kept. The data-ready handler calls
    // it; tests and fuzzers may call it directly. The chunk must stay
    // unchanged until the call returns: in line mode the lines are handed
    // over as views into it, not copied.
    void ProcessReceived(const char* data, std::size_t size);
    void ProcessReceived(std::string_view chunk) { ProcessReceived(chunk.data(), chunk.size()); }

    const std::string& GetHost() const { return host_; }
    std::uint16_t GetPort() const { return port_; }
    const ProxySettings& GetProxy() const { return proxy_; }
    bool IsLineMode() const { return lineMode_ != 0; }
    // The received bytes not yet cut into lines.
    std::string_view PendingBytes() const;

protected:
    // Added virtual operations, in slot order. The line is valid during
    // the call only.
    virtual void OnLine(std::string_view line);
    virtual void OnClosed(int reason);
    virtual void OnConnected();
    virtual void OnRawReceived(const std::string& chunk);
    virtual void OnRawSent(const std::string& text);

    // Framework notifications.
    void OnReceive(int error) override;
    void OnConnect(int error) override;
    void OnClose(int error) override;

private:
    void ClearBuffer();
    void TunnelCheck();
    // The cutting of a chunk in line mode and in tunnel mode.
    void CutLines(const char* data, std::size_t size, unsigned long long generation);
    void CutTunnelAnswer(const char* data, std::size_t size, unsigned long long generation);
    void LimitRest();

    std::string host_;
    std::uint16_t port_ = 0;
    // Receive buffer: bytes before start_ are consumed. Between chunks it
    // holds only the unterminated rest (compacted, start_ 0), which has no LF.
    std::string buffer_;
    std::size_t start_ = 0;     // start of the unconsumed bytes
    ProxySettings proxy_;
    std::uint8_t lineMode_ = 1;
    unsigned long long generation_ = 0;  // incremented whenever the buffer is emptied
};
