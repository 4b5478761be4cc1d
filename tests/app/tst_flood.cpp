// A hostile server's floods, each entering as bytes on a logged-in
// connection's in-memory socket and going the whole inbound way into the
// main window: new private dialogues (how many a server may open, what the
// room's console says, what goes back on the wire), the members of a room,
// the room directory and a search result (how many entries are kept, and
// what the window says of the rest).
#include "net/RecordingManager.h"
#include "support/ListTexts.h"

#include "app/IncomingDialogueGate.h"
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "controls/MemberListBox.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroConnectesView.h"
#include "lists/VuroSalonsDoc.h"
#include "lists/VuroSalonsView.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QLabel>
#include <QStandardPaths>
#include <QtTest>

#include <chrono>

namespace {

constexpr int kRoom = 1025;
using Clock = std::chrono::steady_clock;

std::string Member(int i)
{
    return "k" + std::to_string(i) + "\t0\tMembre" + std::to_string(i) + "\t0\t30\t" + std::to_string(i % 3 - 1) +
           "\tLyon";
}

std::string MemberList(int first, int count)
{
    std::string line = "85\t-1";
    for (int i = first; i < first + count; ++i)
        line += "\t" + Member(i);
    return line + "\n";
}

std::string Joins(int first, int count)
{
    std::string lines;
    for (int i = first; i < first + count; ++i)
        lines += "85\t0\t" + Member(i) + "\n";
    return lines;
}

// Private messages from count new senders, prefix0, prefix1, ...
std::string PrivateFlood(const std::string& prefix, int count, const std::string& text = "coucou")
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "72\t" + prefix + std::to_string(i) + "\t0\tPseudo" + prefix + std::to_string(i) + "\t0100" + text +
                 "\n";
    return lines;
}

QString Show(const std::string& text)
{
    return framework::FromCp1252(text);
}

} // namespace

