// Private dialogues, the friends window and the search of connected users,
// against razovevo-sim over loopback: the user's windows on one side, the
// test's scripted peers and the service's control port on the other.
#include "SimHarness.h"
#include "support/DemoProfile.h"
#include "support/ListTexts.h"
#include "support/ChatTextShown.h"
#include "support/SentLines.h"

#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/PrivateRichEdit.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "config/ConfigFile.h"
#include "controls/MemberListBox.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroAmisView.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroConnectesView.h"
#include "lists/VuroSalonsDoc.h"
#include "net/WebPageOpener.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// Timeout in milliseconds for every qWaitFor and QTRY_* in this file, so each wait on the
// simulator gives up after ten seconds.
constexpr int kWait = 10000;

// Documents hold their text as CP1252 bytes in std::string, so tests pass it through
// framework::FromCp1252 before comparing with QStringLiteral text that contains accented letters.
QString Show(const std::string& text)
{
    return framework::FromCp1252(text);
}

// The browser as the web page actions see it: what they asked for.
class RecordingBrowser : public IWebBrowserService {
public:
    // Keeps only the URL and the cookie's name and drops the value; the tests check only that some
    // cookie was set.
    void SetCookie(const std::string& url, const std::string& name, const std::string&) override
    {
        cookies.push_back(url + " " + name);
    }
    // Each web action should end here exactly once; the web page test clears urls before every
    // click and expects a single entry afterwards.
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> cookies;
    std::vector<std::string> urls;
};

} // namespace

// Each slot runs against one razovevo-sim process started in initTestCase. init builds a fresh
// application and cleanup tears it down. Peers are scripted ChatUserProbe logins, and the lines
// the client sent are read back through the simulator's control port.
class TestPrivateEndToEnd : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    // Made the current directory in initTestCase, so the Config.ini written by init and anything
    // else the client writes to relative paths stay inside it.
    QTemporaryDir m_dir;
    // Rebuilt in init for every test and destroyed first in cleanup, so no window or connection
    // outlives its test.
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    // Owns the peers made by Peer; the raw pointers Peer returns stay valid until cleanup clears
    // this vector.
    std::vector<std::unique_ptr<ChatUserProbe>> m_peers;
    // Installed as the default web service in init and removed in cleanup, so web page actions
    // record their URLs here and never open anything.
    RecordingBrowser m_browser;

    // Room windows in the order the room template lists them; an index past the end yields
    // nullptr, which LoggedIn relies on while a second window is still being opened.
    CVuroSalonDoc* Room(std::size_t index = 0) const
    {
        const auto& docs = m_frame->templates.room->Documents();
        return docs.size() <= index ? nullptr : qobject_cast<CVuroSalonDoc*>(docs[index]);
    }
    // Takes the front view of the first room without a check, so it is only called once a room
    // window exists.
    CVuroSalonView* RoomView() const { return qobject_cast<CVuroSalonView*>(Room()->Views().front()); }
    std::vector<CVuroPVDoc*> Dialogues() const
    {
        std::vector<CVuroPVDoc*> out;
        for (framework::Document* doc : m_frame->templates.privateDialogue->Documents())
            out.push_back(qobject_cast<CVuroPVDoc*>(doc));
        return out;
    }
    // Dialogues are found by the first room's window number and the partner's key, so a dialogue
    // opened from another room would not be found here.
    CVuroPVDoc* Dialogue(const QByteArray& key) const
    {
        return m_frame->FindDialogue(Room()->GetWindowNumber(), key.toStdString());
    }
    static CVuroPVView* ViewOf(CVuroPVDoc* doc) { return qobject_cast<CVuroPVView*>(doc->Views().front()); }
    CVuroAmisDoc* Friends() const
    {
        // The friends window of the "demo" identity; the tests rely on this returning nullptr once
        // the last room window has closed.
        return qobject_cast<CVuroAmisDoc*>(m_frame->FindDocument(m_frame->templates.friends, -1, "demo", true));
    }
    CVuroAmisView* FriendsView() const { return qobject_cast<CVuroAmisView*>(Friends()->Views().front()); }
    CVuroConnectesDoc* Connected() const
    {
        // The connected-users window is looked up by the fixed number 200 and never created here,
        // so this returns nullptr after that window has gone.
        return qobject_cast<CVuroConnectesDoc*>(
            m_frame->FindDocument(m_frame->templates.connectedUsers, 200, {}, false));
    }
    CVuroConnectesView* ConnectedView() const
    {
        return qobject_cast<CVuroConnectesView*>(Connected()->Views().front());
    }

    // Each line becomes "pseudo|text"; notices have an empty sender, so they read as "|text", as
    // in the departure and refusal checks.
    static QStringList LinesOf(const CVuroPVDoc* doc)
    {
        QStringList lines;
        for (const ChatLine& line : doc->Lines())
            lines << Show(line.senderPseudo) + "|" + Show(line.text);
        return lines;
    }
    // Qualified as ::ListTexts because this member hides the free function of the same name.
    static QStringList ListTexts(const CColorListBox* list) { return ::ListTexts(*list); }

    // What a room window's chat connection has sent the server (TAB written
    // \t); the service knows it by its key, or the newest one by the pseudonym.
    SentLines Wire(std::size_t room = 0) const
    {
        // The service knows a connection by the key the server gave it. Before that key arrives it
        // is empty, and the pseudonym "Pierrot" selects the newest connection under that name.
        const std::string& key = Room(room)->Params().own.key;
        return SentLines(m_sim.controlPort, m_frame->GetSessionManager(), Room(room)->GetWindowNumber(),
                         key.empty() ? QByteArray("Pierrot") : QByteArray(key.c_str()));
    }
    // The lines the server has so far, to wait for one.
    QList<QByteArray> Sent(std::size_t room = 0) const { return Wire(room).Now(); }
    // Every line the client has written, once the server has them all.
    QList<QByteArray> SentSettled() const
    {
        // Starts as a marker line, so if Settle does not fill the list, a comparison against any
        // expected list fails and shows the marker.
        QList<QByteArray> lines{"<not settled>"};
        Wire().Settle(&lines);
        return lines;
    }
    // Returns whether the control port accepted the clear; callers wrap it in QVERIFY so that
    // later Sent checks start from an empty record.
    bool ClearSent(std::size_t room = 0) const { return Wire(room).Clear(); }
    // The control port's reply is dropped here; tests that need it, such as the "USERS" checks,
    // call control directly.
    void Control(const QByteArray& command) { control(m_sim.controlPort, command); }

    // Logs in a scripted peer with the password "secret" that initTestCase gave to the alice, bob,
    // carla and zed accounts. The alias fields set what the client later shows, such as tips like
    // "33, H, Lyon, Bob".
    ChatUserProbe* Peer(const QByteArray& login, const QByteArray& pseudo, int sex, const QByteArray& town = "Nice",
                        int age = 28)
    {
        Alias alias;
        alias.pseudo = pseudo;
        alias.sex = sex;
        alias.age = age;
        alias.town = town;
        alias.friendsMessage = "Dispo";
        m_peers.push_back(chatLogin(m_sim, login, "secret", alias));
        return m_peers.back().get();
    }

    // Logged in once the server has named the user (code 0, with the session).
    bool LoggedIn(std::size_t room = 0) const
    {
        // Connected state alone is not enough: the server names the user later, and until then the
        // key that Wire and the peers' messages need is empty.
        return Room(room) && Room(room)->State() == StateConnected && !Room(room)->Params().own.key.empty();
    }

    bool Connect()
    {
        // The && stops early, so if the command is not routed there is no ten-second wait.
        return m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM) && QTest::qWaitFor([&] { return LoggedIn(); }, kWait);
    }

    bool JoinFrance(CVuroSalonDoc* room)
    {
        // Number 1 and the name match the "France#1" that peers send with code 40 to enter the
        // same room.
        RoomInfo france;
        france.name = "France";
        france.number = 1;
        france.kind = 4;
        // Passing the room's window number joins in that window; the two-connection test passes -1
        // instead, and a second room window appears.
        m_frame->JoinRoom(france, room->GetWindowNumber());
        // The name changes before the member list arrives, so the wait also requires members,
        // which proves the list asked for on the way has come.
        return QTest::qWaitFor([&] { return room->Room().name == "France" && !room->Members().empty(); }, kWait);
    }

    // Every line a peer receives until one starts with prefix; that one.
    static QByteArray Await(ChatUserProbe* peer, const QByteArray& prefix) { return peer->chat.waitFor(prefix); }

