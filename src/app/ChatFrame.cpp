// The main frame's window operations: finding, making and activating
// windows, starting and restarting connections, what the windows ask of it
// and the forwarders to the connections, the timer and the commands. The
// events of the connections are routed in ChatFrameEvents.cpp.
#include "app/ChatFrame.h"

#include "app/ChatLogger.h"
#include "app/DoNotDisturb.h"
#include "app/NotificationCentre.h"
#include "app/ReconnectController.h"
#include "app/TrayIcon.h"
#include "chat/VuroClient3Doc.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "config/ConfigFile.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"
#include "lists/VuroAmisDoc.h"
#include "net/ChatSessionManager.h"
#include "net/WebPageOpener.h"
#include "res/Resource.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QTimer>
#include <QTimerEvent>

namespace {

// Period of the timer that StartTimer starts: one minute.
constexpr int kTickMilliseconds = 60000;

} // namespace

// The notification centre and the tray are built first and take the frame by reference. The expiry
// timer is single-shot, so it fires once per start. Every change of the unread count goes straight
// to the tray icon.
CChatFrame::CChatFrame()
    : m_notifications(new CNotificationCentre(*this))
    , m_tray(new CTrayIcon(*this))
    , m_doNotDisturb(new CDoNotDisturb(this))
{
    MakeLogsAndReconnection();
    MakeDoNotDisturb();
    m_requestExpiry = new QTimer(this);
    m_requestExpiry->setSingleShot(true);
    connect(m_requestExpiry, &QTimer::timeout, this, &CChatFrame::ExpireDialogueRequests);
    connect(m_notifications, &CNotificationCentre::unreadChanged, m_tray, &CTrayIcon::SetCount);
}

CChatFrame::~CChatFrame() = default;

CChatFrame* CChatFrame::Get()
{
    // qobject_cast gives nullptr when the main frame is of another class.
    return qobject_cast<CChatFrame*>(CMainFrame::Get());
}

void CChatFrame::SetConnectedCount(unsigned count)
{
    m_connectedCount = count;
    // Refreshes at once, so the pane and the notifications show the new count.
    OnIdleUpdate();
}

void CChatFrame::StartTimer()
{
    // m_timerId 0 means no timer yet, so a second call keeps the first timer instead of adding
    // another.
    if (m_timerId == 0)
        m_timerId = startTimer(kTickMilliseconds);
}

void CChatFrame::timerEvent(QTimerEvent* event)
{
    // OnTimer runs for every timer event this object receives, whatever its id; the base class
    // still gets the event afterwards.
    OnTimer(event->timerId());
    CMainFrame::timerEvent(event);
}

void CChatFrame::OnTimer(int)
{
    // Expired requests are dropped before the subclass hook runs.
    ExpireDialogueRequests();
    OnTick();
}

// --- Finding, making and showing windows --------------------------------------

CVuroClient3Doc* CChatFrame::FindDocument(framework::DocTemplate* docTemplate, int number, const std::string& key,
                                          bool matchBoth) const
{
    // Closed documents are skipped. Example: with matchBoth false and key "bob", a document keyed
    // "bob" matches whatever its number is. With an empty key, only the number counts.
    if (!docTemplate)
        return nullptr;
    for (framework::Document* document : docTemplate->Documents()) {
        auto* doc = qobject_cast<CVuroClient3Doc*>(document);
        if (!doc || doc->IsClosed())
            continue;
        const bool numberMatches = doc->GetWindowNumber() == number;
        const bool keyMatches = doc->GetWindowKey() == key;
        if (matchBoth ? (numberMatches && keyMatches) : (key.empty() ? numberMatches : keyMatches))
            return doc;
    }
    return nullptr;
}

std::vector<CVuroSalonDoc*> CChatFrame::RoomWindows() const
{
    std::vector<CVuroSalonDoc*> rooms;
    // A new vector on each call, holding only the room documents that are still open, in template
    // order.
    if (!templates.room)
        return rooms;
    for (framework::Document* document : templates.room->Documents())
        if (auto* room = qobject_cast<CVuroSalonDoc*>(document); room && !room->IsClosed())
            rooms.push_back(room);
    return rooms;
}

int CChatFrame::FindRoomWindow(int state, bool onlyFree, const std::string& identity) const
{
    for (CVuroSalonDoc* room : RoomWindows()) {
        if (room->State() != state)
            continue;
        // A room window that has already chosen a room is skipped when only free ones are wanted.
        if (onlyFree && room->RoomChosen())
            continue;
        if (!identity.empty() && room->GetWindowKey() != identity)
            continue;
        return room->GetWindowNumber();
    }
    return -1;
}

