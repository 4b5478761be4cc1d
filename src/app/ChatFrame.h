#pragma once

#include "app/DialogueRequests.h"
#include "app/IncomingDialogueGate.h"
#include "app/MainFrame.h"
#include "host/ChatRouting.h"
#include "host/RawTraffic.h"
#include "host/WebPages.h"
#include "host/WindowDirectory.h"
#include "net/ChatRecords.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class CChatLogger;
class CDialogueRequestBar;
class CDoNotDisturb;
class CChatSessionManager;
class CNotificationCentre;
class CTrayIcon;
class CReconnectController;
class CWebPageOpener;
class CVuroClient3Doc;
class CVuroAmisDoc;
class CVuroPVDoc;
class CVuroSalonDoc;
struct ConnectionSettings;
struct UserProfile;

namespace framework {
class Document;
class MdiChildFrame;
}

// The main window's second layer: the switchboard between the chat
// connections and the windows. It finds windows by number and key, creates
// and closes them, starts connections with the identity of the
// configuration, carries every request of a window to its connection, and
// hands every event of a connection to the window it concerns. It never
// keeps a pointer to a window: it looks windows up each time. The windows
// reach it through the interfaces they declare (src/host).
class CChatFrame : public CMainFrame,
                   public IChatRouting,
                   public IWindowDirectory,
                   public IWebPages,
                   public IRawTraffic {
    Q_OBJECT
public:
    // Window numbers of the windows that exist once.
    static constexpr int kFriendsWindow = -1; // one per identity, keyed by it
    static constexpr int kDebugWindow = 100;
    static constexpr int kConnectedUsersWindow = 200;
    static constexpr int kRoomDirectoryWindow = 300;

    CChatFrame();
    ~CChatFrame() override;

    // The application's main window as this class, or nullptr.
    static CChatFrame* Get();

    int RoomWindowCount() const { return m_roomWindowCount; }
    int LastStartedConnection() const { return m_lastStartedConnection; }
    unsigned ConnectedCount() const override { return m_connectedCount; }
    // The count of connected users that the server reported; refreshes the pane.
    void SetConnectedCount(unsigned count);
    const SessionParams& LoginParams() const { return m_loginParams; }
    bool SettingsLoaded() const { return m_settingsLoaded; }

    // The timer that asks for the count of connected users, every 60 000 ms.
    void StartTimer() override;
    int TimerId() const { return m_timerId; }
    // Each timer message.
    virtual void OnTick() {}
    // The clock by which new private dialogues are counted and strangers'
    // requests expire (tests set their own).
    void SetClock(CIncomingDialogueGate::Now now)
    {
        m_incomingDialogues.SetClock(now);
        m_dialogueRequests.SetClock(std::move(now));
    }

    // The connection table and the web page actions; nullptr until a
    // subclass provides them.
    virtual CChatSessionManager* GetSessionManager() { return nullptr; }
    virtual CWebPageOpener* GetWebActions() { return nullptr; }

    // --- Finding, making and showing windows ----------------------------
    // The first document of the template that matches: by number and key
    // (matchBoth), by number alone when key is empty, else by key alone.
    CVuroClient3Doc* FindDocument(framework::DocTemplate* docTemplate, int number, const std::string& key,
                                  bool matchBoth) const;
    // The number of the first room window in that connection state (not yet
    // in a room when onlyFree, of that identity when given), or -1.
    int FindRoomWindow(int state, bool onlyFree, const std::string& identity) const;
    // The room window numbered connectionId, or nullptr.
    CVuroSalonDoc* FindRoom(int connectionId) const;
    // The private dialogue with that partner on that connection, or nullptr.
    CVuroPVDoc* FindDialogue(int connectionId, const std::string& partnerKey) const;
    // The friends window of the identity of that connection's room, or nullptr.
    CVuroAmisDoc* FindFriendsOf(int connectionId) const;
    // A new window of the template, numbered and keyed, with its title; it
    // becomes the active window.
    CVuroClient3Doc* CreateWindow(framework::DocTemplate* docTemplate, int number, const std::string& key);
    // The same, opened just behind the active window, which stays active
    // (the new one is active when there is no other).
    CVuroClient3Doc* CreateWindowBehind(framework::DocTemplate* docTemplate, int number, const std::string& key);
    // Brings the document's window to the front and makes it active.
    void ActivateWindow(framework::Document* document);

    // --- Connecting ---------------------------------------------------------
    void DisconnectAll() override;
    void StartConnection(int connectionId);
    // The friends window of the identity, the connected users and the room
    // directory, each unless it is open; then the room window of that
    // connection comes to the front.
    void OpenCompanionWindows(int connectionId, const std::string& identity);
    void RestartConnection(int connectionId) override;
    void CloseFriendsIfOrphan(const std::string& key);
    void RoomWindowClosed(int connectionId, const std::string& key) override;
    // Has a room window take the room: target -1 picks the first logged-in
    // room window not yet in a room, or a new connection.
    void JoinRoom(const RoomInfo& room, int target) override;
    // Takes the first profile of Config.ini as the identity of the next
    // connections; false when the file has no profile.
    bool LoadDefaultProfile();
    void TakeSettings(const ConnectionSettings& settings, const UserProfile& profile);

    // --- Operations for the windows -------------------------------------------
    void ClosePrivateDialogues(int connectionId) override;
    void OpenPrivateDialogue(const ChatUser& user, int connectionId) override;
    // A dialogue on the first logged-in connection of the identity (of any
    // identity when empty); nothing without one.
    void OpenPrivateDialogueFor(const ChatUser& user, const std::string& identity) override;
    void ReopenPrivateDialogue(const ChatUser& user, int connectionId) override;
    // The dialogue with that partner on that connection has closed.
    void PrivateDialogueClosed(const std::string& partnerKey, int connectionId) override;
    void ToggleIgnoreOn(const ChatUser& user, int connectionId) override;

    // --- Strangers' dialogue requests (ChatFrameEvents.cpp) -------------------
    // The requests waiting on each connection.
    CDialogueRequests& DialogueRequests() { return m_dialogueRequests; }
    // The user's answer (CDialogueRequestBar::Answer) to the request of that sender.
    void AnswerDialogueRequest(int connectionId, const std::string& key, int answer);
    // Drops the requests past their time (each timer message).
    void ExpireDialogueRequests();
    // The request bar of the room window of that connection, or nullptr.
    CDialogueRequestBar* RequestBarOf(int connectionId) const;
    void SetFlagsForIdentity(int flags, const std::string& identity) override;
    void BroadcastFriendsMessage(const std::string& text, const std::string& identity) override;
    void RequestRoomList(int kind) override;
    // kind 0 searches by pseudonym, 1 by town.
    void Search(int kind, const std::string& text, int ageValue, int sexValue) override;
    // The web page of that kind with the session of the room window keyed
    // identity (numbered number when the key is empty).
    void OpenWebPage(int kind, const std::string& text, int number, const std::string& key) override;
    void GetOpenRooms(std::vector<OpenRoomEntry>& out) const override;
    // The debug window's raw text, on the first connection (ChatFrameTools.cpp).
    void SendRawToFirst(const std::string& text) override;

    // --- Connection forwarders: false when the connection cannot send -----------
    bool SendJoinRoom(const RoomInfo& room, int connectionId) override;
    bool RequestRoomMembers(int connectionId) override;
    bool SendRoomMessage(int mode, int colour, const std::string& text, int connectionId) override;
    bool ReportBehaviour(int connectionId) override;
    bool SetOwnFlags(int flags, int connectionId);
    bool IgnoreUser(const ChatUser& user, int connectionId) override;
    bool UnignoreUser(const ChatUser& user, int connectionId) override;
    bool SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text,
                            int connectionId) override;
    bool Disconnect(int connectionId) override;

    // --- Events of the connections, each to the window it concerns ---------------
    // (ChatFrameEvents.cpp; the traffic for the debug window in ChatFrameTools.cpp)
    void OnDataSent(const std::string& text);
    void OnDataReceived(const std::string& text);
    void OnStateChanged(int previousState, int newState, int connectionId);
    void OnUserInfo(const ChatUser& user, int connectionId);
    void OnIgnoreList(std::vector<ChatUser> users, int connectionId);
    void OnConnectedCount(int count, int connectionId);
    void OnRoomList(std::vector<RoomInfo> rooms, int connectionId);
    void OnUserSearchResult(std::vector<ChatUser> users, int connectionId);
    void OnRoomMembers(std::vector<ChatUser> users, int connectionId);
    void OnFriendList(std::vector<ChatUser> users, int connectionId);
    void OnFriendUpdate(const ChatUser& user, int connectionId);
    void OnMemberJoined(const ChatUser& user, int connectionId);
    void OnMemberLeft(const ChatUser& user, int connectionId);
    void OnRoomEntered(const RoomInfo& room, bool isCode41, int connectionId);
    void OnPrivateMessage(const ChatUser& sender, bool isCode73, int mode, int colour, const std::string& text,
                          int connectionId);
    void OnAutoReply(const ChatUser& sender, int mode, int colour, const std::string& text,
                     const std::string& replyText, int connectionId);
    void OnRoomMessage(const ChatUser& sender, int mode, int colour, const std::string& text, int connectionId);
    void OnIdentity(const SessionParams& params, int connectionId);
    void OnIgnoredBy(const ChatUser& user, int connectionId);
    void OnKicked(const ChatUser& kicked, const ChatUser& kicker, int connectionId);
    void OnUnknownLine(const std::string& line, int connectionId);
    void OnInformation(const std::string& text, int connectionId);
    void OnConnectionError(int errorCode, int connectionId);
    void OnPeerDisconnected(const ChatUser& user, int connectionId);
    void OnPrivateRefused(const ChatUser& user, int connectionId);
    void OnFriendsMessage(const std::string& text, int connectionId) override;
    void OnOwnFlags(int flags, int connectionId);

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, framework::CmdUI& ui) override;

    // The chat logs of the windows, the automatic reconnection and the rooms
    // of the last session (ChatFrameContinuity.cpp).
    CChatLogger* ChatLogger() const { return m_chatLogger.get(); }
    CReconnectController* Reconnection() const { return m_reconnect.get(); }
    void OpenLogsFolder();
    // Remembers the open rooms for the next session.
    void BeforeClose() override;
    // The rooms of the identity's last session, when that option is on: the
    // first in the new connection's window, one new connection for each other.
    void RejoinLastRooms(int connectionId, const std::string& identity);

    // The debug window and the connection settings dialog (ChatFrameTools.cpp).
    void ShowDebugWindow() override;
    void EditConnectionSettings() override;

    // Desktop notifications with the unread count, and the tray icon that shows it.
    CNotificationCentre* Notifications() const { return m_notifications; }
    CTrayIcon* Tray() const { return m_tray; }
    // "Ne pas déranger" (ChatFrameDoNotDisturb.cpp): no notification while it
    // is on, a countdown in the status bar, the user optionally busy.
    CDoNotDisturb* DoNotDisturb() const { return m_doNotDisturb; }
    // The room's identity busy while "Ne pas déranger" is on, when the user
    // asked for that, the first time it is seen logged in meanwhile.
    void BusyWhileQuiet(const CVuroSalonDoc& room);