private slots:
    void initTestCase()
    {
        // Standard paths point to test locations, so the client's own files do not touch the
        // user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // No pings: the service would have the client answer them whenever its clock says.
        QVERIFY2(m_sim.start({"--no-bots", "--seed", "7", "--ping-interval", "0", "--account", "demo:demo:alice,bob", "--account",
                              "alice:secret", "--account", "bob:secret", "--account", "carla:secret", "--account",
                              "zed:secret"}),
                 m_sim.startLine.constData());
        // Runs after the simulator has started, so only the client's files land in the temporary
        // directory.
        QDir::setCurrent(m_dir.path());
    }

    void init()
    {
        // Written before the application object exists, so the client starts with a profile whose
        // web and chat ports are the simulator's.
        QVERIFY(ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, DemoSettings(m_sim.httpPort, m_sim.chatPort)));

        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // The minute's count would go out whenever the clock says.
        m_frame->killTimer(m_frame->TimerId());
        // Set for every test because cleanup resets it to nullptr after each one.
        CWebPageOpener::SetDefaultService(&m_browser);
        m_browser.urls.clear();
        m_browser.cookies.clear();
    }

    void cleanup()
    {
        // Order matters: the application goes first so its connections close, deferred deletions
        // are flushed, the peers disconnect, and the final wait until the simulator reports "OK 0"
        // users keeps each test's logins from leaking into the next.
        m_app.reset();
        CWebPageOpener::SetDefaultService(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_peers.clear();
        QVERIFY(QTest::qWaitFor([&] { return control(m_sim.controlPort, "USERS").value(0) == "OK 0"; }, kWait));
    }

    // The simulator's exit status must be 0.
    void cleanupTestCase() { QCOMPARE(m_sim.stop(), 0); }

    void dialogueFromTheMemberList()
    {
        QVERIFY(Connect());
        QVERIFY(JoinFrance(Room()));
        ChatUserProbe* alice = Peer("alice", "Alice", 0);
        QVERIFY(alice);
        // Alice enters France#1 with code 40, so the room's member list grows to her and the user.
        alice->chat.sendLine("40\tFrance#1\t0");
        QTRY_COMPARE_WITH_TIMEOUT(ListTexts(RoomView()->Members()), (QStringList{"Alice", "Pierrot"}), kWait);
        // Cleared only once the list shows Alice, so the next checks see nothing but what the
        // double click sends.
        QVERIFY(ClearSent());

        // A double click on Alice opens the dialogue in front and tells the server.
        CMemberListBox* members = RoomView()->Members();
        // FindKey returns -1 when the key is not listed, which the next check rejects before the
        // row is used for a rectangle.
        const int row = members->FindKey(alice->key.toStdString());
        QVERIFY(row >= 0);
        // The double click lands on the centre of Alice's row, as a user's would.
        QTest::mouseDClick(members->viewport(), Qt::LeftButton, {}, members->ItemRect(row).center());
        CVuroPVDoc* dialogue = Dialogue(alice->key);
        QVERIFY(dialogue);
        QCOMPARE(dialogue->GetTitle(), QStringLiteral("Alice"));
        QCOMPARE(m_frame->GetActiveDocument(), dialogue);
        // Wire lines write TAB as a literal backslash-t, so the expected line is "19", "0" and
        // Alice's key.
        QTRY_COMPARE_WITH_TIMEOUT(Sent(), QList<QByteArray>{"19\\t0\\t" + alice->key}, kWait);
        QCOMPARE(Room()->PrivatePartners().size(), std::size_t(1));
        // Asking again brings the same window forward.
        m_frame->ActivateWindow(Room());
        // A second request for the same member must open no second window and send nothing; the
        // SentSettled check below proves the second part.
        Room()->OpenMemberDialogue(alice->key.toStdString());
        QCOMPARE(Dialogues().size(), std::size_t(1));
        QCOMPARE(m_frame->GetActiveDocument(), dialogue);

        // Exactly one "19" line in total, once the server has everything the client wrote.
        QCOMPARE(SentSettled(), QList<QByteArray>{"19\\t0\\t" + alice->key});

        // Out: code 72; back: the server's copy, bold, under the user's name.
        QVERIFY(ClearSent());
        CVuroPVView* view = ViewOf(dialogue);
        // Colour index 4 in the combo box; the expected wire text below carries the prefix "0104"
        // before the message.
        qobject_cast<QComboBox*>(view->Control(res::IDC_PV_COLOUR))->setCurrentIndex(4);
        view->Input()->setText(QStringLiteral("Bonjour à toi"));
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_PV_SEND)), Qt::LeftButton);
        // The input is emptied at once, before the server has answered.
        QCOMPARE(view->Input()->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(Sent(), QList<QByteArray>{"72\\t" + alice->key + "\\t0104Bonjour \xc3\xa0 toi"},
                                  kWait);
        // The user's own line enters the dialogue from the server's copy, so this waits until it
        // comes back.
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue), QStringList{"Pierrot|Bonjour à toi"}, kWait);
        QCOMPARE(dialogue->Lines().back().highlight, 1);
        // Alice receives the line with the user's key, a 0 field and the pseudonym "Pierrot" in
        // front of the same text.
        QCOMPARE(Await(alice, "72\t"),
                 "72\t" + QByteArray(Room()->Params().own.key.c_str()) + "\t0\tPierrot\t0104Bonjour \xc3\xa0 toi");
        // An empty input line sends nothing.
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_PV_SEND)), Qt::LeftButton);

        // In: Alice's answer, normal weight, her name in her colour.
        alice->chat.sendLine("72\t" + QByteArray(Room()->Params().own.key.c_str()) + "\t0102Salut Pierrot");
        // Alice's reply is sent to the user's own key with the prefix "0102".
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue), (QStringList{"Pierrot|Bonjour à toi", "Alice|Salut Pierrot"}),
                                  kWait);
        // The reply is expected in normal weight and category 3, unlike the user's bold line
        // above.
        QCOMPARE(dialogue->Lines().back().highlight, 0);
        QCOMPARE(dialogue->Lines().back().category, 3);
        // The view writes each line as "pseudo> text" followed by a newline.
        QCOMPARE(view->Text()->toPlainText(), QStringLiteral("Pierrot> Bonjour à toi\nAlice> Salut Pierrot\n"));
        // Still the single "72" line: the click on an empty input above sent nothing.
        QCOMPARE(SentSettled(), QList<QByteArray>{"72\\t" + alice->key + "\\t0104Bonjour \xc3\xa0 toi"});

        // "Ignorer" hands her to the room, which tells the server.
        QVERIFY(ClearSent());
        // "Ignorer" sends code 18 with a 0 field and Alice's key.
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_PV_IGNORE)), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Sent(), QList<QByteArray>{"18\\t0\\t" + alice->key}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Room()->IsIgnored(dialogue->Partner()), kWait);

        // "Terminer" closes at once, the room forgets her and the server is told.
        QVERIFY(ClearSent());
        // Text still in the input does not hold up "Terminer".
        view->Input()->setText(QStringLiteral("en cours de frappe"));
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_PV_END)), Qt::LeftButton);
        // Checked right after the click without waiting: the dialogue closes and the room drops
        // its partner synchronously, before the server is told.
        QVERIFY(Dialogues().empty());
        QVERIFY(Room()->PrivatePartners().empty());
        // Ending the dialogue sends code 19 with 1 in place of the 0 used on opening.
        QTRY_COMPARE_WITH_TIMEOUT(Sent(), QList<QByteArray>{"19\\t1\\t" + alice->key}, kWait);
    }

    void anIncomingMessageOpensBehind()
    {
        // Prompts are answered from a script for the whole test; it records every message shown
        // and takes queued yes/no answers.
        ScopedScriptedPrompts prompts;
        QVERIFY(Connect());
        ChatUserProbe* bob = Peer("bob", "Bob", 1, "Lyon", 33);
        // Sex -1 is the unknown case; Zed is used only to be ignored.
        ChatUserProbe* zed = Peer("zed", "Zed", -1);
        QVERIFY(bob && zed);
        const QByteArray own = Room()->Params().own.key.c_str();
        QVERIFY(ClearSent());
        // The friends window is put in front so the test can show that an incoming message does
        // not take the focus from it.
        CVuroClient3Doc* front = Friends();
        m_frame->ActivateWindow(front);

        bob->chat.sendLine("72\t" + own + "\t0001Tu es là ?");
        QTRY_VERIFY_WITH_TIMEOUT(Dialogue(bob->key), kWait);
        CVuroPVDoc* dialogue = Dialogue(bob->key);
        // The new dialogue opens behind: the friends window stays active.
        QCOMPARE(m_frame->GetActiveDocument(), front);
        // Marked modified so it stands out as unread while it is not in front.
        QVERIFY(dialogue->IsModified());
        QCOMPARE(dialogue->GetTitle(), QStringLiteral("Bob"));
        // On a first message the client asks for the sender's details with code 82 and his key.
        QTRY_COMPARE_WITH_TIMEOUT(Sent(), QList<QByteArray>{"82\\t" + bob->key}, kWait);
        // The user information fills the partner in and colours his earlier lines once.
        QTRY_COMPARE_WITH_TIMEOUT(dialogue->Partner().town, std::string("Lyon"), kWait);
        // The partner's details are complete only after the answer to code 82; the town waited for
        // above arrives with them.
        QVERIFY(dialogue->PartnerInfoReceived());
        QCOMPARE(dialogue->Partner().pseudo, std::string("Bob"));
        QCOMPARE(LinesOf(dialogue), QStringList{"Bob|Tu es là ?"});
        // Bob's earlier line is expected in category 1 once his details are known.
        QCOMPARE(dialogue->Lines().front().category, 1);

        // The hover tip of his line: age, sex, town, pseudonym on his colour.
        InfoTipText tip;
        // Two characters into Bob's line, well inside it, so the tip belongs to that line.
        QVERIFY(dialogue->LineInfoAt(dialogue->Lines().front().start + 2, tip));
        // Bob's alias from Peer: age 33, sex 1 shown as "H", town Lyon.
        QCOMPARE(Show(tip.text), QStringLiteral("33, H, Lyon, Bob"));
        QCOMPARE(tip.colour, CChatPalette::ChatColor(1));

        // Someone the room ignores opens nothing.
        ChatUser ignored;
        ignored.key = zed->key.toStdString();
        // Ignoring goes through the room and the server, so the next line waits until the room
        // reports Zed as ignored.
        Room()->ToggleIgnore(ignored);
        QTRY_VERIFY_WITH_TIMEOUT(Room()->IsIgnored(ignored), kWait);
        // Zed's message goes to an ignored sender and must open no dialogue; the service passes
        // messages on in order, so Bob's next line arriving shows Zed's was already handled.
        zed->chat.sendLine("72\t" + own + "\t0100coucou");
        // Bob's next line shows that Zed's has come and gone.
        bob->chat.sendLine("72\t" + own + "\t0100toujours là");
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue), (QStringList{"Bob|Tu es là ?", "Bob|toujours là"}), kWait);
        // Still one dialogue: Zed's line opened nothing.
        QCOMPARE(Dialogues().size(), std::size_t(1));

        // Closing the room closes its dialogues after the question that lists them.
        prompts->yesNoAnswers.push_back(true);
        // Closing the last room asks one yes/no question that names its open dialogues; the queued
        // "yes" lets the close go through.
        Room()->Views().front()->ParentFrame()->close();
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        // The question lists each dialogue partner, Bob here, followed by ", ".
        QVERIFY(prompts->shown.front().text.contains(QStringLiteral("Bob, ")));
        QVERIFY(Dialogues().empty());
        // The last room took the connected users and the directory with it.
        QVERIFY(!Connected());
        // Window number 300 is the room directory's; like the connected-users window, it goes with
        // the last room.
        QVERIFY(!m_frame->FindDocument(m_frame->templates.roomDirectory, 300, {}, false));
        QVERIFY(!Friends());
    }

    void answeringMachineRefusalAndDeparture()
    {
        QVERIFY(Connect());
        ChatUserProbe* carla = Peer("carla", "Carla", 0);
        QVERIFY(carla);
        ChatUser partner;
        partner.key = carla->key.toStdString();
        partner.pseudo = "Carla";
        partner.sex = 0;
        // Opened directly without any message from Carla, so the dialogue exists before the
        // answering machine line arrives.
        m_frame->OpenPrivateDialogue(partner, Room()->GetWindowNumber());
        CVuroPVDoc* dialogue = Dialogue(carla->key);
        QVERIFY(dialogue);
        CVuroPVView* view = ViewOf(dialogue);

        // The answering machine: the user's line in bold, then the reply in red at "Parler".
        Control("SEND Pierrot 79\\t" + carla->key + "\\t0\\tCarla\\t0201Tu viens ?\\tPartie en vacances");
        // The control port delivers code 79 to the user as if from the service: the user's own "Tu
        // viens ?" and Carla's answering machine text come back as two lines.
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue),
                                  (QStringList{"Pierrot|Tu viens ?", "Carla|Répondeur : Partie en vacances"}), kWait);
        const ChatLine& mine = dialogue->Lines()[0];
        const ChatLine& reply = dialogue->Lines()[1];
        // The user's line is expected in bold with mode 2 and colour 1, after the "0201" prefix in
        // the control command.
        QCOMPARE(mine.highlight, 1);
        QCOMPARE(mine.mode, 2);
        QCOMPARE(mine.colour, 1);
        // The reply is expected in normal weight with mode 1 and colour 2, prefixed "Répondeur :
        // ".
        QCOMPARE(reply.highlight, 0);
        QCOMPARE(reply.mode, 1);
        QCOMPARE(reply.colour, 2);

        // Carla refuses new dialogues: a message to her gets the notice back.
        carla->chat.sendLine("26\t2");
        // The next send only means something once Carla's "26 2" has been processed, so this waits
        // until the service echoes a line starting with "26" back to her.
        Await(carla, "26");
        view->Input()->setText(QStringLiteral("Allô ?"));
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_PV_SEND)), Qt::LeftButton);
        // QStringList::value gives an empty string while the third line is missing, so the retry
        // keeps polling instead of failing on an index.
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue).value(2), QStringLiteral("|Carla n'accepte pas les PV."), kWait);
        // Exactly three lines: the refused message itself is not shown, only the notice.
        QCOMPARE(LinesOf(dialogue).size(), 3);
        QCOMPARE(dialogue->Lines().back().highlight, 0);

        // She leaves: the window says so and is marked.
        m_frame->ActivateWindow(Room());
        // The room is put in front and the flag cleared, so the departure notice below is seen to
        // set the modified mark again.
        dialogue->SetModifiedFlag(false);
        carla->chat.close();
        // Closing Carla's connection makes the server announce her departure, which adds a notice
        // with no sender.
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue).value(3), QStringLiteral("|Carla est déconnecté(e)."), kWait);
        QCOMPARE(LinesOf(dialogue).size(), 4);
        QVERIFY(dialogue->IsModified());
    }

    void timeStampsComeAndGoExactly()
    {
        QVERIFY(Connect());
        ChatUserProbe* alice = Peer("alice", "Alice", 0);
        QVERIFY(alice);
        const QByteArray own = Room()->Params().own.key.c_str();
        alice->chat.sendLine("72\t" + own + "\t0100Première");
        QTRY_VERIFY_WITH_TIMEOUT(Dialogue(alice->key), kWait);
        CVuroPVDoc* dialogue = Dialogue(alice->key);
        CVuroPVView* view = ViewOf(dialogue);
        // Alice's lines come through the service, the notice straight from the
        // control port: each waits for the one before, so they come in this order.
        QStringList expected{"Alice|Première"};
        // Each line is awaited before the next one is sent, because lines through the service and
        // notices from the control port travel separately.
        alice->chat.sendLine("72\t" + own + "\t0103Deuxième");
        expected << "Alice|Deuxième";
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue), expected, kWait);
        // Code 74 with Alice's key makes the dialogue print her departure notice, even though she
        // is still connected.
        Control("SEND Pierrot 74\\t" + alice->key); // a notice between the lines
        expected << "|Alice est déconnecté(e).";
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue), expected, kWait);
        alice->chat.sendLine("72\t" + own + "\t0100Troisième");
        expected << "Alice|Troisième";
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue), expected, kWait);
        const QString before = view->Text()->toPlainText();
        // The characters with their formats, so that removing the stamps later can be checked
        // against more than the plain text.
        const QStringList shown = ShownCharacters(*view->Text());

        auto* times = qobject_cast<QCheckBox*>(view->Control(res::IDC_PV_TIMES));
        QTest::mouseClick(times, Qt::LeftButton);
        QVERIFY(view->ShowTimes());
        const QStringList stamped = view->Text()->toPlainText().split('\n');
        // A stamp is "(hh:mm:ss) ", eleven characters, where the first digit of each field may be
        // a space.
        const QRegularExpression stamp(QStringLiteral("^\\([ \\d]\\d:[ \\d]\\d:[ \\d]\\d\\) $"));
        // Four lines each ending in a newline; splitting on '\n' gives five parts, the last one
        // empty.
        QCOMPARE(stamped.size(), 5);
        // "Alice> " is seven characters, so the stamp fills positions 7 to 17 and the message
        // starts at 18.
        QVERIFY2(stamp.match(stamped[0].mid(7, 11)).hasMatch(), qPrintable(stamped[0]));
        QCOMPARE(stamped[0].mid(18), QStringLiteral("Première"));
        // The notice's stamp opens its line.
        QVERIFY2(stamp.match(stamped[2].left(11)).hasMatch(), qPrintable(stamped[2]));
        // The notice has no "pseudo> " part, so its stamp starts the line and the text starts at
        // 11.
        QCOMPARE(stamped[2].mid(11), QStringLiteral("Alice est déconnecté(e)."));
        QCOMPARE(stamped[3].mid(18), QStringLiteral("Troisième"));
        // Each line still starts where the document says.
        for (const ChatLine& line : dialogue->Lines()) {
            // The document's line offsets must still fall at line starts after the stamps were
            // inserted.
            QVERIFY(StartsALine(*view->Text(), line.start));
        }
        // A line that arrives meanwhile carries its stamp.
        alice->chat.sendLine("72\t" + own + "\t0100Quatrième");
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue).value(4), QStringLiteral("Alice|Quatrième"), kWait);
        // Line index 4 is Alice's fourth message, stamped at arrival because stamps are shown.
        QVERIFY(stamp.match(view->Text()->toPlainText().split('\n')[4].mid(7, 11)).hasMatch());

        QTest::mouseClick(times, Qt::LeftButton);
        QVERIFY(!view->ShowTimes());
        // Unchecking restores the earlier text exactly, and the fourth message comes back without
        // its stamp.
        QCOMPARE(view->Text()->toPlainText(), before + QStringLiteral("Alice> Quatrième\n"));
        // The formats come back too: the same text as before, up to the new line.
        QCOMPARE(ShownCharacters(*view->Text(), 0, int(before.size())), shown);
    }

    void reconnectionReopensTheDialogues()
    {
        QVERIFY(Connect());
        ChatUserProbe* alice = Peer("alice", "Alice", 0);
        QVERIFY(alice);
        ChatUser partner;
        partner.key = alice->key.toStdString();
        partner.pseudo = "Alice";
        m_frame->OpenPrivateDialogue(partner, Room()->GetWindowNumber());
        CVuroPVDoc* dialogue = Dialogue(alice->key);
        QVERIFY(dialogue);
        const std::string oldKey = Room()->Params().own.key;
        // The control port closes the user's connection, and the room falls back to idle.
        Control("CLOSE Pierrot");
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateIdle), kWait);
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateConnected), kWait);
        // After reconnecting, the room announces the open dialogue again with "19 0" and Alice's
        // key.
        QTRY_VERIFY_WITH_TIMEOUT(Sent().contains("19\\t0\\t" + alice->key), kWait);
        // The new connection has a key of its own, which the server tells after the greeting.
        QTRY_VERIFY_WITH_TIMEOUT(!Room()->Params().own.key.empty() && Room()->Params().own.key != oldKey, kWait);
        // The very same document object is kept, not a new window.
        QCOMPARE(Dialogue(alice->key), dialogue);
        QCOMPARE(Dialogues().size(), std::size_t(1));
        // The reopened dialogue still carries messages both ways.
        alice->chat.sendLine("72\t" + QByteArray(Room()->Params().own.key.c_str()) + "\t0100Re !");
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue), QStringList{"Alice|Re !"}, kWait);
    }

    void friendsOnlineBusyAndBroadcast()
    {
        ScopedScriptedPrompts prompts;
        // Alice logs in before the user, so she is already online when the friends window fills.
        ChatUserProbe* alice = Peer("alice", "Alice", 0, "Nice", 28);
        QVERIFY(alice);
        QVERIFY(Connect());
        QVERIFY(Friends());
        // "demo" is the account the user logs in with; the title shows it after "Ami(e)s - ".
        QCOMPARE(Friends()->GetTitle(), QStringLiteral("Ami(e)s - demo"));
        CVuroAmisView* view = FriendsView();
        // The address is the name of the friend's account.
        QTRY_COMPARE_WITH_TIMEOUT(ListTexts(view->List()), QStringList{"alice en tant que Alice - Dispo"}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QLabel*>(view->Control(res::IDC_AMIS_OWN_STATE))->text(),
                                  QStringLiteral("En ligne"), kWait);

        // Bob arrives under an alias other than his account's name.
        ChatUserProbe* bob = Peer("bob", "Bobby", 1);
        QVERIFY(bob);
        QTRY_COMPARE_WITH_TIMEOUT(ListTexts(view->List()),
                                  (QStringList{"alice en tant que Alice - Dispo", "bob en tant que Bobby - Dispo"}),
                                  kWait);
        InfoTipText tip;
        QVERIFY(Friends()->GetUserTip(bob->key.toStdString(), tip));
        // The tip shows Bob's alias: age 28 and town Nice from Peer's defaults, "H" for sex 1 and
        // the alias Bobby.
        QCOMPARE(Show(tip.text), QStringLiteral("28, H, Nice, Bobby"));
        QCOMPARE(tip.colour, CChatPalette::ChatColor(1));

        // Alice goes offline.
        alice->chat.close();
        // Closing Alice's connection takes her off the friends list.
        QTRY_COMPARE_WITH_TIMEOUT(ListTexts(view->List()), QStringList{"bob en tant que Bobby - Dispo"}, kWait);

        // Busy: the box follows the server, not the click.
        QVERIFY(ClearSent());
        auto* busy = qobject_cast<QCheckBox*>(view->Control(res::IDC_AMIS_BUSY));
        QTest::mouseClick(busy, Qt::LeftButton);
        // The box is checked only after the server has sent the flags back; 64 is the value that
        // comes back after the click.
        QTRY_COMPARE_WITH_TIMEOUT(Friends()->OwnFlags(), 64, kWait);
        QVERIFY(busy->isChecked());
        // Read without waiting: the flags have already come back, so the server has the line.
        QCOMPARE(Sent(), QList<QByteArray>{"26\\t64"});
        QTest::mouseClick(busy, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Friends()->OwnFlags(), 0, kWait);
        QVERIFY(!busy->isChecked());

        // Broadcast: an empty state is refused; a state goes out and comes back.
        QVERIFY(ClearSent());
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_AMIS_BROADCAST)), Qt::LeftButton);
        // An empty state is refused with a message and nothing is broadcast.
        QCOMPARE(prompts->Messages(), QStringList{"Vous devez entrer un état !"});
        auto* state = qobject_cast<QLineEdit*>(view->Control(res::IDC_AMIS_STATE_EDIT));
        state->setText(QStringLiteral("Au café"));
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_AMIS_BROADCAST)), Qt::LeftButton);
        // The input is emptied on sending; the own-state label changes only when the state comes
        // back from the server.
        QCOMPARE(state->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QLabel*>(view->Control(res::IDC_AMIS_OWN_STATE))->text(),
                                  QStringLiteral("Au café"), kWait);
        // The wire carries UTF-8, so "é" goes out as two bytes.
        QCOMPARE(Sent(), QList<QByteArray>{"84\\tAu caf\xc3\xa9"});

        // A dialogue with the selected friend, on this identity's connection.
        view->List()->SetCurSel(0);
        // "Dialoguer" with Bob selected opens a dialogue titled with his alias, not his account
        // name.
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_AMIS_DIALOGUE)), Qt::LeftButton);
        QVERIFY(Dialogue(bob->key));
        QCOMPARE(Dialogue(bob->key)->GetTitle(), QStringLiteral("Bobby"));

        // The right-button menu: "Envoyer un Mail" writes to the friend's pseudonym.
        prompts->menuAnswers.push_back(res::IDC_AMIS_MAIL);
        m_frame->ActivateWindow(Friends());
        // The scripted menu answer picks "Envoyer un Mail" for row 0; the URL ends with the alias
        // Bobby.
        QTest::mouseClick(view->List()->viewport(), Qt::RightButton, {}, view->List()->ItemRect(0).center());
        QCOMPARE(m_browser.urls.size(), std::size_t(1));
        QVERIFY2(QByteArray(m_browser.urls.back().c_str()).endsWith("/cgi-bin/Compose?REPLYTO=Bobby"),
                 m_browser.urls.back().c_str());
    }

    void twoConnectionsShareOneFriendsWindow()
    {
        ScopedScriptedPrompts prompts;
        QVERIFY(Connect());
        QVERIFY(JoinFrance(Room(0)));
        RoomInfo paris;
        paris.name = "Paris";
        paris.number = 3;
        paris.kind = 4;
        // Window number -1 asks for a new room window; Paris, number 3, is entered on a second
        // connection.
        m_frame->JoinRoom(paris, -1);
        QVERIFY(Room(1));
        // In Paris, with the member list it asked for on the way.
        QVERIFY(QTest::qWaitFor(
            [&] { return LoggedIn(1) && Room(1)->Room().name == "Paris" && !Room(1)->Members().empty(); }, kWait));
        // Both connections belong to the same identity and share one friends window.
        QCOMPARE(m_frame->templates.friends->Documents().size(), std::size_t(1));
        // Busy goes out on both connections of the identity.
        QTRY_COMPARE_WITH_TIMEOUT(control(m_sim.controlPort, "USERS").value(0), QByteArray("OK 2"), kWait);
        for (std::size_t room : {0, 1})
            QVERIFY(ClearSent(room));
        // Setting busy once on the shared window sends "26 64" on each connection of the identity.
        Friends()->SetBusy(true);
        for (std::size_t room : {0, 1})
            QTRY_COMPARE_WITH_TIMEOUT(Sent(room), QList<QByteArray>{"26\\t64"}, kWait);

        // With one room still open, the friends and connected-users windows stay.
        Room(1)->Views().front()->ParentFrame()->close();
        QVERIFY(Friends());
        QVERIFY(Connected());
        // Closing the last room takes both shared windows with it.
        Room(0)->Views().front()->ParentFrame()->close();
        QVERIFY(!Friends());
        QVERIFY(!Connected());
    }

    void searchAndWhatToDoWithTheFound()
    {
        ScopedScriptedPrompts prompts;
        QVERIFY(Connect());
        ChatUserProbe* zoe = Peer("alice", "Zoé", 0, "Marseille", 22);
        ChatUserProbe* alain = Peer("bob", "Alain", 1, "Marseille", 41);
        ChatUserProbe* zack = Peer("zed", "Zack", -1, "Marignane", 30);
        ChatUserProbe* anna = Peer("carla", "anna", 0, "Lille", 24);
        QVERIFY(zoe && alain && zack && anna);
        // Alain enters Paris#3, and the wait for his member list ("85 -1") makes sure he is in the
        // room before anyone searches.
        alain->chat.sendLine("40\tParis#3\t0");
        Await(alain, "85\t-1");
        CVuroConnectesView* view = ConnectedView();
        auto* text = qobject_cast<QLineEdit*>(view->Control(res::IDC_CONNECTES_TEXT));
        auto* kind = qobject_cast<QComboBox*>(view->Control(res::IDC_CONNECTES_KIND));
        auto* age = qobject_cast<QComboBox*>(view->Control(res::IDC_CONNECTES_AGE));
        auto* sex = qobject_cast<QComboBox*>(view->Control(res::IDC_CONNECTES_SEX));
        auto* search = qobject_cast<QPushButton*>(view->Control(res::IDC_CONNECTES_SEARCH));
        QCOMPARE(view->Status()->text(), QStringLiteral("Aucune recherche"));

        // One letter is not enough.
        QVERIFY(ClearSent());
        text->setText(QStringLiteral("M"));
        // One character is refused with a message, the status stays, and the SentSettled check
        // further on shows that nothing went out.
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(prompts->Messages(),
                 QStringList{"Vous devez entrer au moins 2 caractères pour effectuer une recherche"});
        QCOMPARE(view->Status()->text(), QStringLiteral("Aucune recherche"));

        // By town, any age and sex: women, men, then the unknown.
        kind->setCurrentIndex(1);
        // Kind index 1 searches by town and sends code 58; "-2 -2" is what goes out for any age
        // and any sex.
        text->setText(QStringLiteral("Ma"));
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(view->Status()->text(), QStringLiteral("Recherche en cours..."));
        QTRY_COMPARE_WITH_TIMEOUT(view->Status()->text(), QStringLiteral("3 personnes trouvées"), kWait);
        QCOMPARE(SentSettled(), QList<QByteArray>{"58\\tMa\\t-2\\t-2"});
        // Zoé (sex 0), Alain (1) and Zack (-1) match "Ma"; anna from Lille does not. A user in no
        // room shows an empty name and 0.
        QCOMPARE(ListTexts(view->List()), (QStringList{"Zoé - (Salon  - 0)", "Alain - (Salon Paris - 3)",
                                                       "Zack - (Salon  - 0)"}));
        CConnectesListBox* list = view->List();
        // Zoé's row is expected in palette colour 3, Zack's in colour 10.
        QCOMPARE(list->GetEntry(0)->runs[0].colour, CChatPalette::ChatColor(3));
        QCOMPARE(list->GetEntry(2)->runs[0].colour, CChatPalette::ChatColor(10));

        // Zoé is in no room: "Rejoindre" has nothing to join.
        QVERIFY(ClearSent());
        list->SetCurSel(0);
        // Joining with Zoé selected opens no window, chooses no room and sends nothing.
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_CONNECTES_JOIN)), Qt::LeftButton);
        QCOMPARE(m_frame->templates.room->Documents().size(), std::size_t(1));
        QVERIFY(!Room()->RoomChosen());
        QCOMPARE(SentSettled(), QList<QByteArray>());

        // By pseudonym with criteria: "40 - 45 ans", "Homme".
        QVERIFY(ClearSent());
        // Kind index 0 searches by pseudonym and sends code 56.
        kind->setCurrentIndex(0);
        text->setText(QStringLiteral("Al"));
        age->setCurrentIndex(8);
        sex->setCurrentIndex(2);
        QTest::mouseClick(search, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->Status()->text(), QStringLiteral("1 personnes trouvées"), kWait);
        // Age index 8 goes out as 8 and sex index 2 goes out as 1.
        QCOMPARE(SentSettled(), QList<QByteArray>{"56\\tAl\\t8\\t1"});
        QCOMPARE(ListTexts(list), QStringList{"Alain - (Salon Paris - 3)"});

        // Nothing selected: the message; then "Rejoindre" takes Alain's room.
        list->SetCurSel(-1);
        prompts->shown.clear();
        // With nothing selected, "Rejoindre" only shows the message.
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_CONNECTES_JOIN)), Qt::LeftButton);
        QCOMPARE(prompts->Messages(), QStringList{"Vous devez sélectionner une personne !"});
        list->SetCurSel(0);
        // Alain's room is joined in the existing window, whose title becomes "#Paris 3".
        QTest::mouseClick(qobject_cast<QPushButton*>(view->Control(res::IDC_CONNECTES_JOIN)), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Room()->GetTitle(), QStringLiteral("#Paris 3"), kWait);

        // The right-button menu's "Dialoguer en PV" opens a dialogue with him.
        prompts->menuAnswers.push_back(res::IDC_CONNECTES_DIALOGUE);
        // The scripted menu answer picks "Dialoguer en PV" on row 0, which opens a dialogue in
        // front and sends "19 0" with Alain's key.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->ItemRect(0).center());
        QVERIFY(Dialogue(alain->key));
        QCOMPARE(m_frame->GetActiveDocument(), Dialogue(alain->key));
        QTRY_VERIFY_WITH_TIMEOUT(Sent().contains("19\\t0\\t" + alain->key), kWait);
    }

    void webPagesOfTheDialogueAndTheFriendsWindow()
    {
        QVERIFY(Connect());
        ChatUser partner;
        // "u77" is not a logged-in user: the web actions need only the partner's pseudonym.
        partner.key = "u77";
        // The pseudonym is in CP1252, so the expected URLs below contain the same single byte for
        // "é".
        partner.pseudo = "Chlo\xe9";
        m_frame->OpenPrivateDialogue(partner, Room()->GetWindowNumber());
        CVuroPVView* pv = ViewOf(Dialogue("u77"));
        CVuroAmisView* friends = FriendsView();
        struct Click {
            QWidget* button;
            std::string url;
        };
        // Each button with the end its URL must have; the friends profile ends with an empty
        // "LOGIN=".
        const std::vector<Click> clicks = {
            {pv->Control(res::IDC_PV_ADD_FRIEND), "/Bin/VuroClub/VuroPotes/addBuddy.jsp?Login=Chlo\xe9"},
            {pv->Control(res::IDC_PV_PROFILE), "/scripts/profil?LOGIN=Chlo\xe9"},
            {pv->Control(res::IDC_PV_MAIL), "/cgi-bin/Compose?REPLYTO=Chlo\xe9"},
            {friends->Control(res::IDC_AMIS_MAILBOX), "/cgi-bin/contenu?FOLDER=1"},
            {friends->Control(res::IDC_AMIS_ALIASES), "/Bin/Outils/Alias/FormulaireAjoutAlias.jsp"},
            {friends->Control(res::IDC_AMIS_FRIENDS_PAGE), "/Bin/VuroClub/VuroPotes/buddies.jsp"},
            {friends->Control(res::IDC_AMIS_PROFILE), "/scripts/profil?LOGIN="},
        };
        for (const Click& click : clicks) {
            m_browser.urls.clear();
            QTest::mouseClick(qobject_cast<QPushButton*>(click.button), Qt::LeftButton);
            QCOMPARE(m_browser.urls.size(), std::size_t(1));
            // The URL must be strictly longer than the expected end and must end with it, so a
            // host part comes first.
            QVERIFY2(m_browser.urls.back().size() > click.url.size()
                         && m_browser.urls.back().compare(m_browser.urls.back().size() - click.url.size(),
                                                          click.url.size(), click.url)
                                == 0,
                     m_browser.urls.back().c_str());
            QVERIFY2(m_browser.urls.back().rfind("http://", 0) == 0, m_browser.urls.back().c_str());
        }
        // At least one action set a cookie before opening its page.
        QVERIFY(!m_browser.cookies.empty());
    }
};

// QTEST_MAIN builds the application object and runs the slots: initTestCase once, init and cleanup
// around each test, and cleanupTestCase last.
QTEST_MAIN(TestPrivateEndToEnd)
#include "tst_pv_e2e.moc"