CVuroSalonDoc* CChatFrame::FindRoom(int connectionId) const
{
    for (CVuroSalonDoc* room : RoomWindows())
        if (room->GetWindowNumber() == connectionId)
            return room;
    return nullptr;
}

CVuroPVDoc* CChatFrame::FindDialogue(int connectionId, const std::string& partnerKey) const
{
    return qobject_cast<CVuroPVDoc*>(FindDocument(templates.privateDialogue, connectionId, partnerKey, true));
}

int CChatFrame::DialoguesOpenedByPeers(int connectionId) const
{
    int count = 0;
    // Counts dialogues of that connection number that are open and that OpenedByPeer marks.
    if (templates.privateDialogue)
        for (framework::Document* document : templates.privateDialogue->Documents())
            if (auto* dialogue = qobject_cast<CVuroPVDoc*>(document); dialogue && !dialogue->IsClosed()
                && dialogue->GetWindowNumber() == connectionId && dialogue->OpenedByPeer())
                ++count;
    return count;
}

CVuroAmisDoc* CChatFrame::FindFriendsOf(int connectionId) const
{
    // The friends window is keyed by the room's identity, not by the connection, so two
    // connections of one identity share one friends window.
    const CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return nullptr;
    return qobject_cast<CVuroAmisDoc*>(FindDocument(templates.friends, kFriendsWindow, room->GetWindowKey(), true));
}

CVuroClient3Doc* CChatFrame::CreateWindow(framework::DocTemplate* docTemplate, int number, const std::string& key)
{
    // The new window opens in front, and Watched ties it to the chat logs before it is returned.
    return Watched(CVuroClient3Doc::OpenWindow(docTemplate, number, key, true));
}

CVuroClient3Doc* CChatFrame::CreateWindowBehind(framework::DocTemplate* docTemplate, int number,
                                                const std::string& key)
{
    return Watched(CVuroClient3Doc::OpenWindow(docTemplate, number, key, false));
}

void CChatFrame::ActivateWindow(framework::Document* document)
{
    // Uses the frame of the first view. A document with no view or no frame is left as it is.
    if (!document || document->Views().empty())
        return;
    framework::MdiChildFrame* frame = document->Views().front()->ParentFrame();
    if (!frame)
        return;
    // A maximized frame stays maximized; any other, minimized included, is shown at normal size.
    if (!frame->isMaximized())
        frame->showNormal();
    frame->raise();
    MdiClient()->setActiveSubWindow(frame);
}

// --- Connecting -------------------------------------------------------------------

void CChatFrame::StartConnection(int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    // Does nothing without a connection table or without a room window of that number, so the room
    // window must exist before the connection starts.
    if (!sessions || !FindRoom(connectionId))
        return;
    sessions->Connect(m_loginParams, connectionId);
    // The login may already have reported to the window: look it up again.
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->OnIdentity(m_loginParams);
    // The companion windows use the login of the parameters that this connection started with.
    OpenCompanionWindows(connectionId, m_loginParams.login);
    // JoinRoom reads this right after ConnectNewRoom to learn which connection was started.
    m_lastStartedConnection = connectionId;
}

void CChatFrame::OpenCompanionWindows(int connectionId, const std::string& identity)
{
    if (!FindDocument(templates.friends, kFriendsWindow, identity, true))
        CreateWindow(templates.friends, kFriendsWindow, identity);
    if (!FindDocument(templates.connectedUsers, kConnectedUsersWindow, {}, false))
        CreateWindow(templates.connectedUsers, kConnectedUsersWindow, {});
    if (!FindDocument(templates.roomDirectory, kRoomDirectoryWindow, {}, false))
        CreateWindow(templates.roomDirectory, kRoomDirectoryWindow, {});
    ActivateWindow(FindRoom(connectionId));
}

void CChatFrame::RestartConnection(int connectionId)
{
    // The room is given the current login before the old key is checked. The old identity's
    // friends window therefore closes unless another room still carries that key.
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return;
    const std::string oldKey = room->GetWindowKey();
    room->SetWindowKey(m_loginParams.login);
    CloseFriendsIfOrphan(oldKey);
    StartConnection(connectionId);
}

