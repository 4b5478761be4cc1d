// A hostile server over loopback: the client logs in to a scripted server
// (web and chat on one port) with the profile of Config.ini, through its
// real sockets, and the chat server floods it: new private senders by the
// thousand, a member list and arrivals past the room's bound, a room list
// and a search result past the directory windows' bound. Each flood ends
// with a "667", which the client answers: once the answer is back, every
// line before it has been handled and everything the client said about it
// is on the wire.
#include "net/NetTestSupport.h"
#include "net/RecordingManager.h"
#include "support/DemoProfile.h"

#include "app/IncomingDialogueGate.h"
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "config/ConfigFile.h"
#include "controls/MemberListBox.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroConnectesView.h"
#include "lists/VuroSalonsDoc.h"
#include "lists/VuroSalonsView.h"
#include "res/Resource.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWait = 60000;

QString Show(const std::string& text)
{
    return framework::FromCp1252(text);
}

} // namespace

class TestFloodEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedServer> m_server;
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    QTcpSocket* m_chat = nullptr;
    QByteArray m_said; // everything the client wrote on its chat connection
    int m_answers = 0; // the "667" answers among it

    CVuroSalonDoc* Room() const
    {
        const auto& rooms = m_frame->templates.room->Documents();
        return rooms.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(rooms.front());
    }

    // The web steps of the login, then the chat server's greeting.
    bool ServeLogin()
    {
        for (const char* answer : {kLoginAnswer, kOkAnswer, kOkAnswer, kTempIdAnswer}) {
            QTcpSocket* web = m_server->Next(kWait);
            if (!web || ScriptedServer::ReadBytes(web, 1, kWait).isEmpty())
                return false;
            ScriptedServer::Write(web, answer);
        }
        m_chat = m_server->Next(kWait);
        if (!m_chat || !QTest::qWaitFor([&] { return Room() && Room()->State() == StateChatGreeting; }, kWait))
            return false;
        ScriptedServer::Write(m_chat, "100\tBienvenue\n0\tme\t0\t0\tPierrot\n");
        return QTest::qWaitFor([&] { return Room()->State() == StateConnected; }, kWait);
    }

    // Sends the flood, then a "667"; true once the client has answered it.
    bool Flood(const std::string& lines)
    {
        ScriptedServer::Write(m_chat, Q(lines + "667\n"));
        const int expected = ++m_answers;
        return QTest::qWaitFor(
            [&] {
                m_said += m_chat->readAll();
                return m_said.count("667") >= expected;
            },
            kWait);
    }

    // The client's lines on the chat connection that start with prefix.
    int Said(const QByteArray& prefix) const
    {
        int n = 0;
        for (const QByteArray& line : m_said.split('\n'))
            n += line.startsWith(prefix);
        return n;
    }

    int Notices(const QString& text) const
    {
        int n = 0;
        for (const ChatLine& line : Room()->Lines())
            n += line.senderPseudo.empty() && Show(line.text) == text;
        return n;
    }

    template <class Doc>
    Doc* Window(framework::DocTemplate* docTemplate, int number) const
    {
        return qobject_cast<Doc*>(m_frame->FindDocument(docTemplate, number, {}, false));
    }

    static QString Status(framework::Document* document, int id)
    {
        auto* view = qobject_cast<framework::FormView*>(document->Views().front());
        return qobject_cast<QLabel*>(view->Control(id))->text();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
    }

    void init()
    {
        m_server = std::make_unique<ScriptedServer>();
        QVERIFY(ConfigFile().WriteSettings(ConfigFile::kDefaultFileName,
                                           DemoSettings(m_server->Port(), m_server->Port())));
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // The minute's count would go out whenever the clock says.
        m_frame->killTimer(m_frame->TimerId());
        m_said.clear();
        m_answers = 0;
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QVERIFY(ServeLogin());
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server.reset();
    }

    void newPrivateSenders()
    {
        std::string flood;
        for (int i = 0; i < 1000; ++i)
            flood += "72\tp" + std::to_string(i) + "\t0\tInconnu" + std::to_string(i) + "\t0100coucou\n";
        QVERIFY(Flood(flood + "72\tp0\t0\tInconnu0\t0100tu es la ?\n"));
        const auto& dialogues = m_frame->templates.privateDialogue->Documents();
        QCOMPARE(int(dialogues.size()), CIncomingDialogueGate::kMaxNewPerPeriod);
        QCOMPARE(m_frame->FindDialogue(Room()->GetWindowNumber(), "p0")->Lines().size(), std::size_t(2));
        QVERIFY(!m_frame->FindDialogue(Room()->GetWindowNumber(), "p10"));
        QCOMPARE(Said("82\t"), CIncomingDialogueGate::kMaxNewPerPeriod);
        QCOMPARE(Said("82\tp9"), 1);
        QCOMPARE(Said("26\t"), 0);
        QCOMPARE(Notices(Show(CIncomingDialogueGate::RefusalText(CIncomingDialogueGate::TooFast))), 1);
    }

    void membersAndArrivals()
    {
        constexpr int kMax = int(CVuroSalonDoc::kMaxMembers);
        std::string list = "85\t-1";
        for (int i = 0; i < 4 * kMax; ++i)
            list += "\tk" + std::to_string(i) + "\t0\tM" + std::to_string(i) + "\t0\t30\t1\tLyon";
        std::string arrivals;
        for (int i = 4 * kMax; i < 5 * kMax; ++i)
            arrivals += "85\t0\tk" + std::to_string(i) + "\t0\tM" + std::to_string(i) + "\t0\t30\t0\tLyon\n";
        QVERIFY(Flood(list + "\n" + arrivals + "85\t1\tk" + std::to_string(4 * kMax + 5) + "\n"));
        QCOMPARE(Room()->Members().size(), std::size_t(kMax));
        auto* view = qobject_cast<CVuroSalonView*>(Room()->Views().front());
        QCOMPARE(view->Members()->GetCount(), kMax);
        QCOMPARE(view->Members()->FindKey("k" + std::to_string(4 * kMax)), -1);
        QCOMPARE(Notices(Show(CVuroSalonDoc::TooManyMembersText())), 1);
        // A departure of someone not listed asks for no list.
        QCOMPARE(Said("85"), 0);
    }

    void roomDirectoryAndSearch()
    {
        constexpr int kMax = int(kMaxListEntries);
        std::string rooms = "94";
        for (int i = 0; i < 3 * kMax; ++i)
            rooms += "\tSalon" + std::to_string(i) + "#" + std::to_string(i) + "\t\tOn discute\t3";
        std::string found = "56\tMe:-2";
        for (int i = 0; i < 2 * kMax; ++i)
            found += "\tk" + std::to_string(i) + "\tM" + std::to_string(i) + "\t0\t30\t1\tParis\tFrance#1\t4";
        QVERIFY(Flood(rooms + "\n" + found + "\n"));

        auto* directory = Window<CVuroSalonsDoc>(m_frame->templates.roomDirectory, CChatFrame::kRoomDirectoryWindow);
        QVERIFY(directory);
        QCOMPARE(directory->Rooms().size(), std::size_t(kMax));
        QCOMPARE(qobject_cast<CVuroSalonsView*>(directory->Views().front())->List()->GetCount(), kMax);
        QCOMPARE(Status(directory, res::IDC_SALONS_STATUS),
                 QString::fromUtf8("%1 salons permanents (liste tronquée)").arg(kMax));

        auto* users = Window<CVuroConnectesDoc>(m_frame->templates.connectedUsers, CChatFrame::kConnectedUsersWindow);
        QVERIFY(users);
        QCOMPARE(users->Users().size(), std::size_t(kMax));
        QCOMPARE(qobject_cast<CVuroConnectesView*>(users->Views().front())->List()->GetCount(), kMax);
        QCOMPARE(Status(users, res::IDC_CONNECTES_STATUS),
                 QString::fromUtf8("%1 personnes trouvées (liste tronquée)").arg(kMax));
    }
};

QTEST_MAIN(TestFloodEndToEnd)
#include "tst_flood_e2e.moc"
