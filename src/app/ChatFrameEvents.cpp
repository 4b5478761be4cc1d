// The main frame's routing of the connections' events: each goes to the
// window it concerns, looked up by the connection's number (and the user's
// key); events for a window that is not open are dropped.
#include "app/ChatFrame.h"

#include "app/NotificationCentre.h"
#include "app/ReconnectController.h"

#include "chat/DialogueRequestBar.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "framework/ChatOptions.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroSalonsDoc.h"
#include "net/ChatSessionManager.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

using framework::ChatOptions;

// When a connection goes idle, its waiting requests and their bar are cleared first. The room then
// hears the new state before the reconnect controller does, because the controller's restart
// callback only restarts a room whose State() is idle.
void CChatFrame::OnStateChanged(int, int newState, int connectionId)
{
    if (newState == StateIdle) {
        // Their senders can no longer be answered on this connection.
        m_dialogueRequests.DropRequests(connectionId);
        ShowDialogueRequests(connectionId);
    }
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnStateChanged(newState);
    m_reconnect->OnStateChanged(newState, connectionId);
}

// With no dialogue open, the record may belong to a waiting request. TakeInfo returns true when it
// did, and the bar is redrawn so the request shows what was learned about its sender.
void CChatFrame::OnUserInfo(const ChatUser& user, int connectionId)
{
    if (CVuroPVDoc* dialogue = FindDialogue(connectionId, user.key))
        dialogue->OnUserInfo(user);
    else if (m_dialogueRequests.TakeInfo(connectionId, user))
        ShowDialogueRequests(connectionId);
}

// Events for a connection with no room window are dropped, including its ignore list.
void CChatFrame::OnIgnoreList(std::vector<ChatUser> users, int connectionId)
{
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return;
    room->OnIgnoreList(std::move(users));
    // Someone the user now ignores asks for nothing any more.
    std::vector<std::string> ignored;
    // Keys are gathered first and taken afterwards, because Waiting() hands back a reference to
    // the list that Take() changes.
    for (const CDialogueRequests::Request& request : m_dialogueRequests.Waiting(connectionId))
        if (room->IsIgnored(request.sender))
            ignored.push_back(request.sender.key);
    // If no waiting sender is ignored now, the bar stays as it is.
    if (ignored.empty())
        return;
    for (const std::string& key : ignored)
        m_dialogueRequests.Take(connectionId, key);
    ShowDialogueRequests(connectionId);
}

// The count is shown whichever connection reports it.
void CChatFrame::OnConnectedCount(int count, int)
{
    SetConnectedCount(static_cast<unsigned>(count));
}

// The list goes to the room directory window that FindDocument returns; qobject_cast yields null
// for any other kind of document, and then the list is dropped.
void CChatFrame::OnRoomList(std::vector<RoomInfo> rooms, int)
{
    if (auto* directory = qobject_cast<CVuroSalonsDoc*>(
            FindDocument(templates.roomDirectory, kRoomDirectoryWindow, {}, false)))
        directory->OnRoomList(std::move(rooms));
}

// Search results reach the connected-users window only, in the same way as the room list.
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

// A friend list fills the friends window of that connection with the friends who are online.
void CChatFrame::OnFriendList(std::vector<ChatUser> users, int connectionId)
{
    if (CVuroAmisDoc* friends = FindFriendsOf(connectionId))
        friends->OnFriendsOnline(std::move(users));
}

// A single friend's update is passed on as that friend going offline.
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

// The room is looked up again for activation after it has taken in the entered room.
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
    // An ignored sender's line is dropped before any window, request or notification can come of
    // it.
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room || room->IsIgnored(sender))
        return;
    // A line for an open dialogue goes straight to it. Otherwise it may be held as a request,
    // refused by the gate, or open a new window, in that order.
    CVuroPVDoc* dialogue = FindDialogue(connectionId, sender.key);
    if (!dialogue) {
        // Code 73 is the user's own line: never a stranger's request.
        if (!isCode73 && HoldForAnswer(sender, mode, colour, text, connectionId))
            return;
        // A server that makes up senders by the thousand opens no more
        // windows than a person gets: past the bound the message goes, the
        // console says so once, and the user's refusal box is left alone.
        const CIncomingDialogueGate::Answer gate =
            m_incomingDialogues.Admit(connectionId, DialoguesOpenedByPeers(connectionId));
        // Any verdict but Open drops the line. Only when gate.tell is set does the room get a
        // notice, so a flood of refused senders leaves one line in the console, not one per
        // message.
        if (gate.verdict != CIncomingDialogueGate::Open) {
            if (gate.tell) {
                room->AddNotice(CIncomingDialogueGate::RefusalText(gate.verdict), true);
                room->SetModifiedFlag(true);
            }
            return;
        }
        // askInfo is true here, so the server is asked for the new partner's record.
        dialogue = OpenPeerDialogue(sender, connectionId, true);
        if (!dialogue)
            return;
    }
    // Code 73 lines are the user's own, so they raise no notification.
    dialogue->OnPrivateMessage(isCode73, mode, colour, text);
    if (!isCode73)
        m_notifications->OnPrivateMessage(sender, text, connectionId);
}