void CChatFrame::CloseFriendsIfOrphan(const std::string& key)
{
    // Any open room window with that key keeps the friends window alive.
    for (CVuroSalonDoc* room : RoomWindows())
        if (room->GetWindowKey() == key)
            return;
    if (CVuroClient3Doc* friends = FindDocument(templates.friends, kFriendsWindow, key, true))
        friends->OnFinalRelease();
}

void CChatFrame::RoomWindowClosed(int connectionId, const std::string& key)
{
    // The counter drops first. The connection's incoming-dialogue record, its waiting requests and
    // its reconnection are forgotten. The users and directory windows close only when the last
    // room window goes.
    --m_roomWindowCount;
    m_incomingDialogues.Forget(connectionId);
    m_dialogueRequests.Forget(connectionId);
    m_reconnect->Stop(connectionId);
    CloseFriendsIfOrphan(key);
    if (m_roomWindowCount > 0)
        return;
    if (CVuroClient3Doc* users = FindDocument(templates.connectedUsers, kConnectedUsersWindow, {}, false))
        users->OnFinalRelease();
    if (CVuroClient3Doc* directory = FindDocument(templates.roomDirectory, kRoomDirectoryWindow, {}, false))
        directory->OnFinalRelease();
}

void CChatFrame::DisconnectAll()
{
    for (CVuroSalonDoc* room : RoomWindows())
        if (FindRoom(room->GetWindowNumber()) == room)
            room->Disconnect();
}

void CChatFrame::JoinRoom(const RoomInfo& room, int target)
{
    // Example: target -1 and no free logged-in room window. ConnectNewRoom runs, and
    // m_lastStartedConnection becomes the target; if that is still -1, nothing joins.
    if (target == -1) {
        target = FindRoomWindow(StateConnected, true, {});
        if (target == -1) {
            ConnectNewRoom();
            target = m_lastStartedConnection;
            if (target == -1)
                return;
        }
    }
    if (CVuroSalonDoc* window = FindRoom(target))
        window->GoToRoom(room);
}

bool CChatFrame::LoadDefaultProfile()
{
    ConnectionSettings settings;
    // With no profile, the flag is cleared and the login parameters keep their earlier values.
    ConfigFile().ReadSettings(ConfigFile::kDefaultFileName, settings);
    if (settings.profiles.empty()) {
        m_settingsLoaded = false;
        return false;
    }
    m_settingsLoaded = true;
    TakeSettings(settings, settings.profiles.front());
    return true;
}

void CChatFrame::TakeSettings(const ConnectionSettings& settings, const UserProfile& profile)
{
    // Only the first alias of the profile is read. Flags and status are reset to 0 on each call.
    const AliasEntry& alias = profile.aliases[0];
    m_loginParams.login = profile.login;
    m_loginParams.password = profile.password;
    m_loginParams.own.pseudo = alias.pseudo;
    m_loginParams.own.age = alias.age;
    m_loginParams.own.sex = alias.sex;
    m_loginParams.own.town = alias.town;
    m_loginParams.own.flags = 0;
    m_loginParams.own.status = 0;
    m_loginParams.htmlServer = settings.htmlServer;
    m_loginParams.chatServer = settings.chatServer;
    m_loginParams.proxy.port = settings.proxyPort;
    m_loginParams.proxy.host = settings.proxyHost;
    m_loginParams.proxy.useProxy = settings.useProxy;
    m_loginParams.friendsMessage = alias.friendsMessage;
    // The alias's boolean becomes 1 or 0.
    m_loginParams.invisible = alias.invisible ? 1 : 0;
}

// --- Operations for the windows ---------------------------------------------------

void CChatFrame::ClosePrivateDialogues(int connectionId)
{
    if (!templates.privateDialogue)
        return;
    // Walks a copy of the list, so closing documents does not change the sequence being walked.
    const std::vector<framework::Document*> documents = templates.privateDialogue->Documents();
    for (framework::Document* document : documents) {
        auto* dialogue = qobject_cast<CVuroClient3Doc*>(document);
        if (dialogue && !dialogue->IsClosed() && dialogue->GetWindowNumber() == connectionId)
            dialogue->OnFinalRelease();
    }
}

