// Strangers' private messages held in the room's request bar, against
// razovevo-sim over loopback: real peers write to the user, the user
// answers in the bar, and the service records what the client sent. The
// hour of a block runs on the test's clock.
#include "SimHarness.h"
#include "support/DemoProfile.h"
#include "support/SentLines.h"

#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/DialogueRequestBar.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "config/ConfigFile.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "lists/VuroAmisDoc.h"
#include "res/Resource.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

using framework::ChatOptions;
using namespace std::chrono_literals;

namespace {

// Timeout in milliseconds for every qWaitFor and QTRY_* wait in this file.
constexpr int kWait = 10000;

// Chat text is held as Windows-1252 bytes, so it is turned into a QString before it is compared
// with accented literals such as "Tu es là ?".
QString Show(const std::string& text)
{
    return framework::FromCp1252(text);
}

} // namespace

// Each test slot gets a fresh client from init() against one service started in initTestCase();
// cleanup() waits until the service counts no users, so the next test logs in alone.
class TestRequestsEndToEnd : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    QTemporaryDir m_dir;
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    std::vector<std::unique_ptr<ChatUserProbe>> m_peers;
    // The frame reads this through the clock set in init(), and tests move it forward by hand, so
    // an hour's block passes without waiting.
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::time_point() + 1000h;

    CVuroSalonDoc* Room() const
    {
        const auto& docs = m_frame->templates.room->Documents();
        // Null until the first room window exists, which is why Connect() polls it.
        return docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
    }
    CDialogueRequestBar* Bar() const
    {
        // Assumes a room with at least one view, so call it only after Connect().
        return qobject_cast<CVuroSalonView*>(Room()->Views().front())->RequestBar();
    }
    bool BarShown() const { return !Bar()->isHidden(); }
    CVuroPVDoc* Dialogue(const QByteArray& key) const
    {
        return m_frame->FindDialogue(Room()->GetWindowNumber(), key.toStdString());
    }
    int DialogueCount() const
    {
        int n = 0;
        // A dialogue that is closed but still listed by the template is not counted.
        for (framework::Document* document : m_frame->templates.privateDialogue->Documents())
            n += !document->IsClosed();
        return n;
    }
    CVuroAmisDoc* Friends() const
    {
        // May be null until the friends window exists, hence the null check before FindUser in the
        // test.
        return qobject_cast<CVuroAmisDoc*>(m_frame->FindDocument(m_frame->templates.friends, -1, "demo", true));
    }
    static QStringList LinesOf(const CVuroPVDoc* doc)
    {
        QStringList lines;
        // Each line becomes "pseudo|text", for example "Carla|Bonjour".
        for (const ChatLine& line : doc->Lines())
            lines << Show(line.senderPseudo) + "|" + Show(line.text);
        return lines;
    }

    SentLines Wire() const
    {
        const std::string& key = Room()->Params().own.key;
        // The service's record is filtered to this room window and the user's own key, so it needs
        // a logged-in room.
        return SentLines(m_sim.controlPort, m_frame->GetSessionManager(), Room()->GetWindowNumber(),
                         QByteArray(key.c_str()));
    }
    QList<QByteArray> Sent() const { return Wire().Now(); }
    QList<QByteArray> SentSettled() const
    {
        // The placeholder stays if Settle does not fill the list, so an expected empty list cannot
        // pass by accident.
        QList<QByteArray> lines{"<not settled>"};
        Wire().Settle(&lines);
        return lines;
    }

    ChatUserProbe* Peer(const QByteArray& login, const QByteArray& pseudo, int sex, const QByteArray& town, int age)
    {
        Alias alias;
        alias.pseudo = pseudo;
        alias.sex = sex;
        alias.age = age;
        alias.town = town;
        m_peers.push_back(chatLogin(m_sim, login, "secret", alias));
        return m_peers.back().get();
    }

    bool Connect()
    {
        // RouteCommand goes first through the short circuit. The key is only set once the server
        // names the user, so a non-empty key means logged in.
        return m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM) && QTest::qWaitFor([&] {
                   return Room() && Room()->State() == StateConnected && !Room()->Params().own.key.empty();
               }, kWait);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // alice is a friend of the user; carla and zed are strangers.
        QVERIFY2(m_sim.start({"--no-bots", "--seed", "7", "--ping-interval", "0", "--account", "demo:demo:alice",
                              "--account", "alice:secret", "--account", "carla:secret", "--account", "zed:secret"}),
                 m_sim.startLine.constData());
        QDir::setCurrent(m_dir.path());
    }

    void init()
    {
        // Holding strangers in the bar is switched on for each test, and cleanup() switches it off
        // again.
        ChatOptions::Instance().Set(ChatOptions::StrangerRequestsOption, true);
        QVERIFY(ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, DemoSettings(m_sim.httpPort, m_sim.chatPort)));
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // With the frame's own timer killed, time-driven work happens only when the test moves
        // m_now.
        m_frame->killTimer(m_frame->TimerId());
        m_frame->SetClock([this] { return m_now; });
    }

    void cleanup()
    {
        // Order matters: the app goes first, deferred deletes are flushed so its sockets close,
        // the peers go next, and then the service is polled for zero users.
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_peers.clear();
        QVERIFY(QTest::qWaitFor([&] { return control(m_sim.controlPort, "USERS").value(0) == "OK 0"; }, kWait));
        ChatOptions::Instance().Set(ChatOptions::StrangerRequestsOption, false);
    }

    void cleanupTestCase() { QCOMPARE(m_sim.stop(), 0); }

    void aStrangerWaitsAndIsAccepted()
    {
        QVERIFY(Connect());
        ChatUserProbe* carla = Peer("carla", "Carla", 0, "Nice", 28);
        QVERIFY(carla);
        const QByteArray own = Room()->Params().own.key.c_str();
        QVERIFY(Wire().Clear());

        carla->chat.sendLine("72\t" + own + "\t0100Bonjour");
        carla->chat.sendLine("72\t" + own + "\t0203Tu es là ?");
        // The bar asks, with what the server says of her; no window opens.
        QTRY_COMPARE_WITH_TIMEOUT(Bar()->Text(), QStringLiteral("Carla (28, F, Nice) souhaite dialoguer : Bonjour"),
                                  kWait);
        QCOMPARE(DialogueCount(), 0);
        // Holding her only asked the server for her record (82 with her key). TAB is written \t in
        // the recorded lines.
        QCOMPARE(SentSettled(), QList<QByteArray>{"82\\t" + carla->key});
        QCOMPARE(Bar()->Key(), carla->key.toStdString());

        Bar()->Button(CDialogueRequestBar::Accept)->click();
        CVuroPVDoc* dialogue = Dialogue(carla->key);
        QVERIFY(dialogue);
        QCOMPARE(LinesOf(dialogue), (QStringList{"Carla|Bonjour", "Carla|Tu es là ?"}));
        QCOMPARE(dialogue->Lines()[1].colour, 3);
        QCOMPARE(Show(dialogue->Partner().town), QStringLiteral("Nice"));
        QVERIFY(!BarShown());
        // She goes on in the dialogue; the user answers her there.
        carla->chat.sendLine("72\t" + own + "\t0100Super");
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(dialogue).size(), 3, kWait);
        // Arguments 1 and 0 go out as "0100": mode 1, colour 0.
        QVERIFY(dialogue->SendPrivateMessage(1, 0, "Salut Carla"));
        QCOMPARE(SentSettled(), (QList<QByteArray>{"82\\t" + carla->key, "72\\t" + carla->key + "\\t0100Salut Carla"}));
    }

    void aFriendIsNeverHeldAStrangerIsBlockedForAnHour()
    {
        QVERIFY(Connect());
        ChatUserProbe* alice = Peer("alice", "Alice", 0, "Paris", 30);
        ChatUserProbe* zed = Peer("zed", "Zed", 1, "Brest", 40);
        QVERIFY(alice && zed);
        // The friends window knows Alice once the server says she is on line.
        QTRY_VERIFY_WITH_TIMEOUT(Friends() && Friends()->FindUser(alice->key.toStdString()) >= 0, kWait);
        const QByteArray own = Room()->Params().own.key.c_str();

        alice->chat.sendLine("72\t" + own + "\t0100Coucou");
        QTRY_VERIFY_WITH_TIMEOUT(Dialogue(alice->key), kWait);
        QVERIFY(!BarShown());

        zed->chat.sendLine("72\t" + own + "\t0100Salut");
        QTRY_VERIFY_WITH_TIMEOUT(BarShown(), kWait);
        QVERIFY(Wire().Clear());
        Bar()->Button(CDialogueRequestBar::Block)->click();
        QVERIFY(!BarShown());
        // Zed's next lines go unseen: Alice's line after them shows they came.
        m_now += 59min;
        zed->chat.sendLine("72\t" + own + "\t0100Tu m'ignores ?");
        // The service keeps the order of lines, so once Alice's second line shows, Zed's line has
        // come and been dropped.
        alice->chat.sendLine("72\t" + own + "\t0100Toujours là");
        QTRY_COMPARE_WITH_TIMEOUT(LinesOf(Dialogue(alice->key)).size(), 2, kWait);
        QVERIFY(!BarShown());
        QVERIFY(!Dialogue(zed->key));
        // Nothing went to the server: no record asked, no ignore list touched.
        QCOMPARE(SentSettled(), QList<QByteArray>{});
        // An hour on, Zed is a stranger like any other.
        m_now += 1min;
        zed->chat.sendLine("72\t" + own + "\t0100Re");
        QTRY_COMPARE_WITH_TIMEOUT(Bar()->Text(), QStringLiteral("Zed (40, H, Brest) souhaite dialoguer : Re"), kWait);
        QCOMPARE(SentSettled(), QList<QByteArray>{"82\\t" + zed->key});
    }
};

// QTEST_MAIN builds main(), which runs the private slots in order with init() and cleanup() around
// each test.
QTEST_MAIN(TestRequestsEndToEnd)
#include "tst_requests_e2e.moc"
