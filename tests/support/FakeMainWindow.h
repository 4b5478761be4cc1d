/*
 * Stands in for the application's main window so that child windows can be driven by tests.
 * FakeMainWindowApp makes the fake its main window and registers one document template per window
 * kind, each given the fake under only the interfaces that template takes. Every interface call
 * ends in Record, which turns its arguments into Word values and appends one space-joined line to
 * requests. The calls that return bool go through Forward, which records first and then answers
 * with connected. What the fake reports back (closing, openRooms) and what it counts (tabRedraws)
 * are plain public fields that a test sets or reads directly.
 */
#pragma once

// A main window for testing windows without the application: the framework's
// MDI main frame with every interface the windows declare. It records each
// request as one line ("SendRoomMessage 1 3 salut 1025") and answers the
// connection forwarders as a test sets it; no connection is ever made.
#include "chat/ChildFrame.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "framework/Application.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiMainFrame.h"
#include "host/ChatRouting.h"
#include "host/RawTraffic.h"
#include "host/WebPages.h"
#include "host/WindowDirectory.h"
#include "host/WindowHost.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroAmisView.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroConnectesView.h"
#include "lists/VuroSalonsDoc.h"
#include "lists/VuroSalonsView.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "tools/VuroDebugDoc.h"
#include "tools/VuroDebugView.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class FakeMainWindow : public framework::MdiMainFrame,
                       public IWindowHost,
                       public IChatRouting,
                       public IWindowDirectory,
                       public IWebPages,
                       public IRawTraffic {
public:
    // Each entry starts with the interface method's name, followed by its arguments in parameter
    // order, so RoomWindowClosed for connection 1025 with an empty key records "RoomWindowClosed
    // 1025 -".
    QStringList requests;     // every request, in order
    // Every IChatRouting method that returns bool answers with this after recording; set it to
    // false to make a window see its send fail.
    bool connected = true;    // what the forwarders answer
    bool closing = false;     // what IsClosing answers
    // Only RedrawTabs changes it, adding one per call.
    int tabRedraws = 0;
    // GetOpenRooms hands these entries out, appending them to the caller's vector.
    std::vector<OpenRoomEntry> openRooms;

    // The requests so far, and none from now on.
    QStringList TakeRequests()
    {
        // The copy is taken before clearing, so the caller keeps the requests while the member
        // starts empty, and the next call sees only later requests.
        QStringList taken = requests;
        requests.clear();
        return taken;
    }

    // IWindowHost
    void RedrawTabs() override { ++tabRedraws; }
    bool IsClosing() const override { return closing; }

    // IChatRouting
    bool SendJoinRoom(const RoomInfo& room, int connectionId) override
    {
        // Only the room's name is recorded here, not its number, unlike JoinRoom.
        return Forward({"SendJoinRoom", room.name, connectionId});
    }
    bool RequestRoomMembers(int connectionId) override { return Forward({"RequestRoomMembers", connectionId}); }
    bool SendRoomMessage(int mode, int colour, const std::string& text, int connectionId) override
    {
        return Forward({"SendRoomMessage", mode, colour, text, connectionId});
    }
    bool ReportBehaviour(int connectionId) override { return Forward({"ReportBehaviour", connectionId}); }
    bool IgnoreUser(const ChatUser& user, int connectionId) override
    {
        // A user appears in the record by key alone.
        return Forward({"IgnoreUser", user.key, connectionId});
    }
    bool UnignoreUser(const ChatUser& user, int connectionId) override
    {
        return Forward({"UnignoreUser", user.key, connectionId});
    }
    bool SendPrivateMessage(const std::string& key, int mode, int colour, const std::string& text,
                            int connectionId) override
    {
        // The partner's key comes before mode and colour, following the parameter order.
        return Forward({"SendPrivateMessage", key, mode, colour, text, connectionId});
    }
    bool Disconnect(int connectionId) override { return Forward({"Disconnect", connectionId}); }
    // Returns nothing, so it goes through Record rather than Forward and never reads connected.
    void RestartConnection(int connectionId) override { Record({"RestartConnection", connectionId}); }
    void OpenPrivateDialogue(const ChatUser& user, int connectionId) override
    {
        Record({"OpenPrivateDialogue", user.key, connectionId});
    }
    void ReopenPrivateDialogue(const ChatUser& user, int connectionId) override
    {
        Record({"ReopenPrivateDialogue", user.key, connectionId});
    }
    void ClosePrivateDialogues(int connectionId) override { Record({"ClosePrivateDialogues", connectionId}); }
    void PrivateDialogueClosed(const std::string& partnerKey, int connectionId) override
    {
        Record({"PrivateDialogueClosed", partnerKey, connectionId});
    }
    // The connection id comes before the key here, unlike the other methods, because the
    // parameters are in that order.
    void RoomWindowClosed(int connectionId, const std::string& key) override
    {
        Record({"RoomWindowClosed", connectionId, key});
    }
    void ToggleIgnoreOn(const ChatUser& user, int connectionId) override
    {
        Record({"ToggleIgnoreOn", user.key, connectionId});
    }
    void OnFriendsMessage(const std::string& text, int connectionId) override
    {
        Record({"OnFriendsMessage", text, connectionId});
    }

    // IWindowDirectory
    void JoinRoom(const RoomInfo& room, int target) override { Record({"JoinRoom", room.name, room.number, target}); }
    void OpenPrivateDialogueFor(const ChatUser& user, const std::string& identity) override
    {
        Record({"OpenPrivateDialogueFor", user.key, identity});
    }
    void SetFlagsForIdentity(int flags, const std::string& identity) override
    {
        Record({"SetFlagsForIdentity", flags, identity});
    }
    void BroadcastFriendsMessage(const std::string& text, const std::string& identity) override
    {
        Record({"BroadcastFriendsMessage", text, identity});
    }
    void RequestRoomList(int kind) override { Record({"RequestRoomList", kind}); }
    void Search(int kind, const std::string& text, int ageValue, int sexValue) override
    {
        Record({"Search", kind, text, ageValue, sexValue});
    }
    // Appends rather than assigns, so entries already in out stay first and openRooms follows
    // them.
    void GetOpenRooms(std::vector<OpenRoomEntry>& out) const override
    {
        out.insert(out.end(), openRooms.begin(), openRooms.end());
    }

    // IWebPages
    void OpenWebPage(int kind, const std::string& text, int number, const std::string& key) override
    {
        Record({"OpenWebPage", kind, text, number, key});
    }

    // IRawTraffic
    void SendRawToFirst(const std::string& text) override { Record({"SendRawToFirst", text}); }

private:
    // One word of a request: a number, or Windows-1252 text shown as written
    // ("-" when empty, so that every request has its count of words).
    struct Word {
        // Each value becomes text when the Word is constructed, so Record only has to join
        // strings.
        QString text;
        // The constructors are not explicit, so each element of a braced list such as {"Search",
        // kind, text, ageValue, sexValue} converts to a Word on its own.
        Word(int value) : text(QString::number(value)) {}
        Word(const char* name) : text(QString::fromLatin1(name)) {}
        // A non-empty text that contains spaces is kept as written, so in the joined line it spans
        // more than one space-separated word.
        Word(const std::string& bytes) : text(bytes.empty() ? QStringLiteral("-") : framework::FromCp1252(bytes)) {}
    };

    // Appends exactly one line per call, whatever the number of words.
    void Record(std::initializer_list<Word> words)
    {
        QStringList line;
        for (const Word& word : words)
            line << word.text;
        requests << line.join(QLatin1Char(' '));
    }

    // Records before answering, so a request is logged even when connected is false.
    bool Forward(std::initializer_list<Word> words)
    {
        Record(words);
        return connected;
    }
};

