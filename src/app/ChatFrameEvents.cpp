// The main frame's routing of the connections' events: each goes to the
// window it concerns, looked up by the connection's number (and the user's
// key); events for a window that is not open are dropped.
#include "app/ChatFrame.h"

#include "app/NotificationCentre.h"
#include "app/ReconnectController.h"

#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroSalonsDoc.h"
#include "net/ChatSessionManager.h"

void CChatFrame::OnStateChanged(int, int newState, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnStateChanged(newState);
    m_reconnect->OnStateChanged(newState, connectionId);
}

void CChatFrame::OnUserInfo(const ChatUser& user, int connectionId)
{
    if (CVuroPVDoc* dialogue = FindDialogue(connectionId, user.key))
        dialogue->OnUserInfo(user);
}

void CChatFrame::OnIgnoreList(std::vector<ChatUser> users, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnIgnoreList(std::move(users));
}

void CChatFrame::OnConnectedCount(int count, int)
{
    SetConnectedCount(static_cast<unsigned>(count));
}

void CChatFrame::OnRoomList(std::vector<RoomInfo> rooms, int)
{
    if (auto* directory = qobject_cast<CVuroSalonsDoc*>(
            FindDocument(templates.roomDirectory, kRoomDirectoryWindow, {}, false)))
        directory->OnRoomList(std::move(rooms));
}

void CChatFrame::OnUserSearchResult(std::vector<ChatUser> users, int)
{
    if (auto* found = qobject_cast<CVuroConnectesDoc*>(
            FindDocument(templates.connectedUsers, kConnectedUsersWindow, {}, false)))
        found->OnSearchResult(std::move(users));
}

void CChatFrame::OnRoomMembers(std::vector<ChatUser> users, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnRoomMembers(std::move(users));
}

void CChatFrame::OnFriendList(std::vector<ChatUser> users, int connectionId)
{
    if (CVuroAmisDoc* friends = FindFriendsOf(connectionId))
        friends->OnFriendsOnline(std::move(users));
}

void CChatFrame::OnFriendUpdate(const ChatUser& user, int connectionId)
{
    if (CVuroAmisDoc* friends = FindFriendsOf(connectionId))
        friends->OnFriendOffline(user);
}

void CChatFrame::OnMemberJoined(const ChatUser& user, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnMemberJoined(user);
}

void CChatFrame::OnMemberLeft(const ChatUser& user, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnMemberLeft(user);
}

void CChatFrame::OnRoomEntered(const RoomInfo& room, bool, int connectionId)
{
    if (CVuroSalonDoc* window = FindRoom(connectionId)) {
        window->OnRoomEntered(room);
        ActivateWindow(FindRoom(connectionId));
    }
}

void CChatFrame::OnPrivateMessage(const ChatUser& sender, bool isCode73, int mode, int colour, const std::string& text,
                                  int connectionId)
{
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room || room->IsIgnored(sender))
        return;
    CVuroPVDoc* dialogue = FindDialogue(connectionId, sender.key);
    if (!dialogue) {
        // A server that makes up senders by the thousand opens no more
        // windows than a person gets: past the bound the message goes, the
        // console says so once, and the user's refusal box is left alone.
        const CIncomingDialogueGate::Answer gate =
            m_incomingDialogues.Admit(connectionId, DialoguesOpenedByPeers(connectionId));
        if (gate.verdict != CIncomingDialogueGate::Open) {
            if (gate.tell) {
                room->AddNotice(CIncomingDialogueGate::RefusalText(gate.verdict), true);
                room->SetModifiedFlag(true);
            }
            return;
        }
        // A new window opens behind the one the user is working in, which
        // stays as it is: neither deactivated nor laid out again.
        CreateWindowBehind(templates.privateDialogue, connectionId, sender.key);
        room = FindRoom(connectionId);
        if (!room)
            return;
        room->AddPrivatePartner(sender);
        dialogue = FindDialogue(connectionId, sender.key);
        if (!dialogue)
            return;
        dialogue->SetOpenedByPeer(true);
        dialogue->OnUserInfo(sender);
        dialogue->SetOwnUser(room->GetOwnUser());
        if (CChatSessionManager* sessions = GetSessionManager())
            sessions->RequestUserInfo(sender, connectionId);
        dialogue = FindDialogue(connectionId, sender.key);
        if (!dialogue)
            return;
    }
    dialogue->OnPrivateMessage(isCode73, mode, colour, text);
    if (!isCode73)
        m_notifications->OnPrivateMessage(sender, text, connectionId);
}

void CChatFrame::OnAutoReply(const ChatUser& sender, int mode, int colour, const std::string& text,
                             const std::string& replyText, int connectionId)
{
    if (CVuroPVDoc* dialogue = FindDialogue(connectionId, sender.key))
        dialogue->OnAutoReply(mode, colour, text, replyText);
}

void CChatFrame::OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text,
                               int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId)) {
        room->OnRoomMessage(sender, mode, colour, text);
        m_notifications->OnRoomMessage(sender, text, connectionId);
    }
}

void CChatFrame::OnIdentity(const SessionParams& params, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnIdentity(params);
}

void CChatFrame::OnIgnoredBy(const ChatUser& user, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnIgnoredBy(user);
}

void CChatFrame::OnKicked(const ChatUser& kicked, const ChatUser& kicker, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnKicked(kicked, kicker);
}

void CChatFrame::OnUnknownLine(const std::string& line, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnUnknownLine(line);
}

void CChatFrame::OnInformation(const std::string& text, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnInformation(text);
}

void CChatFrame::OnConnectionError(int errorCode, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnConnectionError(errorCode);
    m_reconnect->OnConnectionError(errorCode, connectionId);
}

void CChatFrame::OnPeerDisconnected(const ChatUser& user, int connectionId)
{
    if (CVuroPVDoc* dialogue = FindDialogue(connectionId, user.key))
        dialogue->OnPeerDisconnected();
}

void CChatFrame::OnPrivateRefused(const ChatUser& user, int connectionId)
{
    if (CVuroPVDoc* dialogue = FindDialogue(connectionId, user.key))
        dialogue->OnPrivateRefused();
}

void CChatFrame::OnFriendsMessage(const std::string& text, int connectionId)
{
    if (CVuroAmisDoc* friends = FindFriendsOf(connectionId))
        friends->OnOwnStateText(text);
}

void CChatFrame::OnOwnFlags(int flags, int connectionId)
{
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return;
    room->OnOwnFlags(flags);
    if (CVuroAmisDoc* friends = FindFriendsOf(connectionId))
        friends->UpdateOwnFlags(flags);
    // The server tells them as a connection logs in.
    BusyWhileQuiet(*room);
}
