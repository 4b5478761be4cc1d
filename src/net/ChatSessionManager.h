#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/ChatRecords.h"

class CChatSocket;

// The connection table and the listener of every event the
// connections raise. The events are virtual and do nothing; the application
// derives from this class and overrides those it cares about.
//
// Records passed singly (const references) are valid during the call only.
// List events hand their records over by value: the vector is moved to the
// receiver, which owns it from then on.
//
// Every operation runs on the GUI thread. Event handlers may call back into
// the table (Disconnect, any command), also from inside a command.
class CChatSessionManager {
public:
    CChatSessionManager();
    CChatSessionManager(const CChatSessionManager&) = delete;
    CChatSessionManager& operator=(const CChatSessionManager&) = delete;
    // Deletes every connection (which closes its socket, raising nothing).
    virtual ~CChatSessionManager();

    // --- Events, slots 1 to 30 (in this order) --------------------------
    // 1. After every send, with the bytes as sent (after conversion).
    virtual void OnDataSent(const std::string& text);
    // 2. For every chunk read from a socket, before line cutting.
    virtual void OnDataReceived(const std::string& text);
    // 3. The connection state changed to a different value (stored already).
    virtual void OnStateChanged(int previousState, int newState, int connectionId);
    virtual void OnUserInfo(const ChatUser& user, int connectionId);                     // 4. code 82
    virtual void OnIgnoreList(std::vector<ChatUser> users, int connectionId);            // 5. code 18
    virtual void OnConnectedCount(int count, int connectionId);                          // 6. code 199
    virtual void OnRoomList(std::vector<RoomInfo> rooms, int connectionId);              // 7. codes 90, 91, 94
    virtual void OnUserSearchResult(std::vector<ChatUser> users, int connectionId);      // 8. codes 56, 58
    virtual void OnRoomMembers(std::vector<ChatUser> users, int connectionId);           // 9. code 85 "-1"
    virtual void OnFriendList(std::vector<ChatUser> users, int connectionId);            // 10. code 332 list
    virtual void OnFriendUpdate(const ChatUser& user, int connectionId);                 // 11. code 332 "1"
    virtual void OnMemberJoined(const ChatUser& user, int connectionId);                 // 12. code 85 "0"
    virtual void OnMemberLeft(const ChatUser& user, int connectionId);                   // 13. code 85 "1"
    virtual void OnRoomEntered(const RoomInfo& room, bool isCode41, int connectionId);   // 14. codes 40, 41
    virtual void OnPrivateMessage(const ChatUser& sender, bool isCode73, int mode, int colour,
                                  const std::string& text, int connectionId);            // 15. codes 72, 73
    virtual void OnPrivateData(const ChatUser& sender, const PrivatePayload& payload,
                               int connectionId);                                        // 16. code 72 payload
    virtual void OnAutoReply(const ChatUser& sender, int mode, int colour, const std::string& text,
                             const std::string& replyText, int connectionId);            // 17. code 79
    virtual void OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text,
                               int connectionId);                                        // 18. code 70
    virtual void OnIdentity(const SessionParams& session, int connectionId);             // 19. code 0
    virtual void OnPrivateList(std::vector<ChatUser> users, int connectionId);           // 20. code 19
    virtual void OnIgnoredBy(const ChatUser& user, int connectionId);                    // 21. code 76 "6"
    virtual void OnKicked(const ChatUser& kicked, const ChatUser& kicker, int connectionId);  // 22. code 76 "5"
    virtual void OnUnknownLine(const std::string& line, int connectionId);               // 23. as received
    virtual void OnInformation(const std::string& text, int connectionId);               // 24. code 77
    virtual void OnConnectionError(int errorCode, int connectionId);                     // 25. ConnectionError
    virtual void OnPeerDisconnected(const ChatUser& user, int connectionId);             // 26. code 74
    virtual void OnPrivateRefused(const ChatUser& user, int connectionId);               // 27. code 75
    virtual void OnFriendsMessage(const std::string& text, int connectionId);            // 28. code 84
    virtual void OnOwnFlags(int flags, int connectionId);                                // 29. code 26
    virtual void OnPing(const ChatUser& user, int connectionId);                         // 30. code 555

    // --- The connection table --------------------------------------------
    // Creates a connection bound to this table; returns its number (1025,
    // 1026, ...). Nothing is opened.
    int CreateConnection();
    // The connection with that number (newest first), or null.
    CChatSocket* FindConnection(int connectionId) const;
    // Sends text unchanged (no conversion, no state check) on the first
    // connection, if there is one.
    void SendRawToFirst(const std::string& text);
    // Starts the login of that connection; false if not idle or absent.
    bool Connect(const SessionParams& params, int connectionId);
    // Closes that connection with reason 0 if it is not idle; false otherwise.
    bool Disconnect(int connectionId);
    // The connection's state (0..15); 0 for an unknown number.
    int GetState(int connectionId) const;

    // --- One operation per outbound command ------------------------------
    // Each finds the connection and returns the command's result: false when
    // the number is unknown or the connection is not in state 15.
    bool SendRoomListRequest(int kind, int connectionId);
    bool RequestRoomMembers(int connectionId);
    bool SendJoinRoom(const RoomInfo& room, int connectionId);
    bool SendRoomMessage(int mode, int colour, const std::string& text, int connectionId);
    bool SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text,
                            int connectionId);
    bool OpenPrivate(const ChatUser& user, int connectionId);
    bool ClosePrivate(const std::string& key, int connectionId);
    bool RequestUserInfo(const ChatUser& user, int connectionId);
    bool IgnoreUser(const ChatUser& user, int connectionId);
    bool UnignoreUser(const ChatUser& user, int connectionId);
    bool SetOwnFlags(int flags, int connectionId);
    bool SetFriendsMessage(const std::string& text, int connectionId);
    bool SearchUsers(bool byTown, const std::string& text, int ageCriterion, int sexCriterion, int connectionId);
    bool RequestConnectedCount(int connectionId);
    bool ReportBehaviour(int connectionId);

private:
    std::vector<std::unique_ptr<CChatSocket>> connections_;
    int idCounter_ = 1024;
};