// An application whose main window is the fake, with the windows' own
// templates: each document gets the fake as the interfaces it uses.
class FakeMainWindowApp : public framework::Application {
public:
    // Each template pointer is null until InitInstance runs. Tests pass one to Open to choose the
    // window kind, and the application owns the template.
    framework::DocTemplate* room = nullptr;
    framework::DocTemplate* privateDialogue = nullptr;
    framework::DocTemplate* friends = nullptr;
    framework::DocTemplate* connectedUsers = nullptr;
    framework::DocTemplate* roomDirectory = nullptr;
    framework::DocTemplate* debug = nullptr;

    bool InitInstance() override
    {
        auto frame = std::make_unique<FakeMainWindow>();
        // The raw pointer is taken before the move, because frame is empty afterwards. From then
        // on, the application owns the window.
        m_frame = frame.get();
        SetMainWindow(std::move(frame));
        m_frame->show();
        // Each local is the same fake seen through one interface. Each template receives only the
        // subset its document uses: the room gets host, routing and directory, while the debug
        // window gets host and traffic.
        IWindowHost* host = m_frame;
        IChatRouting* routing = m_frame;
        IWindowDirectory* directory = m_frame;
        IWebPages* webPages = m_frame;
        IRawTraffic* traffic = m_frame;
        using framework::MakeDocTemplate;
        room = Add(MakeDocTemplate<CVuroSalonDoc, CVuroSalonChildFrame, CVuroSalonView>(
            res::IDR_VUROSALONVIEW, res::LoadString(res::IDR_VUROSALONVIEW), nullptr, host, routing, directory));
        privateDialogue = Add(MakeDocTemplate<CVuroPVDoc, CVuroPVChildFrame, CVuroPVView>(
            res::IDR_VUROPVVIEW, res::LoadString(res::IDR_VUROPVVIEW), nullptr, host, routing, webPages));
        friends = Add(MakeDocTemplate<CVuroAmisDoc, CVuroAmisChildFrame, CVuroAmisView>(
            res::IDR_VUROAMISVIEW, res::LoadString(res::IDR_VUROAMISVIEW), nullptr, host, directory, webPages));
        connectedUsers = Add(MakeDocTemplate<CVuroConnectesDoc, CVuroConnectesChildFrame, CVuroConnectesView>(
            res::IDR_VUROCONNECTESVIEW, res::LoadString(res::IDR_VUROCONNECTESVIEW), nullptr, host, directory));
        roomDirectory = Add(MakeDocTemplate<CVuroSalonsDoc, CVuroSalonsChildFrame, CVuroSalonsView>(
            res::IDR_VUROSALONSVIEW, res::LoadString(res::IDR_VUROSALONSVIEW), nullptr, host, directory));
        debug = Add(MakeDocTemplate<CVuroDebugDoc, CVuroDebugChildFrame, CVuroDebugView>(
            res::IDR_VURODEBUGVIEW, res::LoadString(res::IDR_VURODEBUGVIEW), nullptr, host, traffic));
        // Always true, because no step above reports a failure.
        return true;
    }

    // Null until InitInstance has run.
    FakeMainWindow* Frame() const { return m_frame; }

    // A new window of the template, numbered and keyed, as the main window opens one.
    template <class Doc>
    Doc* Open(framework::DocTemplate* docTemplate, int number, const std::string& key = {})
    {
        // The result is null if OpenWindow gives no document, or if the one it gives is not a Doc,
        // because qobject_cast fails on both.
        return qobject_cast<Doc*>(CVuroClient3Doc::OpenWindow(docTemplate, number, key, true));
    }

private:
    // Keeps a raw pointer before ownership passes to AddDocTemplate, so InitInstance can store the
    // template the application now owns.
    framework::DocTemplate* Add(std::unique_ptr<framework::DocTemplate> docTemplate)
    {
        framework::DocTemplate* added = docTemplate.get();
        AddDocTemplate(std::move(docTemplate));
        return added;
    }

    // Non-owning. The application owns the frame after SetMainWindow.
    FakeMainWindow* m_frame = nullptr;
};
