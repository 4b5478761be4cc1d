#pragma once

#include "net/ChatSessionManager.h"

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

private:
    CChatFrame& m_frame; // the main window, which owns this table
};
