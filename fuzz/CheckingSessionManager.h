#pragma once

// The event sink of the client-side fuzz targets: a connection table that
// checks every event a connection raises against what the windows rely on.
//  - Every event carries the number of the connection that raised it.
//  - States move one step forward (0 -> 1 -> ... -> 15) or back to 0, and a
//    state change always changes the state.
//  - An error code is one of 0..8 and fits the state it ends; after an error
//    and the return to state 0, the connection raises nothing more until it
//    is started again.
//  - Texts hold no LF or NUL; texts read from one field hold no TAB.
//  - A list never holds more records than its line has bytes.
//  - A received chunk holds no NUL (the cutting drops everything after one).

#include <functional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "net/ChatSessionManager.h"
#include "net/ChatSocket.h"

class CheckingSessionManager : public CChatSessionManager {
public:
    int expectedId = 0;
    int state = StateIdle;           // the last state reported
    int stateBeforeIdle = StateIdle;  // the state left by the last return to 0
    bool errorSeen = false;          // an error was reported since the last start
    bool closed = false;             // error reported and state 0: nothing more may come
    bool disconnectAsked = false;    // the application asked for Disconnect
    bool proxyInUse = false;         // the session goes through a proxy
    std::size_t maxRecords = 0;      // the most records a list may hold now
    long long events = 0;            // events seen (all but the raw traffic)
    std::vector<int> errors;         // error codes in order
    // Called after each event is checked (the application's reaction).
    std::function<void()> afterEvent;

    // The harness is about to start the connection (again).
    void Restart()
    {
        errorSeen = false;
        closed = false;
        disconnectAsked = false;
    }

    void OnDataSent(const std::string& text) override
    {
        FUZZ_CHECK(!text.empty(), "an empty send");
    }
    void OnDataReceived(const std::string& text) override
    {
        FUZZ_CHECK(text.find('\0') == std::string::npos, "a received chunk keeps a NUL");
    }
    void OnStateChanged(int previous, int next, int id) override
    {
        Event(id, "OnStateChanged");
        FUZZ_CHECK(previous == state, "the previous state is the one reported last");
        FUZZ_CHECK(next != previous, "a state change that changes nothing");
        FUZZ_CHECK(next >= StateIdle && next <= StateConnected, "a state outside 0..15");
        FUZZ_CHECK(next == previous + 1 || next == StateIdle, "a state skipped or gone back");
        state = next;
        if (next == StateIdle) {
            stateBeforeIdle = previous;
            if (errorSeen)
                closed = true;
        }
        After();
    }
    void OnConnectionError(int code, int id) override
    {
        Event(id, "OnConnectionError");
        FUZZ_CHECK(!errorSeen, "two errors for one failure");
        FUZZ_CHECK(code >= ErrClosedByUser && code <= ErrTooManyConnections, "an error code outside 0..8");
        // The state the failure ended: still current when the end of an
        // exchange failed, already left otherwise.
        const int ended = state != StateIdle ? state : stateBeforeIdle;
        switch (code) {
        case ErrClosedByUser:
            FUZZ_CHECK(disconnectAsked, "error 0 without Disconnect");
            break;
        case ErrLoginRefused:
            FUZZ_CHECK(ended == StateLoginRequested, "error 5 outside the login answer");
            break;
        case ErrNicknameRefused:
            FUZZ_CHECK(ended == StateValidateRequested || ended == StateTempIdRequested,
                       "error 6 outside the validation and ticket answers");
            break;
        case ErrUnexpectedClose:
            FUZZ_CHECK(ended != StateLoginRequested && ended != StateValidateRequested &&
                           ended != StateTempIdRequested,
                       "error 4 where the answer's own error was due");
            break;
        case ErrProxyRefused:
            FUZZ_CHECK(proxyInUse && ended == StateChatConnecting, "error 7 without a tunnel to open");
            break;
        case ErrTooManyConnections:
            FUZZ_CHECK(ended == StateConnected, "error 8 before the chat");
            break;
        default:
            break;
        }
        errors.push_back(code);
        errorSeen = true;
        if (state == StateIdle)
            closed = true;
        After();
    }