protected:
    // Hides instead of closing while the tray icon keeps the program.
    void closeEvent(QCloseEvent* event) override;
    void OnIdleUpdate() override;
    // Whether the debug window or the settings dialog can be opened (ChatFrameTools.cpp).
    bool ToolCommandAvailable(int id) const;

    void timerEvent(QTimerEvent* event) override;
    virtual void OnTimer(int timerId);

    int m_roomWindowCount = 0;
    int m_lastStartedConnection = -1;
    unsigned m_connectedCount = 0;
    // The identity and servers with which the next connection logs in.
    SessionParams m_loginParams;
    bool m_settingsLoaded = false;

private:
    std::vector<CVuroSalonDoc*> RoomWindows() const;
    // (ChatFrameContinuity.cpp)
    void MakeLogsAndReconnection();
    // The document, its lines now followed by the chat logs.
    CVuroClient3Doc* Watched(CVuroClient3Doc* document);
    // The open private dialogues of the connection that its peers opened.
    int DialoguesOpenedByPeers(int connectionId) const;
    // A dialogue window for a sender who wrote first, behind the active
    // window; code 82 asks for the sender's record when askInfo.
    CVuroPVDoc* OpenPeerDialogue(const ChatUser& sender, int connectionId, bool askInfo);
    // Keeps a stranger's line as a request (blocked: drops it); false when
    // the line opens a dialogue as usual.
    bool HoldForAnswer(const ChatUser& sender, int mode, int colour, const std::string& text, int connectionId);
    bool IsFriendOn(int connectionId, const ChatUser& user) const;
    // The lines that waited, into the dialogue now open with their sender.
    void ReplayRequest(const CDialogueRequests::Request& request, int connectionId);
    // The room's bar shows the oldest request, or hides.
    void ShowDialogueRequests(int connectionId);
    void ScheduleRequestExpiry();
    // (ChatFrameDoNotDisturb.cpp)
    void MakeDoNotDisturb();
    void DoNotDisturbStarted();
    void DoNotDisturbEnded();
    void ShowDoNotDisturbCountdown();
    bool OnDoNotDisturbCommand(int id);
    bool OnUpdateDoNotDisturbCommand(int id, framework::CmdUI& ui) const;
    // The flags for every room window of the identity.
    void SendFlagsForIdentity(int flags, const std::string& identity);
    // The user changes the identity's flags: a busy flag they clear is theirs.
    void NoteOwnFlagsChoice(int flags, const std::string& identity);

    CIncomingDialogueGate m_incomingDialogues;
    CDialogueRequests m_dialogueRequests;
    QTimer* m_requestExpiry; // a child: wakes when the oldest request's time is up
    CNotificationCentre* m_notifications; // children
    CTrayIcon* m_tray;
    CDoNotDisturb* m_doNotDisturb;
    QLabel* m_doNotDisturbPane = nullptr; // made the first time it shows
    // The identities that "Ne pas déranger" made busy and that the user left
    // so, and all those it has seen logged in since it started.
    std::set<std::string> m_busyWhileAway;
    std::set<std::string> m_quietIdentities;
    std::unique_ptr<CChatLogger> m_chatLogger;
    std::unique_ptr<CReconnectController> m_reconnect;

    int m_timerId = 0;
};
