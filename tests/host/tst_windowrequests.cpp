// What each window asks of the main window, seen from the windows' side: a
// fake main window records every request that the user's actions in a room,
// a dialogue, the lists and the debug window make, with the window's number
// and key that the main window acts on. Nothing of the application is linked.
#include "chat/ChatLine.h"
#include "controls/MemberListBox.h"
#include "controls/PeopleListBox.h"
#include "framework/Cp1252.h"
#include "framework/ScriptedPrompts.h"
#include "res/Resource.h"
#include "support/FakeMainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// Window number given to every room and dialogue opened here; the fake main window ends most
// requests with the asking window's number, so the expected strings end in "1025".
constexpr int kRoom = 1025;

// Text as the windows hold it, Windows-1252.
std::string Cp(const char* utf8)
{
    // The conversion goes through QString, so accented literals written in UTF-8 reach the windows
    // as single Windows-1252 bytes.
    return framework::ToCp1252(QString::fromUtf8(utf8));
}

// The address repeats the pseudo, and age and town are the same for every member; sex defaults to
// 1, while the women in these tests pass 0.
ChatUser User(const std::string& key, const char* pseudo, int sex = 1)
{
    ChatUser user;
    user.key = key;
    user.pseudo = Cp(pseudo);
    user.address = user.pseudo;
    user.sex = sex;
    user.age = 30;
    user.town = "Lyon";
    return user;
}

RoomInfo Room(const std::string& name, int number)
{
    RoomInfo room;
    room.name = name;
    room.number = number;
    return room;
}

// A click on a check box's indicator.
void ClickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Notice a room or dialogue adds to its own lines when the fake main window refuses a message;
// both refusal tests count it.
QString NotConnected()
{
    return QStringLiteral("Vous n'êtes pas connecté(e) au chat.");
}

} // namespace

// Each test acts on one window as a user would, then compares the requests the fake main window
// recorded, in order, with the expected strings.
class TestWindowRequests : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeMainWindowApp> m_app;

    // The fake main window holds the switches the tests set (connected, closing, openRooms) and
    // the requests recorded so far; TakeRequests also empties that record, which is why the second
    // check in roomLogin sees only the new requests.
    FakeMainWindow& Main() const { return *m_app->Frame(); }

    // Casts the document's first view to the wanted type; a wrong type gives null, and the test
    // fails where the pointer is used.
    template <class View>
    static View* ViewOf(const framework::Document* document)
    {
        return qobject_cast<View*>(document->Views().front());
    }

    // Looks a control up by its resource id in the document's first view; an absent control or one
    // of another type gives null.
    template <class Widget>
    static Widget* ControlOf(const framework::Document* document, int id)
    {
        return qobject_cast<Widget*>(document->Views().front()->Control(id));
    }

    // A room window logged in as Pierrot (identity "demo"), with no request yet.
    CVuroSalonDoc* LoggedInRoom()
    {
        // Opens the room window with the key "demo"; requests made for the identity, such as
        // SetFlagsForIdentity, end with this key instead of the window number.
        auto* room = m_app->Open<CVuroSalonDoc>(m_app->room, kRoom, "demo");
        SessionParams params;
        params.login = "demo";
        params.own = User("u1", "Pierrot");
        params.friendsMessage = "En ligne";
        // The identity is set before the connected state, because roomLogin shows that pending
        // work is sent when the connection comes up.
        room->OnIdentity(params);
        room->OnStateChanged(StateConnected);
        // Drops whatever the login produced, so each test compares only the requests caused by its
        // own actions.
        Main().TakeRequests();
        return room;
    }

    // A line with an empty sender pseudo is a notice from the window itself; its text is converted
    // back from Windows-1252 so it can be compared with QString literals.
    static QStringList Notices(const ChatLineList& lines)
    {
        QStringList notices;
        for (const ChatLine& line : lines)
            if (line.senderPseudo.empty())
                notices << framework::FromCp1252(line.text);
        return notices;
    }

