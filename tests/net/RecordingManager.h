/*
 * Turns each session-manager callback into one line of text, so a test can compare a whole
 * exchange with a list of strings. It also drives a connection through the login on in-memory
 * sockets. The Describe overloads write users, rooms and lists in a compact bracketed form.
 * RecordingManager overrides every event: data traffic goes into sent, received and traffic, and
 * everything else goes through Add into events, which marks the connection id and then calls
 * onEvent. LoginInMemory needs a FakeSocketFactory installed, feeds it the canned answers and
 * checks after every step that a current socket still exists.
 */
#pragma once

// A session manager that records every event as one line of text, and a
// helper that takes a connection through the login with in-memory sockets.

#include <functional>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/ChatSessionManager.h"
#include "net/ChatSocket.h"

// Writes only the fields that are non-empty or non-zero, always in the order name, number, count,
// desc, note, kind. A room named A with number 3 gives "(name=A number=3)", and a default room
// gives "()".
inline std::string Describe(const RoomInfo& r)
{
    std::string s = "(";
    // A separator goes in only once something follows the opening bracket: s.size() > 1 means that
    // at least one field has already been added.
    auto add = [&s](const std::string& part) {
        if (s.size() > 1)
            s += ' ';
        s += part;
    };
    if (!r.name.empty()) add("name=" + r.name);
    if (r.number) add("number=" + std::to_string(r.number));
    if (r.userCount) add("count=" + std::to_string(r.userCount));
    if (!r.description.empty()) add("desc=" + r.description);
    if (!r.note.empty()) add("note=" + r.note);
    if (r.kind) add("kind=" + std::to_string(r.kind));
    return s + ")";
}

// Only the fields that differ from their default are written, so a row
// also checks that every other field stayed empty or 0.
inline std::string Describe(const ChatUser& u)
{
    std::string s = "[";
    auto add = [&s](const std::string& part) {
        if (s.size() > 1)
            s += ' ';
        s += part;
    };
    if (!u.key.empty()) add("key=" + u.key);
    if (!u.pseudo.empty()) add("pseudo=" + u.pseudo);
    if (u.flags) add("flags=" + std::to_string(u.flags));
    if (u.age) add("age=" + std::to_string(u.age));
    if (u.sex) add("sex=" + std::to_string(u.sex));
    if (!u.town.empty()) add("town=" + u.town);
    if (u.status) add("status=" + std::to_string(u.status));
    // A room counts as set when it differs from a value-initialised RoomInfo, so a single set
    // field is enough to print the whole nested room.
    if (!(u.room == RoomInfo{})) add("room=" + Describe(u.room));
    if (!u.address.empty()) add("address=" + u.address);
    if (!u.extra.empty()) add("extra=" + u.extra);
    return s + "]";
}

// Joins the items with no separator, so two users give "{[key=a][key=b]}" and an empty list gives
// "{}". Each item's own brackets mark where it starts and ends.
template <class T>
std::string Describe(const std::vector<T>& list)
{
    std::string s = "{";
    for (const auto& item : list)
        s += Describe(item);
    return s + "}";
}

class RecordingManager : public CChatSessionManager {
public:
    std::vector<std::string> events;  // every event but OnDataSent/OnDataReceived
    std::vector<std::string> sent;    // OnDataSent texts
    std::vector<std::string> received;  // OnDataReceived texts
    std::vector<std::string> traffic;  // sent and received in order, "> " / "< "
    std::vector<ChatUser> keptUsers;   // list records kept after the event
    std::vector<int> states;           // new states in order
    std::function<void(const std::string&)> onEvent;  // called after each record

    // Empties the logs but leaves keptUsers alone, so records handed over before a Clear can still
    // be read afterwards.
    void Clear()
    {
        events.clear();
        sent.clear();
        received.clear();
        traffic.clear();
        states.clear();
    }

