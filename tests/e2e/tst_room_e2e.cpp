// A user's road through the client against razovevo-sim over loopback:
// connecting with the profile of Config.ini, the room directory, a room with
// other people in it (scripted peers of the test), what goes on the wire,
// notices the server sends, losing the connection and getting back in.
#include "SimHarness.h"
#include "support/DemoProfile.h"
#include "support/ListTexts.h"
#include "support/LoginSteps.h"
#include "support/SentLines.h"

#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "config/ConfigFile.h"
#include "controls/MemberListBox.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "lists/VuroSalonsDoc.h"
#include "lists/VuroSalonsView.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

constexpr int kWait = 10000;

QString Show(const std::string& text)
{
    return framework::FromCp1252(text);
}

} // namespace

class TestRoomEndToEnd : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    std::vector<std::unique_ptr<ChatUserProbe>> m_peers;

    CVuroSalonDoc* Room() const
    {
        const auto& docs = m_frame->templates.room->Documents();
        return docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
    }
    CVuroSalonView* RoomView() const { return qobject_cast<CVuroSalonView*>(Room()->Views().front()); }
    CVuroSalonsDoc* Directory() const
    {
        return qobject_cast<CVuroSalonsDoc*>(m_frame->FindDocument(m_frame->templates.roomDirectory, 300, {}, false));
    }
    CVuroSalonsView* DirectoryView() const { return qobject_cast<CVuroSalonsView*>(Directory()->Views().front()); }

    QStringList Lines() const
    {
        QStringList lines;
        for (const ChatLine& line : Room()->Lines())
            lines << Show(line.text);
        return lines;
    }

    QString LastLine() const
    {
        const QStringList lines = Lines();
        return lines.isEmpty() ? QString() : lines.last();
    }

    QStringList MemberTexts() const { return ListTexts(*RoomView()->Members()); }

    QString Counts() const { return qobject_cast<QLabel*>(RoomView()->Control(res::IDC_ROOM_COUNTS))->text(); }

    // What the room window's chat connection has sent the server (TAB written \t).
    SentLines Wire() const
    {
        return SentLines(m_sim.controlPort, m_frame->GetSessionManager(), Room()->GetWindowNumber());
    }
    // The lines the server has so far, to wait for one.
    QList<QByteArray> Sent() const { return Wire().Now(); }
    // Every line the client has written, once the server has them all.
    QList<QByteArray> SentSettled() const
    {
        QList<QByteArray> lines{"<not settled>"};
        Wire().Settle(&lines);
        return lines;
    }
    bool ClearSent() const { return Wire().Clear(); }

    void Control(const QByteArray& command) { control(m_sim.controlPort, command); }

    // A logged-in peer owned by the test, or nullptr.
    ChatUserProbe* Peer(const QByteArray& login, const QByteArray& pseudo, int sex)
    {
        Alias alias;
        alias.pseudo = pseudo;
        alias.sex = sex;
        alias.age = 28;
        alias.town = "Nice";
        m_peers.push_back(chatLogin(m_sim, login, "secret", alias));
        return m_peers.back().get();
    }

    // Logged in once the server has answered the greeting by naming the user.
    bool Connect()
    {
        return m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM)
            && QTest::qWaitFor(
                [&] { return Room() && Room()->State() == StateConnected && !Room()->Params().own.key.empty(); },
                kWait);
    }

    bool ConnectAndJoinFrance()
    {
        if (!Connect())
            return false;
        RoomInfo france;
        france.name = "France";
        france.number = 1;
        france.kind = 4;
        Directory()->JoinRoom(france, -1);
        return QTest::qWaitFor([&] { return Room()->Room().name == "France" && !Room()->Members().empty(); }, kWait);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // No pings: the service would have the client answer them whenever its clock says.
        QVERIFY2(m_sim.start({"--no-bots", "--seed", "5", "--ping-interval", "0"}), m_sim.startLine.constData());
        QDir::setCurrent(m_dir.path());
    }

    void init()
    {
        // The profile of the run command, pointing at this test's service.
        QVERIFY(ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, DemoSettings(m_sim.httpPort, m_sim.chatPort)));

        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // The minute's count goes out when a test says so (OnTick), not when the clock does.
        m_frame->killTimer(m_frame->TimerId());
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_peers.clear();
        // The service drops the closed connections before the next test logs in.
        QVERIFY(QTest::qWaitFor([&] { return control(m_sim.controlPort, "USERS").value(0) == "OK 0"; }, kWait));
    }

    void cleanupTestCase() { QCOMPARE(m_sim.stop(), 0); }

    void withoutAProfileNothingHappens()
    {
        QFile::remove(QString::fromLatin1(ConfigFile::kDefaultFileName));
        QVERIFY(m_frame->CommandState(res::ID_CONNECT_NEW_ROOM).enabled);
        // The connection settings dialog opens; left without a profile, nothing happens.
        ScopedScriptedPrompts prompts;
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown.front().text, QStringLiteral("Connection au Chat"));
        QVERIFY(m_frame->MdiClient()->subWindowList().isEmpty());
        QVERIFY(!m_frame->SettingsLoaded());
    }

    void ctrlAConnectsThroughEveryStep()
    {
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QTest::keyClick(m_frame, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(Room());
        QCOMPARE(Room()->GetWindowNumber(), 1025);
        QCOMPARE(Room()->GetWindowKey(), std::string("demo"));
        QCOMPARE(m_frame->RoomWindowCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateConnected), kWait);
        QCOMPARE(Lines(), kLoginSteps);
        QCOMPARE(Room()->GetTitle(), QStringLiteral("Aucun Salon"));
        // The server names the user right after the greeting: key and pseudonym.
        QTRY_VERIFY_WITH_TIMEOUT(!Room()->Params().own.key.empty(), kWait);
        QCOMPARE(Room()->Params().own.pseudo, std::string("Pierrot"));
        // The room directory opened with the first connection.
        QVERIFY(Directory());
        QCOMPARE(Directory()->GetTitle(), QStringLiteral("Salons"));
    }

    void directoryListsAndADoubleClickJoins()
    {
        QVERIFY(Connect());
        QVERIFY(ClearSent());
        CVuroSalonsView* view = DirectoryView();
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_SALONS_PERMANENT)), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->Status()->text(), QStringLiteral("6 salons permanents"), kWait);
        QCOMPARE(view->List()->GetCount(), 6);
        CSalonsListBox* list = view->List();
        const int france = list->FindKey("France1");
        QVERIFY(france >= 0);
        QCOMPARE(Show(list->GetText(france)),
                 QStringLiteral("France (0) Le salon principal de Razovevo : bienvenue à tous !"));
        QCOMPARE(SentSettled(), QList<QByteArray>{"94"});

        QVERIFY(ClearSent());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(france).center());
        QTRY_COMPARE_WITH_TIMEOUT(Room()->GetTitle(), QStringLiteral("#France 1"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(MemberTexts(), QStringList{"Pierrot"}, kWait);
        QCOMPARE(Counts(), QStringLiteral("F:0      H:1      A:0      T:1"));
        // The join, then the member list the entered room asks for.
        QCOMPARE(SentSettled(), (QList<QByteArray>{"40\\tFrance#1\\t0", "85"}));
        QCOMPARE(m_frame->GetActiveDocument(), Room());
    }

    void aRoomWithPeople()
    {
        QVERIFY(ConnectAndJoinFrance());
        ChatUserProbe* alice = Peer("alice", "Alice", 0);
        ChatUserProbe* bob = Peer("bob", "bob", 1);
        ChatUserProbe* zed = Peer("zed", "Zed", -1);
        QVERIFY(alice && bob && zed);
        for (ChatUserProbe* peer : {alice, bob, zed})
            peer->chat.sendLine("40\tFrance#1\t0");
        // Women, men, then those who did not say; byte order within.
        QTRY_COMPARE_WITH_TIMEOUT(MemberTexts(), (QStringList{"Alice", "Pierrot", "bob", "Zed"}), kWait);
        QCOMPARE(Counts(), QStringLiteral("F:1      H:2      A:1      T:4"));
        QTest::mouseClick(qobject_cast<QRadioButton*>(RoomView()->Control(res::IDC_ROOM_SORT_PSEUDO)), Qt::LeftButton);
        QCOMPARE(MemberTexts(), (QStringList{"Alice", "Pierrot", "Zed", "bob"}));
        CMemberListBox* list = RoomView()->Members();
        QCOMPARE(list->GetEntry(list->FindKey(alice->key.toStdString()))->runs[0].colour, CChatPalette::ChatColor(3));
        QCOMPARE(list->GetEntry(list->FindKey(zed->key.toStdString()))->runs[0].colour, CChatPalette::ChatColor(10));

        // A rainbow wave from Alice, character by character.
        alice->chat.sendLine("70\t0311Coucou");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(), QStringLiteral("Coucou"), kWait);
        const ChatLine& wave = Room()->Lines().back();
        QCOMPARE(wave.colour, 11);
        QCOMPARE(wave.mode, 3);
        QCOMPARE(wave.highlight, 0);
        const int text = wave.start + 7; // after "Alice> "
        QStringList formats;
        for (int i = 0; i < 6; ++i) {
            const ChatCharFormat f = RoomView()->Text()->FormatAt(text + i);
            formats << QStringLiteral("%1/%2").arg(f.colour.name()).arg(f.twips);
        }
        QCOMPARE(formats, (QStringList{"#000000/160", "#0000ff/190", "#ff0000/220", "#ff8cdc/160", "#ff8000/190",
                                       "#808080/220"}));

        // Addressed to the user: bold, and the window is marked (while another window is the active one).
        m_frame->ActivateWindow(Directory());
        Room()->SetModifiedFlag(false);
        bob->chat.sendLine("70\t0102Pierrot> salut toi");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(), QStringLiteral("Pierrot> salut toi"), kWait);
        QCOMPARE(Room()->Lines().back().highlight, 1);
        QVERIFY(Room()->IsModified());
        zed->chat.sendLine("70\t0100pierrot> pas pour toi");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(), QStringLiteral("pierrot> pas pour toi"), kWait);
        QCOMPARE(Room()->Lines().back().highlight, 0);

        // Someone leaves.
        zed->chat.close();
        QTRY_COMPARE_WITH_TIMEOUT(MemberTexts(), (QStringList{"Alice", "Pierrot", "bob"}), kWait);
        QCOMPARE(Counts(), QStringLiteral("F:1      H:2      A:0      T:3"));
    }

    void talkingIgnoringReportingRefusing()
    {
        QVERIFY(ConnectAndJoinFrance());
        ChatUserProbe* alice = Peer("alice", "Alice", 0);
        QVERIFY(alice);
        alice->chat.sendLine("40\tFrance#1\t0");
        QTRY_COMPARE_WITH_TIMEOUT(MemberTexts(), (QStringList{"Alice", "Pierrot"}), kWait);
        QVERIFY(ClearSent());
        CVuroSalonView* view = RoomView();

        // Arc-en-ciel and Vague: colour 11 and mode 3, the exact line, and its echo.
        qobject_cast<QComboBox*>(view->Control(res::IDC_ROOM_COLOUR))->setCurrentIndex(11);
        qobject_cast<QComboBox*>(view->Control(res::IDC_ROOM_MODE))->setCurrentIndex(3);
        view->Input()->setText(QStringLiteral("Salut à tous"));
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_ROOM_SEND)), Qt::LeftButton);
        QCOMPARE(view->Input()->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(), QStringLiteral("Salut à tous"), kWait);
        QCOMPARE(Sent(), QList<QByteArray>{"70\\t0311Salut \xc3\xa0 tous"});
        const ChatLine& echo = Room()->Lines().back();
        QCOMPARE(echo.colour, 11);
        QCOMPARE(echo.mode, 3);
        QCOMPARE(echo.highlight, 1); // the user's own line
        // An empty input line sends nothing.
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_ROOM_SEND)), Qt::LeftButton);
        QCOMPARE(SentSettled(), QList<QByteArray>{"70\\t0311Salut \xc3\xa0 tous"});

        // Ignore Alice: the server's list greys her; her messages no longer show.
        CMemberListBox* list = view->Members();
        const std::string key = alice->key.toStdString();
        list->SetCurSel(list->FindKey(key));
        QVERIFY(ClearSent());
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_ROOM_IGNORE)), Qt::LeftButton);
        ChatUser aliceUser;
        aliceUser.key = key;
        QTRY_VERIFY_WITH_TIMEOUT(Room()->IsIgnored(aliceUser), kWait);
        QCOMPARE(Sent(), QList<QByteArray>{"18\\t0\\t" + alice->key});
        QCOMPARE(list->GetEntry(list->FindKey(key))->runs[0].colour, CChatPalette::ChatColor(5));
        const qsizetype lines = Lines().size();
        alice->chat.sendLine("70\t0100tu m'entends ?");
        // Her next line changes her flags: once that shows, the message before it has come and gone.
        alice->chat.sendLine("26\t64");
        QTRY_VERIFY_WITH_TIMEOUT(!Room()->Members().empty() && Room()->Members().back().flags == 64, kWait);
        QCOMPARE(Lines().size(), lines);
        // And stop ignoring her.
        list->SetCurSel(list->FindKey(key));
        QVERIFY(ClearSent());
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_ROOM_IGNORE)), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Room()->IgnoreList().empty(), kWait);
        QCOMPARE(Sent(), QList<QByteArray>{"18\\t1\\t" + alice->key});
        QCOMPARE(list->GetEntry(list->FindKey(key))->runs[0].colour, CChatPalette::ChatColor(4)); // flags 64 now

        // "Pas de nouveau PV": the flags with bit 2, confirmed by the server.
        QVERIFY(ClearSent());
        auto* refuse = qobject_cast<QCheckBox*>(view->Control(res::IDC_ROOM_NO_PRIVATE));
        QTest::mouseClick(refuse, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Room()->Params().own.flags, 2, kWait);
        QVERIFY(refuse->isChecked());
        QCOMPARE(Sent(), QList<QByteArray>{"26\\t2"});
        QTest::mouseClick(refuse, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Room()->Params().own.flags, 0, kWait);
        QVERIFY(!refuse->isChecked());

        // A behaviour report.
        QVERIFY(ClearSent());
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_ROOM_REPORT)), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Sent(), QList<QByteArray>{"550"}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(LastLine().startsWith(QStringLiteral("Information : Merci")), kWait);
    }

    void noticesFromTheServer()
    {
        QVERIFY(ConnectAndJoinFrance());
        m_frame->ActivateWindow(Directory());
        Room()->SetModifiedFlag(false);
        Control("SEND Pierrot 76\\t5\\tb9\\tGaston\\tb3\\tModo_L\\xc3\\xa9a");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(), QStringLiteral("Gaston a été éjécté(e) par Modo_Léa"), kWait);
        QVERIFY(!Room()->IsModified());
        Control("SEND Pierrot 77\\t0102Le serveur red\\xc3\\xa9marre \\xc3\\xa0 minuit");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(), QStringLiteral("Information : Le serveur redémarre à minuit"), kWait);
        QVERIFY(Room()->IsModified());
        Control("SEND Pierrot 4242\\tquoi donc");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(),
                                  QStringLiteral("Une commande inconnue à VuroClient3 est survenue : veuillez nous "
                                                 "contacter en précisant la ligne suivante : \n4242\tquoi donc"),
                                  kWait);
        QCOMPARE(Room()->Lines().back().highlight, 1);

        // Someone not in the list leaves: the window asks for the list again, once.
        QVERIFY(ClearSent());
        Control("SEND Pierrot 85\\t1\\tu999");
        QTRY_COMPARE_WITH_TIMEOUT(Sent(), QList<QByteArray>{"85"}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(MemberTexts(), QStringList{"Pierrot"}, kWait);
        QCOMPARE(SentSettled(), QList<QByteArray>{"85"});
    }

    void lostConnectionAndBackInTheSameRoom()
    {
        QVERIFY(ConnectAndJoinFrance());
        CVuroSalonDoc* room = Room();
        Control("CLOSE Pierrot");
        QTRY_COMPARE_WITH_TIMEOUT(room->State(), int(StateIdle), kWait);
        QVERIFY(Lines().contains(QStringLiteral(
            "Type d'erreur inconnue. Veuillez nous contacter en spécifiant les actions effectuées.")));
        // The automatic reconnection counts down after the window told the drop.
        QTRY_VERIFY_WITH_TIMEOUT(LastLine().startsWith(QStringLiteral("Reconnexion dans ")), kWait);
        QCOMPARE(Lines().at(Lines().size() - 2), QStringLiteral("La connexion avec le serveur a été interrompue."));
        QVERIFY(room->Members().empty());
        QCOMPARE(MemberTexts(), QStringList());
        QCOMPARE(room->GetTitle(), QStringLiteral("#France 1")); // the room is kept

        // "Co&nnexion/Nouveau Salon" reconnects this window, which goes back by itself.
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QCOMPARE(m_frame->templates.room->Documents().size(), std::size_t(1));
        QCOMPARE(Room(), room);
        QTRY_COMPARE_WITH_TIMEOUT(room->State(), int(StateConnected), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Sent().contains("40\\tFrance#1\\t0"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(MemberTexts(), QStringList{"Pierrot"}, kWait);
        QCOMPARE(room->GetTitle(), QStringLiteral("#France 1"));
        QCOMPARE(room->GetWindowNumber(), 1025);
    }

    void disconnectKeepsTheWindows()
    {
        QVERIFY(ConnectAndJoinFrance());
        QVERIFY(m_frame->RouteCommand(res::ID_DISCONNECT));
        QCOMPARE(Room()->State(), int(StateIdle));
        QCOMPARE(LastLine(), QStringLiteral("La connexion avec le serveur a été interrompue."));
        QCOMPARE(m_frame->templates.room->Documents().size(), std::size_t(1));
        QVERIFY(Directory());
        QTRY_COMPARE_WITH_TIMEOUT(control(m_sim.controlPort, "USERS").value(0), QByteArray("OK 0"), kWait);
    }

    void joiningWithNoFreeWindowOpensAConnection()
    {
        QVERIFY(ConnectAndJoinFrance());
        CVuroSalonDoc* first = Room();
        RoomInfo paris;
        paris.name = "Paris";
        paris.number = 3;
        paris.kind = 4;
        Directory()->JoinRoom(paris, -1); // the only window has its room already
        const auto& rooms = m_frame->templates.room->Documents();
        QCOMPARE(rooms.size(), std::size_t(2));
        auto* second = qobject_cast<CVuroSalonDoc*>(rooms.back());
        QCOMPARE(second->GetWindowNumber(), 1026);
        QCOMPARE(m_frame->RoomWindowCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(second->GetTitle(), QStringLiteral("#Paris 3"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(second->State(), int(StateConnected), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!second->Members().empty(), kWait);
        QCOMPARE(first->GetTitle(), QStringLiteral("#France 1"));
        // On the new connection, which is the newest of the pseudonym.
        QVERIFY(Sent().contains("40\\tParis#3\\t0"));
    }

    void requestsOfTheOtherWindows()
    {
        // Without a logged-in connection, nothing can be sent.
        m_frame->Search(0, "Al", -2, -2);
        m_frame->BroadcastFriendsMessage("Absent", "demo");
        QVERIFY(Connect());
        QVERIFY(ClearSent());
        m_frame->Search(1, "Par", 5, 1);
        m_frame->BroadcastFriendsMessage("Autre identité", "quelquun");
        m_frame->BroadcastFriendsMessage("De retour", "demo");
        QCOMPARE(SentSettled(), (QList<QByteArray>{"58\\tPar\\t5\\t1", "84\\tDe retour"}));
    }

    void clearingStraightAfterTheLogin()
    {
        // The worst moment to clear: just after the event that logs in, when the
        // greeting may still wait in the client's socket to be written out.
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QDeadlineTimer deadline(kWait);
        QTimer wake; // waiting for events always ends
        wake.start(100);
        while (!(Room() && Room()->State() == StateConnected) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCOMPARE(Room()->State(), int(StateConnected));
        QVERIFY(ClearSent());
        m_frame->Search(1, "Par", 5, 1);
        QCOMPARE(SentSettled(), QList<QByteArray>{"58\\tPar\\t5\\t1"});
    }

    void connectedUsersCountEveryMinute()
    {
        QCOMPARE(m_frame->PaneText(res::ID_INDICATOR_CONNECTED), QString());
        m_frame->OnTick(); // no logged-in connection: nothing to ask
        QVERIFY(Connect());
        ChatUserProbe* alice = Peer("alice", "Alice", 0);
        QVERIFY(alice);
        QVERIFY(ClearSent());
        m_frame->OnTick();
        QTRY_COMPARE_WITH_TIMEOUT(m_frame->ConnectedCount(), 2u, kWait);
        QCOMPARE(SentSettled(), QList<QByteArray>{"199"});
        QCOMPARE(m_frame->PaneText(res::ID_INDICATOR_CONNECTED), QStringLiteral("Nombre de connectés : 2        "));
    }

    void closingTheLastRoomClosesTheDirectory()
    {
        ScopedScriptedPrompts prompts;
        QVERIFY(Connect());
        QVERIFY(Directory());
        Room()->Views().front()->ParentFrame()->close();
        QVERIFY(m_frame->templates.room->Documents().empty());
        QVERIFY(!Directory());
        QCOMPARE(m_frame->RoomWindowCount(), 0);
        QVERIFY(prompts->shown.empty());
        // The server sees the connection go.
        QTRY_COMPARE_WITH_TIMEOUT(control(m_sim.controlPort, "USERS").value(0), QByteArray("OK 0"), kWait);
    }
};

QTEST_MAIN(TestRoomEndToEnd)
#include "tst_room_e2e.moc"