class TestFlood : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSocketFactory> m_sockets; // outlives the connections
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    CVuroSalonDoc* m_room = nullptr;
    Clock::time_point m_now = Clock::time_point() + std::chrono::hours(1000);

    // The room's connection, logged in on in-memory sockets that record
    // what it sends.
    bool LogIn()
    {
        m_sockets = std::make_unique<FakeSocketFactory>();
        CAsyncSocket::SetFactory(m_sockets.get());
        CChatSessionManager* sessions = m_frame->GetSessionManager();
        if (sessions->CreateConnection() != kRoom || !LoginInMemory(*sessions, *m_sockets, kRoom))
            return false;
        m_sockets->sends.clear();
        return true;
    }

    void Receive(const std::string& bytes) { m_sockets->current->Deliver(bytes); }

    // The commands the connection sent since the login that start with prefix.
    int Sent(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& send : m_sockets->sends)
            n += send.rfind(prefix, 0) == 0;
        return n;
    }

    // The open private dialogues, in the order they were opened.
    std::vector<CVuroPVDoc*> Dialogues() const
    {
        std::vector<CVuroPVDoc*> open;
        for (framework::Document* document : m_frame->templates.privateDialogue->Documents())
            if (auto* dialogue = qobject_cast<CVuroPVDoc*>(document); dialogue && !dialogue->IsClosed())
                open.push_back(dialogue);
        return open;
    }
    QStringList DialogueKeys() const
    {
        QStringList keys;
        for (CVuroPVDoc* dialogue : Dialogues())
            keys << Show(dialogue->GetWindowKey());
        return keys;
    }

    // How many lines of the room's console read text.
    int Notices(const QString& text) const
    {
        int n = 0;
        for (const ChatLine& line : m_room->Lines())
            n += line.senderPseudo.empty() && Show(line.text) == text;
        return n;
    }

    CVuroSalonView* RoomView() const { return qobject_cast<CVuroSalonView*>(m_room->Views().front()); }

    template <class View>
    QString Status(framework::Document* document, int id) const
    {
        return qobject_cast<QLabel*>(qobject_cast<View*>(document->Views().front())->Control(id))->text();
    }

    static QString TooFast() { return Show(CIncomingDialogueGate::RefusalText(CIncomingDialogueGate::TooFast)); }
    static QString TooMany() { return Show(CIncomingDialogueGate::RefusalText(CIncomingDialogueGate::TooMany)); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        m_frame->SetClock([this] { return m_now; });
        m_room = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, kRoom, "demo"));
        QVERIFY(m_room);
        QVERIFY(LogIn());
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_sockets.reset();
    }

    void refusalTexts()
    {
        QCOMPARE(TooFast(), QString::fromUtf8("Trop de nouveaux dialogues privés en peu de temps : pour le moment, "
                                              "les nouveaux dialogues privés que d'autres personnes vous ouvrent ne "
                                              "s'ouvrent plus et leurs messages ne sont pas affichés."));
        QCOMPARE(TooMany(), QString::fromUtf8("Trop de dialogues privés ouverts par d'autres personnes : tant que vous "
                                              "n'en fermez pas, les nouveaux dialogues privés que d'autres personnes "
                                              "vous ouvrent ne s'ouvrent plus et leurs messages ne sont pas "
                                              "affichés."));
    }

    void newSendersOpenTenWindowsAMinute()
    {
        // Dialogues the user opens count for nothing.
        for (const char* key : {"u1", "u2", "u3"}) {
            ChatUser user;
            user.key = key;
            user.pseudo = std::string("Ami") + key;
            m_frame->OpenPrivateDialogue(user, kRoom);
        }
        QCOMPARE(Sent("19\t0\t"), 3);

        Receive(PrivateFlood("p", 1000));
        QStringList expected{"u1", "u2", "u3"};
        for (int i = 0; i < CIncomingDialogueGate::kMaxNewPerPeriod; ++i)
            expected << QStringLiteral("p%1").arg(i);
        QCOMPARE(DialogueKeys(), expected);
        for (CVuroPVDoc* dialogue : Dialogues())
            QCOMPARE(dialogue->Lines().size(), std::size_t(dialogue->GetWindowKey()[0] == 'p' ? 1 : 0));
        // The partner's record is asked for the windows opened only, and the
        // console says once that the others went.
        QCOMPARE(Sent("82\t"), 10);
        QCOMPARE(Sent("82\tp9\n"), 1);
        QCOMPARE(Notices(TooFast()), 1);
        QVERIFY(m_room->IsModified());
        // The user's own refusal stays as the user set it.
        QVERIFY(!qobject_cast<QCheckBox*>(RoomView()->Control(res::IDC_ROOM_NO_PRIVATE))->isChecked());
        QCOMPARE(Sent("26\t"), 0);
        QCOMPARE(m_room->PrivatePartners().size(), std::size_t(13));

        // While the flood lasts: the open dialogues still talk, a dropped
        // sender still opens nothing, and the console says nothing more.
        Receive("72\tp3\t0\tPseudop3\t0100encore\n72\tu2\t0\tAmiu2\t0100moi aussi\n"
                "72\tp500\t0\tPseudop500\t0100je suis la\n");
        QCOMPARE(m_frame->FindDialogue(kRoom, "p3")->Lines().size(), std::size_t(2));
        QCOMPARE(m_frame->FindDialogue(kRoom, "u2")->Lines().size(), std::size_t(1));
        QVERIFY(!m_frame->FindDialogue(kRoom, "p500"));
        QCOMPARE(Notices(TooFast()), 1);
        QCOMPARE(Sent("82\t"), 10);
        // ... and the user opens any dialogue he likes.
        ChatUser dropped;
        dropped.key = "p500";
        dropped.pseudo = "Pseudop500";
        m_frame->OpenPrivateDialogue(dropped, kRoom);
        QVERIFY(m_frame->FindDialogue(kRoom, "p500"));
        QCOMPARE(Sent("19\t0\tp500\n"), 1);
        Receive("72\tp500\t0\tPseudop500\t0100enfin\n");
        QCOMPARE(m_frame->FindDialogue(kRoom, "p500")->Lines().size(), std::size_t(1));

        // A minute after the first windows opened, new senders open windows
        // again; while the flood goes on the console says nothing more.
        m_now += std::chrono::seconds(59);
        Receive(PrivateFlood("q", 1));
        QVERIFY(!m_frame->FindDialogue(kRoom, "q0"));
        m_now += std::chrono::seconds(2);
        Receive(PrivateFlood("r", 1000));
        QCOMPARE(Dialogues().size(), std::size_t(3 + 10 + 1 + 10));
        QVERIFY(m_frame->FindDialogue(kRoom, "r9"));
        QVERIFY(!m_frame->FindDialogue(kRoom, "r10"));
        QCOMPARE(Sent("82\t"), 20);
        QCOMPARE(Notices(TooFast()), 1);
        // After a whole minute without a refused sender the flood is over: the
        // next one is told of again, once.
        m_now += std::chrono::seconds(60);
        Receive(PrivateFlood("s", 1000));
        QVERIFY(m_frame->FindDialogue(kRoom, "s9"));
        QVERIFY(!m_frame->FindDialogue(kRoom, "s10"));
        QCOMPARE(Notices(TooFast()), 2);
        QCOMPARE(Sent("26\t"), 0);
    }

    void senderIgnoredOrKnownIsNoNewDialogue()
    {
        // An ignored sender opens nothing and counts for nothing; a
        // dialogue already open takes every message of its partner.
        Receive("18\t0\tp0\n");
        Receive(PrivateFlood("p", 11));
        QCOMPARE(DialogueKeys().size(), 10);
        QVERIFY(!m_frame->FindDialogue(kRoom, "p0"));
        QVERIFY(m_frame->FindDialogue(kRoom, "p10"));
        QCOMPARE(Notices(TooFast()), 0);
        std::string again;
        for (int i = 0; i < 200; ++i)
            again += PrivateFlood("p", 11, "encore " + std::to_string(i));
        Receive(again);
        QCOMPARE(DialogueKeys().size(), 10);
        QCOMPARE(m_frame->FindDialogue(kRoom, "p10")->Lines().size(), std::size_t(201));
        QCOMPARE(Notices(TooFast()), 0);
    }

    void windowsOpenedByOthersAreCapped()
    {
        const int batches = CIncomingDialogueGate::kMaxOpenByPeers / CIncomingDialogueGate::kMaxNewPerPeriod;
        for (int batch = 0; batch < batches; ++batch) {
            m_now += std::chrono::seconds(61);
            Receive(PrivateFlood("b" + std::to_string(batch) + "_", 10));
        }
        QCOMPARE(Dialogues().size(), std::size_t(CIncomingDialogueGate::kMaxOpenByPeers));
        QCOMPARE(Notices(TooFast()), 0);
        // However slowly they come, new senders now open nothing...
        m_now += std::chrono::minutes(10);
        Receive(PrivateFlood("late", 3));
        QCOMPARE(Dialogues().size(), std::size_t(CIncomingDialogueGate::kMaxOpenByPeers));
        QCOMPARE(Notices(TooMany()), 1);
        QCOMPARE(Sent("82\t"), CIncomingDialogueGate::kMaxOpenByPeers);
        // ... except those the user opens himself.
        ChatUser friendOfMine;
        friendOfMine.key = "mine";
        m_frame->OpenPrivateDialogue(friendOfMine, kRoom);
        QCOMPARE(Dialogues().size(), std::size_t(CIncomingDialogueGate::kMaxOpenByPeers + 1));
        // Closing one of theirs makes room for one more; the same flood is
        // not told of again.
        m_frame->FindDialogue(kRoom, "b0_0")->OnCloseDocument();
        Receive(PrivateFlood("late", 3));
        QVERIFY(m_frame->FindDialogue(kRoom, "late0"));
        QVERIFY(!m_frame->FindDialogue(kRoom, "late1"));
        QCOMPARE(Notices(TooMany()), 1);
        QCOMPARE(Notices(TooFast()), 0);
    }

    void aFloodThatFillsTheWindowsIsToldOfOnceAReason()
    {
        // Ten new senders a minute for five minutes: told once that they come
        // too fast, then once that too many windows are open.
        const std::size_t before = m_room->Lines().size();
        for (int minute = 0; minute < 6; ++minute) {
            Receive(PrivateFlood("m" + std::to_string(minute) + "_", 20));
            m_now += std::chrono::seconds(30);
            Receive(PrivateFlood("n" + std::to_string(minute) + "_", 20));
            m_now += std::chrono::seconds(31);
        }
        QCOMPARE(Dialogues().size(), std::size_t(CIncomingDialogueGate::kMaxOpenByPeers));
        QCOMPARE(Notices(TooFast()), 1);
        QCOMPARE(Notices(TooMany()), 1);
        QCOMPARE(m_room->Lines().size(), before + 2);
        QVERIFY(m_frame->FindDialogue(kRoom, "m4_9"));
        QVERIFY(!m_frame->FindDialogue(kRoom, "m4_10"));
        QVERIFY(!m_frame->FindDialogue(kRoom, "m5_0"));
    }

    void aMemberListKeepsItsFirstMembers()
    {
        constexpr int kMax = int(CVuroSalonDoc::kMaxMembers);
        Receive(MemberList(0, 4 * kMax));
        QCOMPARE(m_room->Members().size(), std::size_t(kMax));
        QCOMPARE(m_room->Members().front().key, std::string("k0"));
        QCOMPARE(m_room->Members().back().key, "k" + std::to_string(kMax - 1));
        CMemberListBox* list = RoomView()->Members();
        QCOMPARE(list->GetCount(), kMax);
        const QString tooMany = Show(CVuroSalonDoc::TooManyMembersText());
        QCOMPARE(tooMany, QString::fromUtf8("Ce salon compte plus de %1 membres : les suivants ne sont pas "
                                            "affichés.")
                              .arg(kMax));
        QCOMPARE(Notices(tooMany), 1);
        const QString counts = qobject_cast<QLabel*>(RoomView()->Control(res::IDC_ROOM_COUNTS))->text();
        QVERIFY2(counts.endsWith(QStringLiteral("T:%1").arg(kMax)), qPrintable(counts));
        // Sorted by sex, then pseudonym, as every list is.
        const QStringList texts = ListTexts(*list);
        QCOMPARE(texts.first(), QStringLiteral("Membre1"));
        QCOMPARE(texts.last(), QStringLiteral("Membre999"));

        // Past the bound a newcomer is not listed; the departure of someone
        // not listed asks for no new list; a listed member still changes.
        Receive(Joins(4 * kMax, 1) + "85\t1\tk" + std::to_string(kMax + 7) + "\n" + "85\t0\tk3\t2\tMembre3\t0\t30\t0\tLyon\n");
        QCOMPARE(m_room->Members().size(), std::size_t(kMax));
        QCOMPARE(list->FindKey("k" + std::to_string(4 * kMax)), -1);
        QCOMPARE(Sent("85"), 0);
        QCOMPARE(m_room->CategoryOf("k3"), 2);
        QCOMPARE(list->GetCount(), kMax);
        QCOMPARE(Notices(tooMany), 1);
        // One leaves: one newcomer takes the place.
        Receive("85\t1\tk10\n" + Joins(4 * kMax + 1, 2));
        QCOMPARE(m_room->Members().size(), std::size_t(kMax));
        QVERIFY(list->FindKey("k" + std::to_string(4 * kMax + 1)) >= 0);
        QCOMPARE(list->FindKey("k" + std::to_string(4 * kMax + 2)), -1);
        QCOMPARE(list->GetCount(), kMax);

        // A list within the bound is whole again, and a departure out of
        // step asks for the list again.
        Receive(MemberList(0, 3));
        QCOMPARE(ListTexts(*list), (QStringList{"Membre1", "Membre2", "Membre0"}));
        Receive("85\t1\tk99\n");
        QCOMPARE(Sent("85\n"), 1);
        QCOMPARE(Notices(tooMany), 1);
    }

    void aFloodOfArrivalsStopsAtTheBound()
    {
        constexpr int kMax = int(CVuroSalonDoc::kMaxMembers);
        Receive(MemberList(0, 10));
        Receive(Joins(10, 2 * kMax));
        QCOMPARE(m_room->Members().size(), std::size_t(kMax));
        QCOMPARE(m_room->Members().back().key, "k" + std::to_string(kMax - 1));
        QCOMPARE(RoomView()->Members()->GetCount(), kMax);
        QCOMPARE(Notices(Show(CVuroSalonDoc::TooManyMembersText())), 1);
        // The next room says so again.
        RoomInfo next;
        next.name = "Jazz";
        m_frame->OnRoomEntered(next, false, kRoom);
        Receive(MemberList(0, kMax + 1));
        QCOMPARE(Notices(Show(CVuroSalonDoc::TooManyMembersText())), 1);
        QCOMPARE(m_room->Lines().size(), std::size_t(1));
    }

    void theRoomDirectoryKeepsItsFirstRooms()
    {
        auto* directory = qobject_cast<CVuroSalonsDoc*>(
            m_frame->CreateWindow(m_frame->templates.roomDirectory, CChatFrame::kRoomDirectoryWindow, {}));
        QVERIFY(directory);
        constexpr int kMax = int(CVuroSalonsDoc::kMaxRooms);
        std::string line = "90";
        for (int i = 0; i < 3 * kMax; ++i)
            line += "\tSalon" + std::to_string(i) + "#" + std::to_string(i) + "\t\tOn discute\t" + std::to_string(i % 50);
        Receive(line + "\n");
        QCOMPARE(directory->Rooms().size(), std::size_t(kMax));
        QCOMPARE(directory->Rooms().back().name, "Salon" + std::to_string(kMax - 1));
        auto* view = qobject_cast<CVuroSalonsView*>(directory->Views().front());
        QCOMPARE(view->List()->GetCount(), kMax);
        QCOMPARE(Status<CVuroSalonsView>(directory, res::IDC_SALONS_STATUS),
                 QString::fromUtf8("%1 salons publics (liste tronquée)").arg(kMax));
        // Sorted by text, whatever the order received.
        QCOMPARE(Show(view->List()->GetText(0)), QStringLiteral("Salon0 (0) On discute"));
        QCOMPARE(Show(view->List()->GetText(1)), QStringLiteral("Salon1 (1) On discute"));
        QCOMPARE(Show(view->List()->GetText(2)), QStringLiteral("Salon10 (10) On discute"));
        // A list within the bound says nothing more.
        Receive("94\tJazz#1\t\tswing\t3\n");
        QCOMPARE(Status<CVuroSalonsView>(directory, res::IDC_SALONS_STATUS), QStringLiteral("1 salons permanents"));
    }

    void aSearchResultKeepsItsFirstPeople()
    {
        auto* found = qobject_cast<CVuroConnectesDoc*>(
            m_frame->CreateWindow(m_frame->templates.connectedUsers, CChatFrame::kConnectedUsersWindow, {}));
        QVERIFY(found);
        constexpr int kMax = int(CVuroConnectesDoc::kMaxResults);
        std::string line = "56\tMe:-2";
        for (int i = 0; i < 3 * kMax; ++i)
            line += "\tk" + std::to_string(i) + "\tMembre" + std::to_string(i) + "\t0\t30\t" + std::to_string(i % 3 - 1) +
                    "\tParis\tFrance#1\t4";
        Receive(line + "\n");
        QCOMPARE(found->Users().size(), std::size_t(kMax));
        QCOMPARE(found->Users().back().key, "k" + std::to_string(kMax - 1));
        auto* view = qobject_cast<CVuroConnectesView*>(found->Views().front());
        QCOMPARE(view->List()->GetCount(), kMax);
        QCOMPARE(Status<CVuroConnectesView>(found, res::IDC_CONNECTES_STATUS),
                 QString::fromUtf8("%1 personnes trouvées (liste tronquée)").arg(kMax));
        // Women first, then men, then the others; each alphabetical.
        QCOMPARE(Show(view->List()->GetText(0)), QStringLiteral("Membre1 - (Salon France - 1)"));
        QCOMPARE(Show(view->List()->GetText(kMax - 1)), QStringLiteral("Membre999 - (Salon France - 1)"));
        Receive("56\tMe:1\tk1\tZoe\t0\t20\tNice\tJazz#2\t4\n");
        QCOMPARE(Status<CVuroConnectesView>(found, res::IDC_CONNECTES_STATUS),
                 QString::fromUtf8("1 personnes trouvées"));
    }
};

QTEST_MAIN(TestFlood)
#include "tst_flood.moc"