void CChatFrame::OpenPrivateDialogue(const ChatUser& user, int connectionId)
{
    // An existing dialogue is only brought forward: there is no new window, no server call and no
    // replay.
    if (CVuroPVDoc* existing = FindDialogue(connectionId, user.key)) {
        ActivateWindow(existing);
        return;
    }
    // The dialogue opens active. Then the room learns the partner, the dialogue gets both user
    // records, and the server is told.
    CreateWindow(templates.privateDialogue, connectionId, user.key);
    // Each step may close windows: look them up again each time.
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return;
    room->AddPrivatePartner(user);
    CVuroPVDoc* dialogue = FindDialogue(connectionId, user.key);
    if (!dialogue)
        return;
    dialogue->OnUserInfo(user);
    dialogue->SetOwnUser(room->GetOwnUser());
    if (CChatSessionManager* sessions = GetSessionManager())
        sessions->OpenPrivate(user, connectionId);
    // A stranger of the bar whom the user writes to first: the lines that
    // waited come before any new one.
    if (const std::optional<CDialogueRequests::Request> waiting = m_dialogueRequests.Take(connectionId, user.key)) {
        // The waiting lines come first; then the bar moves on to the next oldest request of that
        // connection.
        ReplayRequest(*waiting, connectionId);
        ShowDialogueRequests(connectionId);
    }
}

void CChatFrame::OpenPrivateDialogueFor(const ChatUser& user, const std::string& identity)
{
    // Uses the first logged-in room window of that identity; if there is none, nothing opens.
    const int connectionId = FindRoomWindow(StateConnected, false, identity);
    if (connectionId != -1)
        OpenPrivateDialogue(user, connectionId);
}

void CChatFrame::ReopenPrivateDialogue(const ChatUser& user, int connectionId)
{
    // A missing dialogue is opened in full. An existing one gets fresh user records and the server
    // is told again, with no replay of waiting lines.
    CVuroPVDoc* dialogue = FindDialogue(connectionId, user.key);
    if (!dialogue) {
        OpenPrivateDialogue(user, connectionId);
        return;
    }
    CVuroSalonDoc* room = FindRoom(connectionId);
    if (!room)
        return;
    dialogue->OnUserInfo(user);
    dialogue->SetOwnUser(room->GetOwnUser());
    if (CChatSessionManager* sessions = GetSessionManager())
        sessions->OpenPrivate(user, connectionId);
}

void CChatFrame::PrivateDialogueClosed(const std::string& partnerKey, int connectionId)
{
    // By partner and connection both: with dialogues open to one partner on
    // two connections, closing one must not take the other's partner out of
    // its room nor tell the other connection's server that it ended.
    CVuroPVDoc* dialogue = FindDialogue(connectionId, partnerKey);
    if (!dialogue)
        return;
    CVuroSalonDoc* room = FindRoom(dialogue->GetWindowNumber());
    if (!room)
        return;
    room->RemovePrivatePartner(partnerKey);
    if (CChatSessionManager* sessions = GetSessionManager())
        sessions->ClosePrivate(partnerKey, connectionId);
}

void CChatFrame::ToggleIgnoreOn(const ChatUser& user, int connectionId)
{
    if (CVuroSalonDoc* room = FindRoom(connectionId))
        room->ToggleIgnore(user);
}

void CChatFrame::SetFlagsForIdentity(int flags, const std::string& identity)
{
    // The choice is noted for the identity before the flags go to every room window carrying that
    // key.
    NoteOwnFlagsChoice(flags, identity);
    SendFlagsForIdentity(flags, identity);
}

void CChatFrame::SendFlagsForIdentity(int flags, const std::string& identity)
{
    for (CVuroSalonDoc* room : RoomWindows())
        if (room->GetWindowKey() == identity)
            SetOwnFlags(flags, room->GetWindowNumber());
}

void CChatFrame::BroadcastFriendsMessage(const std::string& text, const std::string& identity)
{
    CChatSessionManager* sessions = GetSessionManager();
    // Only the first logged-in connection of the identity carries the message; if there is none,
    // nothing is sent.
    const int connectionId = FindRoomWindow(StateConnected, false, identity);
    if (sessions && connectionId != -1)
        sessions->SetFriendsMessage(text, connectionId);
}

void CChatFrame::Search(int kind, const std::string& text, int ageValue, int sexValue)
{
    CChatSessionManager* sessions = GetSessionManager();
    const int connectionId = FindRoomWindow(StateConnected, false, {});
    // Any kind other than 0 becomes true. The search runs on the first logged-in connection of any
    // identity.
    if (sessions && connectionId != -1)
        sessions->SearchUsers(kind != 0, text, ageValue, sexValue, connectionId);
}

void CChatFrame::OpenWebPage(int kind, const std::string& text, int number, const std::string& key)
{
    CWebPageOpener* web = GetWebActions();
    // FindDocument with matchBoth false searches by key when one is given, else by number. Both
    // the web actions and the room are needed.
    const auto* room = qobject_cast<CVuroSalonDoc*>(FindDocument(templates.room, number, key, false));
    if (web && room)
        web->OpenWebPage(room->Params(), kind, text);
}

