#pragma once

#include <cstdint>
#include <string>

#include "net/ProxySettings.h"

// The records that travel between the network side and the windows.
// Value types: copying one copies every field. Text is Windows-1252 bytes.

// A chat room.
struct RoomInfo {
    std::string name;         // room name
    std::int32_t number = 0;  // room number; name and number identify a room
    std::int32_t userCount = 0;  // users in the room (room lists only)
    std::string description;  // shown in the room directory
    std::string note;         // second text of the room; stored, not shown
    // 4 = permanent room (code 94), 0 = public room (codes 90/91),
    // 1 = private room (set by the application).
    std::int32_t kind = 0;

    bool operator==(const RoomInfo&) const = default;
};

// A chat user.
struct ChatUser {
    std::string key;          // identifier on the server
    std::string pseudo;       // nickname shown in the windows
    std::int32_t flags = 0;   // bit set; 2 = accepts no new private dialogues
    std::int32_t age = 0;
    std::int32_t sex = 0;     // 0 woman, 1 man, -1 not stated
    std::string town;
    std::int32_t status = 0;  // status number sent with messages and member lists
    RoomInfo room;            // room the user is in (search results only)
    std::string address;      // from the nickname directory (friend lists only)
    std::string extra;        // seventh field of a friend-list entry

    bool operator==(const ChatUser&) const = default;
};

// The parameters of one chat connection.
struct SessionParams {
    ChatUser own;              // own identity; key and pseudo overwritten by code 0
    std::string login;         // account login
    std::string password;      // account password (only 8 characters are sent)
    std::string cookie;        // session cookie, filled during login
    std::string tempId;        // one-time chat ticket, filled during login
    // Web and chat server host names; each may carry a port ("host:port"),
    // otherwise 80 and 6666.
    std::string htmlServer;
    std::string chatServer;
    ProxySettings proxy;
    std::string friendsMessage;  // sent as the status of the login form
    std::uint8_t invisible = 0;  // 1 = connect invisibly

    bool operator==(const SessionParams&) const = default;
};

// The binary payload of a code-72 line with mode 0 and colour 9.
struct PrivatePayload {
    std::uint8_t kind = 0;
    std::int32_t value = 0;
    std::string data;  // bytes

    bool operator==(const PrivatePayload&) const = default;
};

// Connection states of the login sequence.
enum ConnectionState : int {
    StateIdle = 0,
    StateLoginConnecting = 1,
    StateLoginRequested = 2,
    StateCookieReceived = 3,
    StateChatPageConnecting = 4,
    StateChatPageRequested = 5,
    StateChatPageReceived = 6,
    StateValidateConnecting = 7,
    StateValidateRequested = 8,
    StateValidateDone = 9,
    StateTempIdConnecting = 10,
    StateTempIdRequested = 11,
    StateTempIdReceived = 12,
    StateChatConnecting = 13,
    StateChatGreeting = 14,
    StateConnected = 15,
};

// Error codes of OnConnectionError.
enum ConnectionError : int {
    ErrClosedByUser = 0,
    ErrConnectFailed = 1,
    ErrReceiveFailed = 2,
    ErrSendFailed = 3,
    ErrUnexpectedClose = 4,
    ErrLoginRefused = 5,
    ErrNicknameRefused = 6,
    ErrProxyRefused = 7,
    ErrTooManyConnections = 8,
    // A login step waited for the service longer than the connection allows.
    // 9 is the close reason of a complete exchange, never reported, so these
    // start at 10; each names who kept silent.
    ErrWebServerTimeout = 10,   // the web server
    ErrChatServerTimeout = 11,  // the chat server
    ErrProxyTimeout = 12,       // the proxy (its connection or its tunnel)
};