    // Data traffic goes only to sent, received and traffic and never to events, so event
    // comparisons are not mixed with raw lines.
    void OnDataSent(const std::string& text) override
    {
        sent.push_back(text);
        traffic.push_back("> " + text);
    }
    void OnDataReceived(const std::string& text) override
    {
        received.push_back(text);
        traffic.push_back("< " + text);
    }
    // Each change is logged twice: as a bare number in states, and as a "State a->b" event that
    // keeps its place among the other events.
    void OnStateChanged(int previous, int state, int id) override
    {
        states.push_back(state);
        Add("State " + std::to_string(previous) + "->" + std::to_string(state), id);
    }
    void OnUserInfo(const ChatUser& u, int id) override { Add("UserInfo " + Describe(u), id); }
    void OnIgnoreList(std::vector<ChatUser> users, int id) override { AddList("IgnoreList ", std::move(users), id); }
    void OnConnectedCount(int count, int id) override { Add("ConnectedCount " + std::to_string(count), id); }
    void OnRoomList(std::vector<RoomInfo> rooms, int id) override { Add("RoomList " + Describe(rooms), id); }
    void OnUserSearchResult(std::vector<ChatUser> users, int id) override
    {
        AddList("UserSearchResult ", std::move(users), id);
    }
    void OnRoomMembers(std::vector<ChatUser> users, int id) override { AddList("RoomMembers ", std::move(users), id); }
    void OnFriendList(std::vector<ChatUser> users, int id) override { AddList("FriendList ", std::move(users), id); }
    void OnFriendUpdate(const ChatUser& u, int id) override { Add("FriendUpdate " + Describe(u), id); }
    void OnMemberJoined(const ChatUser& u, int id) override { Add("MemberJoined " + Describe(u), id); }
    void OnMemberLeft(const ChatUser& u, int id) override { Add("MemberLeft " + Describe(u), id); }
    // The flag is written as the code of the line that raised the event: 41 when set, 40
    // otherwise.
    void OnRoomEntered(const RoomInfo& r, bool isCode41, int id) override
    {
        Add("RoomEntered " + Describe(r) + (isCode41 ? " 41" : " 40"), id);
    }
    // Writes 73 or 72 in the same way, followed by mode, colour and the text exactly as handed
    // over.
    void OnPrivateMessage(const ChatUser& s, bool isCode73, int mode, int colour, const std::string& text,
                          int id) override
    {
        Add("PrivateMessage " + Describe(s) + (isCode73 ? " 73 " : " 72 ") + std::to_string(mode) + " " +
                std::to_string(colour) + " " + text,
            id);
    }
    // The data is appended unchanged, so an embedded NUL stays in the event text and the test
    // compares it byte for byte.
    void OnPrivateData(const ChatUser& s, const PrivatePayload& p, int id) override
    {
        Add("PrivateData " + Describe(s) + " kind=" + std::to_string(p.kind) + " value=" + std::to_string(p.value) +
                " data=" + p.data,
            id);
    }
    void OnAutoReply(const ChatUser& s, int mode, int colour, const std::string& text, const std::string& reply,
                     int id) override
    {
        Add("AutoReply " + Describe(s) + " " + std::to_string(mode) + " " + std::to_string(colour) + " " + text +
                " | " + reply,
            id);
    }
    void OnRoomMessage(const ChatUser& s, int mode, int colour, const std::string& text, int id) override
    {
        Add("RoomMessage " + Describe(s) + " " + std::to_string(mode) + " " + std::to_string(colour) + " " + text,
            id);
    }
    void OnIdentity(const SessionParams& p, int id) override
    {
        Add("Identity key=" + p.own.key + " pseudo=" + p.own.pseudo, id);
    }
    void OnPrivateList(std::vector<ChatUser> users, int id) override { AddList("PrivateList ", std::move(users), id); }
    void OnIgnoredBy(const ChatUser& u, int id) override { Add("IgnoredBy " + Describe(u), id); }
    void OnKicked(const ChatUser& kicked, const ChatUser& kicker, int id) override
    {
        Add("Kicked " + Describe(kicked) + " by " + Describe(kicker), id);
    }
    void OnUnknownLine(const std::string& line, int id) override { Add("UnknownLine " + line, id); }
    void OnInformation(const std::string& text, int id) override { Add("Information " + text, id); }
    void OnConnectionError(int code, int id) override { Add("Error " + std::to_string(code), id); }
    void OnPeerDisconnected(const ChatUser& u, int id) override { Add("PeerDisconnected " + Describe(u), id); }
    void OnPrivateRefused(const ChatUser& u, int id) override { Add("PrivateRefused " + Describe(u), id); }
    void OnFriendsMessage(const std::string& text, int id) override { Add("FriendsMessage " + text, id); }
    void OnOwnFlags(int flags, int id) override { Add("OwnFlags " + std::to_string(flags), id); }
    void OnPing(const ChatUser& u, int id) override { Add("Ping " + Describe(u), id); }

private:
    // Connection 1025, the first id a fresh manager hands out, is written bare, and any other id
    // gets a suffix, as in "State 0->1 #1026". onEvent runs after the entry is stored, so a
    // handler that reads events sees its own event as the last one.
    void Add(const std::string& text, int id)
    {
        const std::string entry = id == 1025 ? text : text + " #" + std::to_string(id);
        events.push_back(entry);
        if (onEvent)
            onEvent(entry);
    }
    // The list is described before its records are moved out, because records that have been moved
    // from would print empty.
    void AddList(const std::string& name, std::vector<ChatUser> users, int id)
    {
        Add(name + Describe(users), id);
        for (auto& u : users)
            keptUsers.push_back(std::move(u));  // the receiver owns the records
    }
};