void CChatFrame::RequestRoomList(int kind)
{
    CChatSessionManager* sessions = GetSessionManager();
    const int connectionId = FindRoomWindow(StateConnected, false, {});
    if (sessions && connectionId != -1)
        sessions->SendRoomListRequest(kind, connectionId);
}

void CChatFrame::GetOpenRooms(std::vector<OpenRoomEntry>& out) const
{
    // Appends to out without clearing it; each title is converted to CP1252.
    for (CVuroSalonDoc* room : RoomWindows())
        out.push_back({framework::ToCp1252(room->GetTitle()), room->GetWindowNumber()});
}

// --- Connection forwarders -------------------------------------------------------------

bool CChatFrame::SendJoinRoom(const RoomInfo& room, int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    // Each forwarder gives false when there is no connection table; otherwise it gives the table's
    // own result.
    return sessions && sessions->SendJoinRoom(room, connectionId);
}

bool CChatFrame::RequestRoomMembers(int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->RequestRoomMembers(connectionId);
}

bool CChatFrame::SendRoomMessage(int mode, int colour, const std::string& text, int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->SendRoomMessage(mode, colour, text, connectionId);
}

bool CChatFrame::ReportBehaviour(int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->ReportBehaviour(connectionId);
}

bool CChatFrame::SetOwnFlags(int flags, int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->SetOwnFlags(flags, connectionId);
}

bool CChatFrame::IgnoreUser(const ChatUser& user, int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->IgnoreUser(user, connectionId);
}

bool CChatFrame::UnignoreUser(const ChatUser& user, int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->UnignoreUser(user, connectionId);
}

bool CChatFrame::SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text,
                                    int connectionId)
{
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->SendPrivateMessage(key, mode, colour, text, connectionId);
}

bool CChatFrame::Disconnect(int connectionId)
{
    // Reconnection stops for that connection even when there is no table to disconnect through.
    m_reconnect->Stop(connectionId);
    CChatSessionManager* sessions = GetSessionManager();
    return sessions && sessions->Disconnect(connectionId);
}

// --- Commands ------------------------------------------------------------------------------

bool CChatFrame::OnUpdateCommand(int id, framework::CmdUI& ui)
{
    // Connect, disconnect and the logs folder are always enabled. Settings and debug depend on
    // ToolCommandAvailable. Any other id goes to the do-not-disturb commands first, then to the
    // base.
    switch (id) {
    case res::ID_CONNECT_NEW_ROOM:
    case res::ID_DISCONNECT:
    case res::ID_OPEN_LOGS_FOLDER:
        ui.Enable(true);
        return true;
    case res::ID_CONNECTION_SETTINGS:
    case res::ID_SHOW_DEBUG:
        ui.Enable(ToolCommandAvailable(id));
        return true;
    default:
        return OnUpdateDoNotDisturbCommand(id, ui) || CMainFrame::OnUpdateCommand(id, ui);
    }
}

bool CChatFrame::OnCommand(int id)
{
    switch (id) {
    case res::ID_APP_EXIT:
        // The tray is marked as quitting before the base handles exit; closeEvent asks the tray
        // whether to hide.
        m_tray->SetQuitting();
        return CMainFrame::OnCommand(id);
    case res::ID_CONNECT_NEW_ROOM:
        ConnectNewRoom();
        return true;
    case res::ID_DISCONNECT:
        DisconnectAll();
        return true;
    case res::ID_CONNECTION_SETTINGS:
        EditConnectionSettings();
        return true;
    case res::ID_SHOW_DEBUG:
        ShowDebugWindow();
        return true;
    case res::ID_OPEN_LOGS_FOLDER:
        OpenLogsFolder();
        return true;
    default:
        return OnDoNotDisturbCommand(id) || CMainFrame::OnCommand(id);
    }
}

void CChatFrame::closeEvent(QCloseEvent* event)
{
    // While the tray keeps the program, a close is ignored and the window only hides.
    if (m_tray->HidesOnClose()) {
        event->ignore();
        hide();
        return;
    }
    CMainFrame::closeEvent(event);
}

void CChatFrame::OnIdleUpdate()
{
    // The base update runs first, then the notifications refresh.
    CMainFrame::OnIdleUpdate();
    m_notifications->Refresh();
}