    void OnUserInfo(const ChatUser& u, int id) override { User(u, id, "OnUserInfo"); }
    void OnIgnoreList(std::vector<ChatUser> users, int id) override { Users(users, id, "OnIgnoreList"); }
    void OnConnectedCount(int, int id) override { Simple(id, "OnConnectedCount"); }
    void OnRoomList(std::vector<RoomInfo> rooms, int id) override
    {
        Event(id, "OnRoomList");
        FUZZ_CHECK(rooms.size() <= maxRecords, "OnRoomList: more rooms than bytes");
        for (const RoomInfo& r : rooms)
            Room(r);
        After();
    }
    void OnUserSearchResult(std::vector<ChatUser> users, int id) override { Users(users, id, "OnUserSearchResult"); }
    void OnRoomMembers(std::vector<ChatUser> users, int id) override { Users(users, id, "OnRoomMembers"); }
    void OnFriendList(std::vector<ChatUser> users, int id) override { Users(users, id, "OnFriendList"); }
    void OnFriendUpdate(const ChatUser& u, int id) override { User(u, id, "OnFriendUpdate"); }
    void OnMemberJoined(const ChatUser& u, int id) override { User(u, id, "OnMemberJoined"); }
    void OnMemberLeft(const ChatUser& u, int id) override { User(u, id, "OnMemberLeft"); }
    void OnRoomEntered(const RoomInfo& r, bool, int id) override
    {
        Event(id, "OnRoomEntered");
        Room(r);
        After();
    }
    void OnPrivateMessage(const ChatUser& s, bool, int mode, int colour, const std::string& text, int id) override
    {
        Message(s, mode, colour, text, id, "OnPrivateMessage");
    }
    void OnPrivateData(const ChatUser& s, const PrivatePayload& p, int id) override
    {
        Event(id, "OnPrivateData");
        Check(s);
        FUZZ_CHECK(p.data.size() <= maxRecords, "OnPrivateData: more data than bytes");
        After();
    }
    void OnAutoReply(const ChatUser& s, int mode, int colour, const std::string& text, const std::string& reply,
                     int id) override
    {
        CheckText(reply, true, "OnAutoReply: reply text");
        Message(s, mode, colour, text, id, "OnAutoReply");
    }
    void OnRoomMessage(const ChatUser& s, int mode, int colour, const std::string& text, int id) override
    {
        Message(s, mode, colour, text, id, "OnRoomMessage");
    }
    void OnIdentity(const SessionParams& p, int id) override
    {
        Event(id, "OnIdentity");
        CheckText(p.own.key, true, "OnIdentity: key");
        CheckText(p.own.pseudo, true, "OnIdentity: pseudo");
        After();
    }
    void OnPrivateList(std::vector<ChatUser> users, int id) override { Users(users, id, "OnPrivateList"); }
    void OnIgnoredBy(const ChatUser& u, int id) override { User(u, id, "OnIgnoredBy"); }
    void OnKicked(const ChatUser& kicked, const ChatUser& kicker, int id) override
    {
        Event(id, "OnKicked");
        Check(kicked);
        Check(kicker);
        After();
    }
    void OnUnknownLine(const std::string& line, int id) override
    {
        Event(id, "OnUnknownLine");
        CheckText(line, false, "OnUnknownLine: line");
        After();
    }
    void OnInformation(const std::string& text, int id) override { Text(text, id, "OnInformation"); }
    void OnPeerDisconnected(const ChatUser& u, int id) override { User(u, id, "OnPeerDisconnected"); }
    void OnPrivateRefused(const ChatUser& u, int id) override { User(u, id, "OnPrivateRefused"); }
    void OnFriendsMessage(const std::string& text, int id) override { Text(text, id, "OnFriendsMessage"); }
    void OnOwnFlags(int, int id) override { Simple(id, "OnOwnFlags"); }
    void OnPing(const ChatUser& u, int id) override { User(u, id, "OnPing"); }

private:
    void Event(int id, const char* what)
    {
        FUZZ_CHECK(id == expectedId, what);
        FUZZ_CHECK(!closed, what);  // an event after the connection closed
        ++events;
    }
    void After()
    {
        if (afterEvent)
            afterEvent();
    }
    void Simple(int id, const char* what)
    {
        Event(id, what);
        After();
    }
    static void Room(const RoomInfo& r)
    {
        CheckText(r.name, true, "room name");
        CheckText(r.description, true, "room description");
        CheckText(r.note, true, "room note");
    }
    static void Check(const ChatUser& u)
    {
        CheckText(u.key, true, "user key");
        CheckText(u.pseudo, true, "user pseudo");
        CheckText(u.town, true, "user town");
        CheckText(u.address, true, "user address");
        CheckText(u.extra, true, "user extra");
        Room(u.room);
    }
    void User(const ChatUser& u, int id, const char* what)
    {
        Event(id, what);
        Check(u);
        After();
    }
    void Users(const std::vector<ChatUser>& users, int id, const char* what)
    {
        Event(id, what);
        FUZZ_CHECK(users.size() <= maxRecords, what);
        for (const ChatUser& u : users)
            Check(u);
        After();
    }
    void Text(const std::string& text, int id, const char* what)
    {
        Event(id, what);
        CheckText(text, true, what);
        After();
    }
    void Message(const ChatUser& s, int mode, int colour, const std::string& text, int id, const char* what)
    {
        Event(id, what);
        Check(s);
        // Two characters each: "-9" to "99".
        FUZZ_CHECK(mode >= -9 && mode <= 99, what);
        FUZZ_CHECK(colour >= -9 && colour <= 99, what);
        CheckText(text, true, what);
        After();
    }
};