// Default login parameters for the in-memory and loopback logins.
inline SessionParams TestParams(const std::string& web = "web.example", const std::string& chat = "chat.example")
{
    // Sets the own pseudo, age, sex and town plus the login and server fields. The
    // connection-table test expects the first connect to reach htmlServer on port 80.
    SessionParams p;
    p.own.pseudo = "Toto";
    p.own.age = 25;
    p.own.sex = 1;
    p.own.town = "Paris";
    p.login = "toto";
    p.password = "secret";
    p.htmlServer = web;
    p.chatServer = chat;
    p.friendsMessage = "bonne nuit";
    return p;
}

// The four answers of a successful login.
inline const char* kLoginAnswer = "HTTP/1.1 302 Found\r\nSet-Cookie: SID=abc123; path=/\r\n";
inline const char* kOkAnswer = "HTTP/1.1 200 OK\r\n";
// A page holding the hidden tempid field; it is delivered as the last of the four answers.
inline const char* kTempIdAnswer = "<input type=\"hidden\" name=\"tempid\" value=\"T42\">\n";

// Takes connection id through the whole login on in-memory sockets, up to
// state 15. The factory must be installed.
inline bool LoginInMemory(CChatSessionManager& manager, FakeSocketFactory& factory, int id,
                          const SessionParams& params = TestParams())
{
    // If Connect refuses the id, the login never starts and no socket is touched.
    if (!manager.Connect(params, id))
        return false;
    // Each answer is delivered right after a connect completes on whichever socket is current at
    // that moment. kOkAnswer is used for two of the steps.
    const char* answers[] = {kLoginAnswer, kOkAnswer, kOkAnswer, kTempIdAnswer};
    // Stops where the connection has no socket (closed by a handler, say).
    for (const char* answer : answers) {
        if (!factory.current)
            return false;
        factory.current->CompleteConnect();
        // Checked again after CompleteConnect, because a state-change handler can disconnect
        // inside that call and leave no current socket.
        if (!factory.current)
            return false;
        factory.current->Deliver(answer);
    }
    if (!factory.current)
        return false;
    // The final connect is answered with a code-100 welcome line instead of an HTTP answer.
    factory.current->CompleteConnect();
    if (!factory.current)
        return false;
    factory.current->Deliver("100\tbienvenue\n");
    // Success is judged only by the final state, not by whether an error event was raised on the
    // way.
    return manager.GetState(id) == StateConnected;
}