// Returns null when either the room or the new dialogue window cannot be found after creation. The
// caller then drops the message.
CVuroPVDoc* CChatFrame::OpenPeerDialogue(const ChatUser& sender, int connectionId, bool askInfo)
{
    // A new window opens behind the one the user is working in, which
    // stays as it is: neither deactivated nor laid out again.
    CreateWindowBehind(templates.privateDialogue, connectionId, sender.key);
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return nullptr;
    // The room is told of the partner before the window gets the sender's record and the user's
    // own identity.
    room->AddPrivatePartner(sender);
    CVuroPVDoc* dialogue = FindDialogue(connectionId, sender.key);
    if (!dialogue)
        return nullptr;
    dialogue->SetOpenedByPeer(true);
    dialogue->OnUserInfo(sender);
    dialogue->SetOwnUser(room->GetOwnUser());
    if (askInfo)
        if (CChatSessionManager* sessions = GetSessionManager())
            sessions->RequestUserInfo(sender, connectionId);
    // The pointer returned is found afresh after the record request, not the one taken above.
    return FindDialogue(connectionId, sender.key);
}

// --- Strangers' dialogue requests ----------------------------------------------------

bool CChatFrame::IsFriendOn(int connectionId, const ChatUser& user) const
{
    // With no friends window open, nobody counts as a friend, so a stranger's line is held if the
    // option asks for it.
    const CVuroAmisDoc* friends = FindFriendsOf(connectionId);
    if (!friends)
        return false;
    // The friends' updates go by pseudonym: either names a friend.
    return std::any_of(friends->Friends().begin(), friends->Friends().end(), [&user](const ChatUser& known) {
        // An empty pseudonym matches nobody, so two users with no pseudonym are not taken for each
        // other; only the key can name them.
        return known.key == user.key || (!user.pseudo.empty() && known.pseudo == user.pseudo);
    });
}

// Returns true when the line has been taken out of the normal path. A blocked sender is swallowed
// with nothing stored. A sender already waiting has the line added to their request. A new sender
// is held only if the option is on and they are not a friend; with the option off or for a friend,
// this returns false and a window opens.
bool CChatFrame::HoldForAnswer(const ChatUser& sender, int mode, int colour, const std::string& text,
                               int connectionId)
{
    // A block the user chose holds whatever the option says now; so does a
    // request already waiting, whose lines stay together.
    const bool blocked = m_dialogueRequests.IsBlocked(connectionId, sender.key);
    const bool waiting = !blocked && m_dialogueRequests.IsWaiting(connectionId, sender.key);
    if (!blocked && !waiting
        && (!ChatOptions::Instance().Get(ChatOptions::StrangerRequestsOption) || IsFriendOn(connectionId, sender)))
        return false;
    if (!blocked) {
        // A member of the room is known at once; the server's record follows.
        ChatUser known = sender;
        // infoKnown travels with the request, so the bar and an accepted window can use age, sex
        // and town before the server answers.
        bool infoKnown = false;
        if (const CVuroSalonDoc* room = FindRoom(connectionId))
            for (const ChatUser& member : room->Members())
                if (member.key == sender.key) {
                    known.age = member.age;
                    known.sex = member.sex;
                    known.town = member.town;
                    infoKnown = true;
                    break;
                }
        // Only a request that is new (Opened) marks the room, asks the server for the record and
        // notifies. Further lines from the same sender are stored without any of these.
        if (m_dialogueRequests.Hold(connectionId, known, infoKnown, mode, colour, text) == CDialogueRequests::Opened) {
            if (CVuroSalonDoc* room = FindRoom(connectionId))
                room->SetModifiedFlag(true);
            if (CChatSessionManager* sessions = GetSessionManager())
                sessions->RequestUserInfo(sender, connectionId);
            // Once a request: its further lines wait with it quietly.
            m_notifications->OnDialogueRequest(sender, text, connectionId);
        }
    }
    // The bar is redrawn for every held line, blocked ones included. This also reschedules the
    // expiry timer.
    ShowDialogueRequests(connectionId);
    return true;
}

