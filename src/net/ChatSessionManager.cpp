/*
 * Keeps the table of chat connections and acts as the one listener they all report to.
 * CreateConnection builds each CChatSocket bound to this object under a fresh number. Every
 * command method looks that number up with FindConnection and forwards to the socket, answering
 * false when the number is unknown. Sockets call back into the virtual On* handlers, which do
 * nothing here. The vector owns every socket, and only the destructor removes them.
 */
#include "net/ChatSessionManager.h"

#include "net/ChatSocket.h"

CChatSessionManager::CChatSessionManager() = default;

CChatSessionManager::~CChatSessionManager()
{
    // Clearing in the body destroys the sockets while this object's members are still alive. By
    // now the dynamic type is this base class, so any event a socket raised while being destroyed
    // would reach the empty defaults, not a derived override.
    connections_.clear();
}

// Events: every default does nothing.
void CChatSessionManager::OnDataSent(const std::string&) {}
void CChatSessionManager::OnDataReceived(const std::string&) {}
void CChatSessionManager::OnStateChanged(int, int, int) {}
void CChatSessionManager::OnUserInfo(const ChatUser&, int) {}
void CChatSessionManager::OnIgnoreList(std::vector<ChatUser>, int) {}
void CChatSessionManager::OnConnectedCount(int, int) {}
void CChatSessionManager::OnRoomList(std::vector<RoomInfo>, int) {}
void CChatSessionManager::OnUserSearchResult(std::vector<ChatUser>, int) {}
void CChatSessionManager::OnRoomMembers(std::vector<ChatUser>, int) {}
void CChatSessionManager::OnFriendList(std::vector<ChatUser>, int) {}
void CChatSessionManager::OnFriendUpdate(const ChatUser&, int) {}
void CChatSessionManager::OnMemberJoined(const ChatUser&, int) {}
void CChatSessionManager::OnMemberLeft(const ChatUser&, int) {}
void CChatSessionManager::OnRoomEntered(const RoomInfo&, bool, int) {}
void CChatSessionManager::OnPrivateMessage(const ChatUser&, bool, int, int, const std::string&, int) {}
void CChatSessionManager::OnPrivateData(const ChatUser&, const PrivatePayload&, int) {}
void CChatSessionManager::OnAutoReply(const ChatUser&, int, int, const std::string&, const std::string&, int) {}
void CChatSessionManager::OnRoomMessage(const ChatUser&, int, int, const std::string&, int) {}
void CChatSessionManager::OnIdentity(const SessionParams&, int) {}
void CChatSessionManager::OnPrivateList(std::vector<ChatUser>, int) {}
void CChatSessionManager::OnIgnoredBy(const ChatUser&, int) {}
void CChatSessionManager::OnKicked(const ChatUser&, const ChatUser&, int) {}
void CChatSessionManager::OnUnknownLine(const std::string&, int) {}
void CChatSessionManager::OnInformation(const std::string&, int) {}
void CChatSessionManager::OnConnectionError(int, int) {}
void CChatSessionManager::OnPeerDisconnected(const ChatUser&, int) {}
void CChatSessionManager::OnPrivateRefused(const ChatUser&, int) {}
void CChatSessionManager::OnFriendsMessage(const std::string&, int) {}
void CChatSessionManager::OnOwnFlags(int, int) {}
void CChatSessionManager::OnPing(const ChatUser&, int) {}

int CChatSessionManager::CreateConnection()
{
    // Pre-increment from 1024 makes the first number 1025. Numbers only grow and are never reused,
    // so each one names a single connection for the table's life.
    const int id = ++idCounter_;
    // The socket keeps a reference to this table as its listener. The table owns it through the
    // vector, so the listener outlives every socket.
    connections_.push_back(std::make_unique<CChatSocket>(*this, id));
    return id;
}

CChatSocket* CChatSessionManager::FindConnection(int connectionId) const
{
    // Searches from the newest connection back. Numbers are unique, so the order only changes how
    // soon a match is found; the search is linear in the number of connections.
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it)
        if ((*it)->GetConnectionId() == connectionId)
            return it->get();
    return nullptr;
}

void CChatSessionManager::SendRawToFirst(const std::string& text)
{
    // front() is the oldest connection in the table. SendText is called directly, which skips
    // SendLine's state check and UTF-8 conversion.
    if (!connections_.empty())
        connections_.front()->SendText(text);
}

bool CChatSessionManager::Connect(const SessionParams& params, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    // Short-circuit: an unknown number yields false without calling anything. Every forwarding
    // method below follows this same pattern.
    return c != nullptr && c->Connect(params);
}

bool CChatSessionManager::Disconnect(int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->Disconnect();
}

int CChatSessionManager::GetState(int connectionId) const
{
    const CChatSocket* c = FindConnection(connectionId);
    // StateIdle is returned for an unknown number, so this value alone cannot tell an absent
    // connection from an idle one.
    return c != nullptr ? c->GetState() : StateIdle;
}

bool CChatSessionManager::SendRoomListRequest(int kind, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->SendRoomListRequest(kind);
}

bool CChatSessionManager::RequestRoomMembers(int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->RequestRoomMembers();
}

bool CChatSessionManager::SendJoinRoom(const RoomInfo& room, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->SendJoinRoom(room);
}

bool CChatSessionManager::SendRoomMessage(int mode, int colour, const std::string& text, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->SendRoomMessage(mode, colour, text);
}

bool CChatSessionManager::SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text,
                                             int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->SendPrivateMessage(key, mode, colour, text);
}

bool CChatSessionManager::OpenPrivate(const ChatUser& user, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->OpenPrivate(user);
}

bool CChatSessionManager::ClosePrivate(const std::string& key, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->ClosePrivate(key);
}

bool CChatSessionManager::RequestUserInfo(const ChatUser& user, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->RequestUserInfo(user);
}

bool CChatSessionManager::IgnoreUser(const ChatUser& user, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->IgnoreUser(user);
}

bool CChatSessionManager::UnignoreUser(const ChatUser& user, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->UnignoreUser(user);
}

bool CChatSessionManager::SetOwnFlags(int flags, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->SetOwnFlags(flags);
}

bool CChatSessionManager::SetFriendsMessage(const std::string& text, int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->SetFriendsMessage(text);
}

bool CChatSessionManager::SearchUsers(bool byTown, const std::string& text, int ageCriterion, int sexCriterion,
                                      int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->SearchUsers(byTown, text, ageCriterion, sexCriterion);
}

bool CChatSessionManager::RequestConnectedCount(int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->RequestConnectedCount();
}

bool CChatSessionManager::ReportBehaviour(int connectionId)
{
    CChatSocket* c = FindConnection(connectionId);
    return c != nullptr && c->ReportBehaviour();
}
