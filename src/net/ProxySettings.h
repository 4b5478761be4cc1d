#pragma once

#include <cstdint>
#include <string>

// Proxy of one connection. A value type.
struct ProxySettings {
    std::string host;           // proxy host name or address
    std::uint16_t port = 0;     // proxy port
    std::uint8_t useProxy = 0;  // connect through the proxy
    // 1: talk HTTP to the proxy (absolute URLs); 0: open a CONNECT tunnel
    // first. Set by the chat connection before each connect, never by the user.
    std::uint8_t directHttp = 0;

    bool operator==(const ProxySettings&) const = default;
};
