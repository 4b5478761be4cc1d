#pragma once

#include "net/ChatSessionManager.h"

#include <functional>
#include <map>
#include <vector>

class CChatFrame;

// The main window's connection table: every event that the main window
// routes goes to its handler of the same name, with the same arguments.
// Private data, the open-dialogue list and pings keep the table's defaults.
class CSessionForwarder : public CChatSessionManager {
public:
    explicit CSessionForwarder(CChatFrame& frame);

    void OnDataSent(const std::string& text) override;
    void OnDataReceived(const std::string& text) override;
    void OnStateChanged(int previousState, int newState, int connectionId) override;
    void OnUserInfo(const ChatUser& user, int connectionId) override;
    void OnIgnoreList(std::vector<ChatUser> users, int connectionId) override;
    void OnConnectedCount(int count, int connectionId) override;
    void OnRoomList(std::vector<RoomInfo> rooms, int connectionId) override;
    void OnUserSearchResult(std::vector<ChatUser> users, int connectionId) override;
    void OnRoomMembers(std::vector<ChatUser> users, int connectionId) override;
    void OnFriendList(std::vector<ChatUser> users, int connectionId) override;
    void OnFriendUpdate(const ChatUser& user, int connectionId) override;
    void OnMemberJoined(const ChatUser& user, int connectionId) override;
    void OnMemberLeft(const ChatUser& user, int connectionId) override;
    void OnRoomEntered(const RoomInfo& room, bool isCode41, int connectionId) override;
    void OnPrivateMessage(const ChatUser& sender, bool isCode73, int mode, int colour, const std::string& text,
                          int connectionId) override;
    void OnAutoReply(const ChatUser& sender, int mode, int colour, const std::string& text,
                     const std::string& replyText, int connectionId) override;
    void OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text,
                       int connectionId) override;
    void OnIdentity(const SessionParams& session, int connectionId) override;
    void OnIgnoredBy(const ChatUser& user, int connectionId) override;
    void OnKicked(const ChatUser& kicked, const ChatUser& kicker, int connectionId) override;
    void OnUnknownLine(const std::string& line, int connectionId) override;
    void OnInformation(const std::string& text, int connectionId) override;
    void OnConnectionError(int errorCode, int connectionId) override;
    void OnPeerDisconnected(const ChatUser& user, int connectionId) override;
    void OnPrivateRefused(const ChatUser& user, int connectionId) override;
    void OnFriendsMessage(const std::string& text, int connectionId) override;
    void OnOwnFlags(int flags, int connectionId) override;

    // A connection that starts before its windows exist. While it is held,
    // its state changes and errors (all it raises before its login ends)
    // wait here. Flush hands those that wait to the main window, in order;
    // Release does so and ends the hold.
    void Hold(int connectionId);
    void Flush(int connectionId);
    void Release(int connectionId);
    // Runs action once: before the connection's login ends (its state goes
    // to 15 or 0, or an error comes) is handled, at RunPending, or at once
    // if the connection is idle already.
    void BeforeLoginEnds(int connectionId, std::function<void()> action);
    void RunPending(int connectionId);

private:
    struct Held {
        bool error;     // OnConnectionError(value), else OnStateChanged(previous, value)
        int previous;
        int value;
    };

    CChatFrame& m_frame; // the main window, which owns this table
    std::map<int, std::vector<Held>> m_held;
    std::map<int, std::function<void()>> m_beforeLoginEnds;
};