private slots:
    // Test mode points QStandardPaths at test locations, so settings the windows write stay out of
    // the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // A new fake application for each test keeps recorded requests and open windows from
        // carrying over between tests.
        m_app = std::make_unique<FakeMainWindowApp>();
        QVERIFY(m_app->InitInstance());
    }

    void cleanup()
    {
        m_app.reset();
        // Resetting the app posts deferred deletes; delivering them here frees those objects
        // before the next init builds another application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void roomMessage_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("sent") << true;
        QTest::newRow("refused") << false;
    }

    void roomMessage()
    {
        QFETCH(bool, connected);
        CVuroSalonDoc* room = LoggedInRoom();
        // Set after LoggedInRoom, so in both rows the login itself runs while connected.
        Main().connected = connected;
        auto* input = ControlOf<QLineEdit>(room, res::IDC_ROOM_INPUT);
        const auto send = ControlOf<QPushButton>(room, res::IDC_ROOM_SEND);
        // Both sends are recorded in each row, so the refusal comes only from the fake main
        // window's answer and not from the room holding the request back.
        for (int i = 0; i < 2; ++i) {
            input->setText(QStringLiteral("salut à tous"));
            QTest::mouseClick(send, Qt::LeftButton);
        }
        // Mode and colour are read back from the combo boxes, so the expected string does not
        // depend on which entries they start at.
        const int mode = ControlOf<QComboBox>(room, res::IDC_ROOM_MODE)->currentIndex();
        const int colour = ControlOf<QComboBox>(room, res::IDC_ROOM_COLOUR)->currentIndex();
        const QString request = QStringLiteral("SendRoomMessage %1 %2 salut à tous 1025").arg(mode).arg(colour);
        QCOMPARE(Main().TakeRequests(), (QStringList{request, request}));
        // Refused, the message stays typed and the room says so once.
        QCOMPARE(input->text(), connected ? QString() : QStringLiteral("salut à tous"));
        const QStringList notices = Notices(room->Lines());
        QCOMPARE(notices.count(NotConnected()), connected ? 0 : 1);
    }

    void roomLogin()
    {
        // A room chosen before, and a dialogue open: the login brings both back.
        auto* room = m_app->Open<CVuroSalonDoc>(m_app->room, kRoom, "demo");
        SessionParams params;
        params.own = User("u1", "Pierrot");
        params.friendsMessage = Cp("Occupé");
        room->OnIdentity(params);
        // The room is chosen before any connection, so it cannot be joined yet; the window asks
        // for the connection to restart instead.
        room->GoToRoom(Room("Jazz", 2));
        QCOMPARE(Main().TakeRequests(), QStringList{"RestartConnection 1025"});
        // Added before connecting, so this dialogue also waits for the connection.
        room->AddPrivatePartner(User("k1", "Zoé", 0));
        room->OnStateChanged(StateConnected);
        // On connecting, the pending work goes out in this order: the dialogue reopens, the chosen
        // room is joined, then the friends message given with the identity is sent.
        QCOMPARE(Main().TakeRequests(), (QStringList{"ReopenPrivateDialogue k1 1025", "SendJoinRoom Jazz 1025",
                                                     "OnFriendsMessage Occupé 1025"}));
        // Once connected, choosing a room joins it at once, and entering it asks for its member
        // list.
        room->GoToRoom(Room("Rock", 1));
        room->OnRoomEntered(Room("Rock", 1));
        QCOMPARE(Main().TakeRequests(), (QStringList{"SendJoinRoom Rock 1025", "RequestRoomMembers 1025"}));
        // A member leaving whom the list does not know: the list is asked for again.
        room->OnMemberLeft(User("k9", "Personne"));
        QCOMPARE(Main().TakeRequests(), QStringList{"RequestRoomMembers 1025"});
        // The activity mark of the room's tab is redrawn as it is set.
        const int redraws = Main().tabRedraws;
        room->SetModifiedFlag(true);
        QCOMPARE(Main().tabRedraws, redraws + 1);
    }

    void roomMemberButtons()
    {
        CVuroSalonDoc* room = LoggedInRoom();
        // The list also holds the user's own entry u1; the buttons act on the member selected by
        // key, k2.
        room->OnRoomMembers({User("u1", "Pierrot"), User("k2", "Anne", 0)});
        CMemberListBox* members = ViewOf<CVuroSalonView>(room)->Members();
        members->SetCurSel(members->FindKey("k2"));
        QTest::mouseClick(ControlOf<QPushButton>(room, res::IDC_ROOM_DIALOGUE), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(room, res::IDC_ROOM_IGNORE), Qt::LeftButton);
        // Once k2 is in the ignore list, the same ignore button asks to unignore, and report needs
        // no key.
        room->OnIgnoreList({User("k2", "")});
        members->SetCurSel(members->FindKey("k2"));
        QTest::mouseClick(ControlOf<QPushButton>(room, res::IDC_ROOM_IGNORE), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(room, res::IDC_ROOM_REPORT), Qt::LeftButton);
        // The box gives a request for the identity "demo" rather than for the window number.
        ClickBox(ControlOf<QCheckBox>(room, res::IDC_ROOM_NO_PRIVATE));
        QCOMPARE(Main().TakeRequests(), (QStringList{"OpenPrivateDialogue k2 1025", "IgnoreUser k2 1025",
                                                     "UnignoreUser k2 1025", "ReportBehaviour 1025",
                                                     "SetFlagsForIdentity 2 demo"}));
    }

    void roomClosing_data()
    {
        QTest::addColumn<bool>("mainClosing");
        QTest::addColumn<bool>("answer");
        // When the main window is closing, no question is asked and the room closes whatever the
        // scripted answer is.
        QTest::addColumn<int>("questions");
        QTest::newRow("user says yes") << false << true << 1;
        QTest::newRow("user says no") << false << false << 1;
        QTest::newRow("main window closing") << true << false << 0;
    }

    void roomClosing()
    {
        QFETCH(bool, mainClosing);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        ScopedScriptedPrompts prompts;
        prompts->yesNoAnswers.push_back(answer);
        CVuroSalonDoc* room = LoggedInRoom();
        // An open private partner means closing must also close the dialogues.
        room->AddPrivatePartner(User("k1", "Zoé", 0));
        Main().closing = mainClosing;
        room->OnCloseDocument();
        QCOMPARE(int(prompts->shown.size()), questions);
        // On closing, the room closes its dialogues, disconnects and reports its closing, in that
        // order; a "no" leaves the room open and sends nothing.
        const bool closes = mainClosing || answer;
        QCOMPARE(m_app->room->Documents().empty(), closes);
        QCOMPARE(Main().TakeRequests(), closes ? (QStringList{"ClosePrivateDialogues 1025", "Disconnect 1025",
                                                              "RoomWindowClosed 1025 demo"})
                                               : QStringList());
    }

    void dialogue()
    {
        // A dialogue window is keyed by its partner's key, k1, under room window 1025.
        auto* dialogue = m_app->Open<CVuroPVDoc>(m_app->privateDialogue, kRoom, "k1");
        dialogue->OnUserInfo(User("k1", "Zoé", 0));
        auto* input = ControlOf<QLineEdit>(dialogue, res::IDC_PV_INPUT);
        input->setText(QStringLiteral("coucou"));
        QTest::mouseClick(ControlOf<QPushButton>(dialogue, res::IDC_PV_SEND), Qt::LeftButton);
        const int mode = ControlOf<QComboBox>(dialogue, res::IDC_PV_MODE)->currentIndex();
        const int colour = ControlOf<QComboBox>(dialogue, res::IDC_PV_COLOUR)->currentIndex();
        // The ignore button asks for a toggle rather than a fixed ignore; each of the three page
        // buttons asks for a page with the partner's pseudo, and "-" fills the last field.
        QTest::mouseClick(ControlOf<QPushButton>(dialogue, res::IDC_PV_IGNORE), Qt::LeftButton);
        for (int id : {res::IDC_PV_ADD_FRIEND, res::IDC_PV_MAIL, res::IDC_PV_PROFILE})
            QTest::mouseClick(ControlOf<QPushButton>(dialogue, id), Qt::LeftButton);
        // Closing reports the dialogue by partner key and room window.
        dialogue->OnCloseDocument();
        QCOMPARE(Main().TakeRequests(),
                 (QStringList{QStringLiteral("SendPrivateMessage k1 %1 %2 coucou 1025").arg(mode).arg(colour),
                              "ToggleIgnoreOn k1 1025", "OpenWebPage 1 Zoé 1025 -", "OpenWebPage 3 Zoé 1025 -",
                              "OpenWebPage 4 Zoé 1025 -", "PrivateDialogueClosed k1 1025"}));
    }

    void dialogueRefused()
    {
        // Set before the window opens, so every send from this dialogue is refused.
        Main().connected = false;
        auto* dialogue = m_app->Open<CVuroPVDoc>(m_app->privateDialogue, kRoom, "k1");
        dialogue->OnUserInfo(User("k1", "Zoé", 0));
        auto* input = ControlOf<QLineEdit>(dialogue, res::IDC_PV_INPUT);
        for (int i = 0; i < 2; ++i) {
            input->setText(QStringLiteral("coucou"));
            QTest::mouseClick(ControlOf<QPushButton>(dialogue, res::IDC_PV_SEND), Qt::LeftButton);
        }
        // Both refused sends are still recorded; the text stays typed and the dialogue adds its
        // notice only once.
        QCOMPARE(Main().TakeRequests().size(), 2);
        QCOMPARE(input->text(), QStringLiteral("coucou"));
        QCOMPARE(Notices(dialogue->Lines()), QStringList{NotConnected()});
    }

    void friends()
    {
        ScopedScriptedPrompts prompts;
        // The friends window has no window number (-1) and is keyed by the identity, which ends
        // each of its requests.
        auto* friends = m_app->Open<CVuroAmisDoc>(m_app->friends, -1, "demo");
        friends->OnFriendsOnline({User("k3", "Léa", 0)});
        auto* state = ControlOf<QLineEdit>(friends, res::IDC_AMIS_STATE_EDIT);
        // The expected request has a space where the tab was typed.
        state->setText(QStringLiteral("Parti\tmanger"));
        QTest::mouseClick(ControlOf<QPushButton>(friends, res::IDC_AMIS_BROADCAST), Qt::LeftButton);
        // The busy box gives a flag request for the identity, with a value different from the
        // room's box.
        ClickBox(ControlOf<QCheckBox>(friends, res::IDC_AMIS_BUSY));
        CPeopleListBox* list = ViewOf<CVuroAmisView>(friends)->List();
        list->SetCurSel(list->FindKey("k3"));
        QTest::mouseClick(ControlOf<QPushButton>(friends, res::IDC_AMIS_DIALOGUE), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(friends, res::IDC_AMIS_MAIL), Qt::LeftButton);
        // The mailbox button needs no selected person, so its page request has "-" where a pseudo
        // would be.
        QTest::mouseClick(ControlOf<QPushButton>(friends, res::IDC_AMIS_MAILBOX), Qt::LeftButton);
        QCOMPARE(Main().TakeRequests(),
                 (QStringList{"BroadcastFriendsMessage Parti manger demo", "SetFlagsForIdentity 64 demo",
                              "OpenPrivateDialogueFor k3 demo", "OpenWebPage 3 Léa -1 demo",
                              "OpenWebPage 2 - -1 demo"}));
        QVERIFY(prompts->shown.empty());
    }

    void connectedUsers()
    {
        // Connected-users window with number 200 and no key; its requests end with -1 or "-".
        auto* users = m_app->Open<CVuroConnectesDoc>(m_app->connectedUsers, 200);
        ChatUser inRoom = User("k4", "Max");
        // Only Max is in a room; its name is given in Windows-1252, as the windows hold it.
        inRoom.room = Room(Cp("Amitié"), 3);
        ChatUser nowhere = User("k5", "Noé");
        users->OnSearchResult({inRoom, nowhere});
        // Joining through a found user asks for that user's room by name and number.
        users->JoinUserRoom("k4");
        users->JoinUserRoom("k5"); // in no room: nothing to join
        users->OpenPrivateDialogue("k5");
        // The search arguments pass through unchanged.
        users->Search(1, "Lyon", 3, 0);
        QCOMPARE(Main().TakeRequests(), (QStringList{"JoinRoom Amitié 3 -1", "OpenPrivateDialogueFor k5 -",
                                                     "Search 1 Lyon 3 0"}));
    }

    void roomDirectory()
    {
        ScopedScriptedPrompts prompts;
        // The open room windows the directory's target menu offers, as titles with window numbers.
        Main().openRooms = {{"#Jazz 2", 1025}, {"Aucun Salon", 1026}};
        auto* directory = m_app->Open<CVuroSalonsDoc>(m_app->roomDirectory, 300);
        // Permanent asks for the list of kind 4 and public for kind 0, before any list has
        // arrived.
        QTest::mouseClick(ControlOf<QPushButton>(directory, res::IDC_SALONS_PERMANENT), Qt::LeftButton);
        QTest::mouseClick(ControlOf<QPushButton>(directory, res::IDC_SALONS_PUBLIC), Qt::LeftButton);
        directory->OnRoomList({Room("Rock", 1)});
        CSalonsListBox* list = ViewOf<CVuroSalonsView>(directory)->List();
        list->SetCurSel(0);
        // The target menu lists the open room windows; the second is chosen.
        prompts->menuAnswers.push_back(res::ID_CONNECT_NEW_ROOM + 1026);
        QTest::mouseClick(ControlOf<QPushButton>(directory, res::IDC_SALONS_JOIN), Qt::LeftButton);
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QStringList entries;
        for (const framework::PopupItem& item : prompts->shown.front().menu)
            entries << item.text;
        // The menu starts with the new-connection entry and a separator with empty text, then one
        // entry per open room window in the given order.
        QCOMPARE(entries, (QStringList{"Connexion/Nouveau Salon", "", "#Jazz 2", "Aucun Salon"}));
        QCOMPARE(Main().TakeRequests(), (QStringList{"RequestRoomList 4", "RequestRoomList 0", "JoinRoom Rock 1 1026"}));
    }

    void debugWindow()
    {
        auto* debug = m_app->Open<CVuroDebugDoc>(m_app->debug, 100);
        auto* input = ControlOf<QLineEdit>(debug, CVuroDebugView::IDC_INPUT);
        input->setText(QStringLiteral("92 Amitié"));
        QTest::mouseClick(ControlOf<QPushButton>(debug, CVuroDebugView::IDC_SEND), Qt::LeftButton);
        // The typed line goes out unchanged, with a newline added.
        QCOMPARE(Main().TakeRequests(), QStringList{"SendRawToFirst 92 Amitié\n"});
    }
};

QTEST_MAIN(TestWindowRequests)
#include "tst_windowrequests.moc"