void CChatFrame::ReplayRequest(const CDialogueRequests::Request& request, int connectionId)
{
    // The window is looked up again for each line, and the replay stops as soon as it is gone.
    for (const CDialogueRequests::Line& line : request.lines) {
        CVuroPVDoc* dialogue = FindDialogue(connectionId, request.sender.key);
        if (!dialogue)
            return;
        dialogue->OnPrivateMessage(false, line.mode, line.colour, line.text);
    }
}

// Block records the block through Block() and takes nothing. Any other answer takes the request
// out of the list. Accept then opens or reuses the window and replays the lines; any other answer
// just drops the taken request.
void CChatFrame::AnswerDialogueRequest(int connectionId, const std::string& key, int answer)
{
    if (answer == CDialogueRequestBar::Block) {
        m_dialogueRequests.Block(connectionId, key);
    } else if (std::optional<CDialogueRequests::Request> request = m_dialogueRequests.Take(connectionId, key);
               request && answer == CDialogueRequestBar::Accept) {
        // An open window is reused, and only the held lines are replayed into it.
        if (!FindDialogue(connectionId, key)) {
            // As when the first line opens the window, without asking for
            // the record again; the one received meanwhile is given.
            CVuroPVDoc* dialogue = OpenPeerDialogue(request->sender, connectionId, false);
            // askInfo is false, so the record held with the request stands in for a fresh one.
            if (dialogue && request->infoKnown)
                dialogue->OnUserInfo(request->sender);
        }
        ReplayRequest(*request, connectionId);
        // The user asked for it: it comes to the front.
        ActivateWindow(FindDialogue(connectionId, key));
    }
    ShowDialogueRequests(connectionId);
}

void CChatFrame::ExpireDialogueRequests()
{
    // Expire() returns the connections whose requests timed out, and each of their bars is
    // redrawn. Rescheduling afterwards arms the timer for whichever request expires next.
    for (int connectionId : m_dialogueRequests.Expire())
        ShowDialogueRequests(connectionId);
    ScheduleRequestExpiry();
}

// The bar of the first CVuroSalonView among the room's views is used; null if the room or such a
// view is missing.
CDialogueRequestBar* CChatFrame::RequestBarOf(int connectionId) const
{
    const CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return nullptr;
    for (framework::FormView* view : room->Views())
        if (auto* roomView = qobject_cast<CVuroSalonView*>(view))
            return roomView->RequestBar();
    return nullptr;
}

// Rounding up and adding a millisecond makes the timer fire just past the expiry time. For
// example, 1.2 ms left gives ceil 2 ms plus 1, so 3 ms. With nothing waiting, the timer stops.
void CChatFrame::ScheduleRequestExpiry()
{
    // A request leaves the bar when its time is up, not at the next tick.
    if (const auto next = m_dialogueRequests.UntilNextExpiry())
        m_requestExpiry->start(int(std::chrono::ceil<std::chrono::milliseconds>(*next).count()) + 1);
    else
        m_requestExpiry->stop();
}

void CChatFrame::ShowDialogueRequests(int connectionId)
{
    ScheduleRequestExpiry();
    CDialogueRequestBar* bar = RequestBarOf(connectionId);
    if (!bar)
        return;
    // UniqueConnection keeps repeated redraws from wiring the bar's answer more than once, which
    // would otherwise answer the same request several times.
    connect(bar, &CDialogueRequestBar::answered, this, &CChatFrame::AnswerDialogueRequest, Qt::UniqueConnection);
    const std::vector<CDialogueRequests::Request>& waiting = m_dialogueRequests.Waiting(connectionId);
    if (waiting.empty()) {
        bar->Clear();
        return;
    }
    // Only the oldest request is shown, with the count of the others. Three waiting requests show
    // the first with 2 more.
    const CDialogueRequests::Request& oldest = waiting.front();
    bar->ShowRequest(connectionId, oldest.sender.key,
                     CDialogueRequestBar::RequestText(oldest.sender, oldest.infoKnown, oldest.lines.front().text),
                     int(waiting.size()) - 1);
}

void CChatFrame::OnAutoReply(const ChatUser& sender, int mode, int colour, const std::string& text,
                             const std::string& replyText, int connectionId)
{
    // An automatic reply is shown only in a dialogue that is already open.
    if (CVuroPVDoc* dialogue = FindDialogue(connectionId, sender.key))
        dialogue->OnAutoReply(mode, colour, text, replyText);
}

void CChatFrame::OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text,
                               int connectionId)
{
    // A room message notifies only when its room window exists.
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
    // Both the room and the reconnect controller hear about the error, the room first.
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
    // Flags for a connection without a room window are dropped, friends window included.
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return;
    room->OnOwnFlags(flags);
    if (CVuroAmisDoc* friends = FindFriendsOf(connectionId))
        friends->UpdateOwnFlags(flags);
    // The server tells them as a connection logs in.
    BusyWhileQuiet(*room);
}
