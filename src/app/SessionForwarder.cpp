/*
 * Passes every session callback straight on to the chat frame, with two exceptions for state
 * changes and connection errors. First, an action registered with BeforeLoginEnds runs once when
 * its connection reaches idle or connected, or reports an error, before that event is passed on.
 * Second, while a connection is held, its state changes and errors are queued in order instead of
 * being passed on; Flush replays them to the frame, and Release replays them and ends the hold.
 * All other callbacks are never held.
 */
#include "app/SessionForwarder.h"

#include "app/ChatFrame.h"

CSessionForwarder::CSessionForwarder(CChatFrame& frame)
    : m_frame(frame)
{
}

void CSessionForwarder::OnDataSent(const std::string& text)
{
    m_frame.OnDataSent(text);
}

void CSessionForwarder::OnDataReceived(const std::string& text)
{
    m_frame.OnDataReceived(text);
}

void CSessionForwarder::OnStateChanged(int previousState, int newState, int connectionId)
{
    // The pending action runs before the event reaches the frame, so the frame sees whatever that
    // action set up.
    if (newState == StateIdle || newState == StateConnected)
        RunPending(connectionId);
    if (const auto held = m_held.find(connectionId); held != m_held.end()) {
        // The queued entry records a state change with its previous and new state.
        held->second.push_back({false, previousState, newState});
        return;
    }
    m_frame.OnStateChanged(previousState, newState, connectionId);
}

void CSessionForwarder::OnUserInfo(const ChatUser& user, int connectionId)
{
    m_frame.OnUserInfo(user, connectionId);
}

void CSessionForwarder::OnIgnoreList(std::vector<ChatUser> users, int connectionId)
{
    m_frame.OnIgnoreList(std::move(users), connectionId);
}

void CSessionForwarder::OnConnectedCount(int count, int connectionId)
{
    m_frame.OnConnectedCount(count, connectionId);
}

void CSessionForwarder::OnRoomList(std::vector<RoomInfo> rooms, int connectionId)
{
    m_frame.OnRoomList(std::move(rooms), connectionId);
}

void CSessionForwarder::OnUserSearchResult(std::vector<ChatUser> users, int connectionId)
{
    m_frame.OnUserSearchResult(std::move(users), connectionId);
}

void CSessionForwarder::OnRoomMembers(std::vector<ChatUser> users, int connectionId)
{
    m_frame.OnRoomMembers(std::move(users), connectionId);
}

void CSessionForwarder::OnFriendList(std::vector<ChatUser> users, int connectionId)
{
    m_frame.OnFriendList(std::move(users), connectionId);
}

void CSessionForwarder::OnFriendUpdate(const ChatUser& user, int connectionId)
{
    m_frame.OnFriendUpdate(user, connectionId);
}

void CSessionForwarder::OnMemberJoined(const ChatUser& user, int connectionId)
{
    m_frame.OnMemberJoined(user, connectionId);
}

void CSessionForwarder::OnMemberLeft(const ChatUser& user, int connectionId)
{
    m_frame.OnMemberLeft(user, connectionId);
}

void CSessionForwarder::OnRoomEntered(const RoomInfo& room, bool isCode41, int connectionId)
{
    m_frame.OnRoomEntered(room, isCode41, connectionId);
}

void CSessionForwarder::OnPrivateMessage(const ChatUser& sender, bool isCode73, int mode, int colour,
                                         const std::string& text, int connectionId)
{
    m_frame.OnPrivateMessage(sender, isCode73, mode, colour, text, connectionId);
}

void CSessionForwarder::OnAutoReply(const ChatUser& sender, int mode, int colour, const std::string& text,
                                    const std::string& replyText, int connectionId)
{
    m_frame.OnAutoReply(sender, mode, colour, text, replyText, connectionId);
}

void CSessionForwarder::OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text,
                                      int connectionId)
{
    m_frame.OnRoomMessage(sender, mode, colour, text, connectionId);
}

void CSessionForwarder::OnIdentity(const SessionParams& session, int connectionId)
{
    m_frame.OnIdentity(session, connectionId);
}

void CSessionForwarder::OnIgnoredBy(const ChatUser& user, int connectionId)
{
    m_frame.OnIgnoredBy(user, connectionId);
}

void CSessionForwarder::OnKicked(const ChatUser& kicked, const ChatUser& kicker, int connectionId)
{
    m_frame.OnKicked(kicked, kicker, connectionId);
}

void CSessionForwarder::OnUnknownLine(const std::string& line, int connectionId)
{
    m_frame.OnUnknownLine(line, connectionId);
}

void CSessionForwarder::OnInformation(const std::string& text, int connectionId)
{
    m_frame.OnInformation(text, connectionId);
}

void CSessionForwarder::OnConnectionError(int errorCode, int connectionId)
{
    RunPending(connectionId);
    if (const auto held = m_held.find(connectionId); held != m_held.end()) {
        // The queued entry records an error, with the error code in the new-state field.
        held->second.push_back({true, 0, errorCode});
        return;
    }
    m_frame.OnConnectionError(errorCode, connectionId);
}

void CSessionForwarder::OnPeerDisconnected(const ChatUser& user, int connectionId)
{
    m_frame.OnPeerDisconnected(user, connectionId);
}

void CSessionForwarder::OnPrivateRefused(const ChatUser& user, int connectionId)
{
    m_frame.OnPrivateRefused(user, connectionId);
}

void CSessionForwarder::OnFriendsMessage(const std::string& text, int connectionId)
{
    m_frame.OnFriendsMessage(text, connectionId);
}

void CSessionForwarder::OnOwnFlags(int flags, int connectionId)
{
    m_frame.OnOwnFlags(flags, connectionId);
}

void CSessionForwarder::Hold(int connectionId)
{
    // Holding an already held connection keeps its queue as it is.
    m_held.try_emplace(connectionId);
}

void CSessionForwarder::Flush(int connectionId)
{
    const auto held = m_held.find(connectionId);
    if (held == m_held.end())
        return;
    // A handler may add to the list (a disconnection): take what is there, one at a time.
    while (!held->second.empty()) {
        // Each entry is taken off before its handler runs. Any event the handler causes is still
        // held, so it joins the queue and is replayed in turn.
        const Held e = held->second.front();
        held->second.erase(held->second.begin());
        if (e.error)
            m_frame.OnConnectionError(e.value, connectionId);
        else
            m_frame.OnStateChanged(e.previous, e.value, connectionId);
    }
}

void CSessionForwarder::Release(int connectionId)
{
    Flush(connectionId);
    // Flush leaves the hold in place; only this erase lets later events go straight to the frame.
    m_held.erase(connectionId);
}

void CSessionForwarder::BeforeLoginEnds(int connectionId, std::function<void()> action)
{
    // Each connection keeps one pending action, and a newer one replaces an older one that has not
    // run yet.
    m_beforeLoginEnds[connectionId] = std::move(action);
    // On a connection that is already idle, no later state change would come, so the action runs
    // at once.
    if (GetState(connectionId) == StateIdle)
        RunPending(connectionId);
}

void CSessionForwarder::RunPending(int connectionId)
{
    const auto pending = m_beforeLoginEnds.find(connectionId);
    if (pending == m_beforeLoginEnds.end())
        return;
    // The action is moved out and erased before it runs, so it may register the next action
    // without that one being lost.
    const std::function<void()> action = std::move(pending->second);
    m_beforeLoginEnds.erase(pending);
    action();
}
