// Strangers' private messages held as requests in the room window's bar:
// each line enters as bytes on a logged-in connection's in-memory socket and
// goes the whole inbound way into the main window; the test reads what the
// bar and the windows show and what went back on the wire. Time is the
// test's clock.
#include "net/RecordingManager.h"

#include "app/DialogueRequests.h"
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/DialogueRequestBar.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"

#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

#include <chrono>

namespace {

constexpr int kRoom = 1025;
using Clock = std::chrono::steady_clock;
using framework::ChatOptions;
using namespace std::chrono_literals;

// A private message of that sender: mode and colour as two digits each.
std::string Private(const std::string& key, const std::string& pseudo, const std::string& text,
                    const std::string& style = "0100", int code = 72)
{
    // Builds one inbound line: the code, the sender's key, a 0 field and the pseudonym, each
    // followed by a tab, then the style digits run straight into the text with no tab. For
    // example, Private("s1", "Sophie", "tu es la ?", "0203") gives "72\ts1\t0\tSophie\t0203tu es
    // la ?\n", which heldThenAccepted reads back as mode 2, colour 3. The closing newline lets
    // several lines be concatenated into one delivery.
    return std::to_string(code) + "\t" + key + "\t0\t" + pseudo + "\t" + style + text + "\n";
}

QString Show(const std::string& text)
{
    // Document texts hold Windows-1252 bytes, so each text is converted before it is compared with
    // a QString literal; otherwise accented characters would not match.
    return framework::FromCp1252(text);
}

} // namespace

// Every test gets a fresh application, room window and logged-in connection from init, and cleanup
// tears them all down. Requests, blocks and recorded sends therefore never carry from one test to
// the next; only the options singleton is shared, and init and cleanup reset it.
class TestRequestBar : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSocketFactory> m_sockets; // outlives the connections
    // Owns the whole application. Resetting it destroys the main window and every document, so the
    // raw pointers below are valid only between init and cleanup.
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    CVuroSalonDoc* m_room = nullptr;
    // The frame reads time only through the clock installed in init. Tests move time by adding to
    // this value, so the ten-minute expiry and the one-hour block are crossed at exact instants
    // without waiting.
    Clock::time_point m_now = Clock::time_point() + 1000h;

    // Hands the bytes to the factory's current socket, so they take the full inbound path:
    // parsing, session manager, main window, room document and bar.
    void Receive(const std::string& bytes) { m_sockets->current->Deliver(bytes); }

    // The commands the connection sent since the login that start with prefix.
    int Sent(const std::string& prefix) const
    {
        // rfind(prefix, 0) matches only at position 0, so each command is counted once, and only
        // when it starts with the prefix. Commands that merely contain it are not counted. The
        // list was cleared after login, so the login's own commands never count.
        int n = 0;
        for (const std::string& send : m_sockets->sends)
            n += send.rfind(prefix, 0) == 0;
        return n;
    }

    // What the main window's timer does each time it goes off.
    void Tick()
    {
        // The event carries the frame's own timer id, so the frame treats it as its periodic
        // timer. Together with m_now, this runs request expiry at an instant the test chooses.
        QTimerEvent tick(m_frame->TimerId());
        QCoreApplication::sendEvent(m_frame, &tick);
    }

    // Takes the room document's first view; qobject_cast yields null if that view is not a room
    // view.
    CVuroSalonView* RoomView() const { return qobject_cast<CVuroSalonView*>(m_room->Views().front()); }
    CDialogueRequestBar* Bar() const { return RoomView()->RequestBar(); }
    // Uses isHidden rather than isVisible because most tests never show the main window. A child
    // of a hidden window always reports isVisible as false, even when the bar itself has been
    // shown.
    bool BarShown() const { return !Bar()->isHidden(); }
    // Clicks the real button, so the answer takes the same signal path as a user's click.
    void Answer(CDialogueRequestBar::Answer answer) { Bar()->Button(answer)->click(); }

    int DialogueCount() const
    {
        // Counts only dialogue documents that are not closed, so a closed one still listed by the
        // template does not count as an open window.
        int n = 0;
        for (framework::Document* document : m_frame->templates.privateDialogue->Documents())
            n += !document->IsClosed();
        return n;
    }

    static QStringList Texts(const CVuroPVDoc* dialogue)
    {
        QStringList texts;
        for (const ChatLine& line : dialogue->Lines())
            texts << Show(line.text);
        return texts;
    }

    // The option lives in a process-wide singleton that outlives the application. That is why init
    // turns it on and cleanup turns it off again.
    void SetOption(bool on) { ChatOptions::Instance().Set(ChatOptions::StrangerRequestsOption, on); }

private slots:
    // Test mode moves writable standard locations to test-specific ones, so options written during
    // the run stay out of the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Set before the application starts, so every test begins with strangers' messages held;
        // only neverHeld changes it, row by row.
        SetOption(true);
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // Installed before any line arrives, so every arrival and block time the frame records
        // comes from m_now.
        m_frame->SetClock([this] { return m_now; });
        // The room window is created under kRoom before any connection exists. The connection
        // created below must receive the same number, which the QCOMPARE checks, or none of its
        // events would reach m_room.
        m_room = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, kRoom, "demo"));
        QVERIFY(m_room);
        QVERIFY(m_frame->CreateWindow(m_frame->templates.friends, CChatFrame::kFriendsWindow, "demo"));
        m_sockets = std::make_unique<FakeSocketFactory>();
        // The factory is installed before CreateConnection, so the connection's socket is an
        // in-memory one whose sends are recorded.
        CAsyncSocket::SetFactory(m_sockets.get());
        CChatSessionManager* sessions = m_frame->GetSessionManager();
        QCOMPARE(sessions->CreateConnection(), kRoom);
        QVERIFY(LoginInMemory(*sessions, *m_sockets, kRoom));
        // After this, Sent and sends.size() see only commands caused by the test itself.
        m_sockets->sends.clear();
        // Cleared so that IsModified later reflects only the mark a held request leaves.
        m_room->SetModifiedFlag(false);
    }

    void cleanup()
    {
        // The order matters. The application goes first, so connections close while their sockets
        // still exist; deferred deletions are flushed next; only then is the factory freed.
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_sockets.reset();
        // Turned off so the shared singleton does not carry the option into whatever runs next.
        SetOption(false);
    }

    void heldThenAccepted()
    {
        // Two lines from the same key make one request, not two: the bar shows the first text and
        // an empty count.
        Receive(Private("s1", "Sophie", "bonjour"));
        Receive(Private("s1", "Sophie", "tu es la ?", "0203"));
        // No window: the room's bar asks, the server is asked once who she is.
        QCOMPARE(DialogueCount(), 0);
        QVERIFY(BarShown());
        QCOMPARE(Bar()->Text(), QStringLiteral("Sophie souhaite dialoguer : bonjour"));
        QCOMPARE(Bar()->CountText(), QString());
        // A single record request goes out for s1 despite the two lines, and nothing else is sent.
        QCOMPARE(Sent("82\ts1\n"), 1);
        QCOMPARE(int(m_sockets->sends.size()), 1);
        QVERIFY(m_room->IsModified());
        QVERIFY(m_room->PrivatePartners().empty());

        // The server's answer about s1 updates the waiting request in place, adding age, sex and
        // town to its description before the user answers.
        Receive("82\ts1\t3\t31\t0\tLyon\n");
        QCOMPARE(Bar()->Text(), QStringLiteral("Sophie (31, F, Lyon) souhaite dialoguer : bonjour"));
        // A third line while she waits joins the same request rather than replacing its shown
        // text.
        Receive(Private("s1", "Sophie", "allo"));

        // Accept opens the dialogue with every held line in arrival order. Each line keeps its own
        // style ("0203" became mode 2, colour 3), and the partner details already received are
        // carried over, so no second record request is needed.
        Answer(CDialogueRequestBar::Accept);
        CVuroPVDoc* dialogue = m_frame->FindDialogue(kRoom, "s1");
        QVERIFY(dialogue);
        QCOMPARE(Texts(dialogue), (QStringList{"bonjour", "tu es la ?", "allo"}));
        QCOMPARE(dialogue->Lines()[1].mode, 2);
        QCOMPARE(dialogue->Lines()[1].colour, 3);
        QCOMPARE(Show(dialogue->Lines()[0].senderPseudo), QStringLiteral("Sophie"));
        QCOMPARE(dialogue->Lines()[0].highlight, 0);
        QCOMPARE(dialogue->Partner().age, 31);
        QCOMPARE(Show(dialogue->Partner().town), QStringLiteral("Lyon"));
        QVERIFY(dialogue->PartnerInfoReceived());
        QCOMPARE(m_room->PrivatePartners().size(), std::size_t(1));
        QVERIFY(!BarShown());
        // Accepting says nothing to the server.
        QCOMPARE(int(m_sockets->sends.size()), 1);
        // The dialogue is open: her next lines go straight in.
        Receive(Private("s1", "Sophie", "super"));
        QCOMPARE(Texts(dialogue).last(), QStringLiteral("super"));
        // Still one record request in all: a line for a dialogue that is already open asks for
        // nothing.
        QCOMPARE(Sent("82\t"), 1);
        QVERIFY(!BarShown());
    }

    void twoRequestsInTheBar()
    {
        // Marc's details reach the room before his message, which is why his request is fully
        // described without waiting for an answer. His record is still requested, as the count of
        // 2 below shows.
        Receive("85\t-1\tm1\t0\tMarc\t0\t40\t1\tNice\n");
        Receive(Private("s1", "Sophie", "bonjour"));
        Receive(Private("m1", "Marc", "un message bien plus long que ce que la barre montre, avec des mots "
                                      "et encore des mots pour finir"));
        // The oldest is shown, the other counted; a member of the room is
        // known at once.
        QCOMPARE(Bar()->Text(), QStringLiteral("Sophie souhaite dialoguer : bonjour"));
        // The count is the number waiting behind the shown request. Two requests give "+1"; one
        // gives an empty string, not "+0".
        QCOMPARE(Bar()->CountText(), QStringLiteral("+1 en attente"));
        QCOMPARE(Sent("82\t"), 2);
        Answer(CDialogueRequestBar::Ignore);
        // Here Text() itself ends in the ellipsis, so the message is shortened when the request
        // text is built, whatever the bar's width. The width-based cut applies only to ShownText,
        // as aLongRequestIsCutToTheBar shows.
        QCOMPARE(Bar()->Text(), QString::fromUtf8("Marc (40, H, Nice) souhaite dialoguer : un message bien plus "
                                                  "long que ce que la barre montre, avec…"));
        QCOMPARE(Bar()->CountText(), QString());
        QVERIFY(BarShown());
        Answer(CDialogueRequestBar::Ignore);
        QVERIFY(!BarShown());
    }

    void theBarTakesTheTopOfTheWindow()
    {
        // The window is shown and exposed so that layouts run and geometries are real; a hidden
        // window's children are not laid out.
        m_frame->resize(900, 700);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        // The viewport's top before any request is exactly the place the bar must take.
        const int formTop = RoomView()->viewport()->geometry().top();
        Receive(Private("s1", "Sophie", "bonjour"));
        QVERIFY(Bar()->isVisible());
        // The form moves down under the bar rather than hide behind it.
        const QRect bar = Bar()->geometry();
        QCOMPARE(bar.top(), formTop);
        // bottom() + 1 because QRect::bottom is top + height - 1, so the form starts on the first
        // row under the bar.
        QCOMPARE(RoomView()->viewport()->geometry().top(), bar.bottom() + 1);
        QCOMPARE(bar.width(), RoomView()->width());
        Answer(CDialogueRequestBar::Ignore);
        QVERIFY(!Bar()->isVisible());
        QCOMPARE(RoomView()->viewport()->geometry().top(), formTop);
    }

    void aLongRequestIsCutToTheBar()
    {
        // A bar on its own, outside any window, so only its own width decides the cut.
        CDialogueRequestBar bar;
        ChatUser sender;
        sender.pseudo = "Quelqu'un";
        const std::string text = CDialogueRequestBar::RequestText(sender, false, "bonjour, tu viens souvent ici ?");
        bar.ShowRequest(kRoom, "q1", text, 0);
        // 2000 pixels wider than the size hint leaves room for the whole text, which must then be
        // shown uncut.
        bar.resize(bar.sizeHint().width() + 2000, bar.sizeHint().height());
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.ShownText(), Show(text));
        // Narrow, the text ends in an ellipsis; the whole of it stays in the tip.
        bar.resize(bar.Button(CDialogueRequestBar::Accept)->width() * 5, bar.height());
        // The shown text is recomputed only once the resize is processed, so QTRY_VERIFY runs the
        // event loop until the text changes or it times out.
        QTRY_VERIFY(bar.ShownText() != Show(text));
        QVERIFY2(bar.ShownText().endsWith(QChar(0x2026)), qPrintable(bar.ShownText()));
        // chopped(1) drops the ellipsis; what remains must be a prefix of the full text, so the
        // cut falls only at the end.
        QVERIFY(Show(text).startsWith(bar.ShownText().chopped(1)));
        QCOMPARE(bar.Text(), Show(text));
    }

    void ignoredSaysNothing()
    {
        Receive(Private("s1", "Sophie", "bonjour"));
        // Snapshot taken after the request's own record request; comparing the whole list
        // afterwards proves Ignore sent nothing.
        const auto sent = m_sockets->sends;
        Answer(CDialogueRequestBar::Ignore);
        QVERIFY(!BarShown());
        QCOMPARE(DialogueCount(), 0);
        QCOMPARE(m_sockets->sends, sent);
        // Her next line is a new request.
        Receive(Private("s1", "Sophie", "pourquoi ?"));
        QCOMPARE(Bar()->Text(), QStringLiteral("Sophie souhaite dialoguer : pourquoi ?"));
        // Ignoring kept no memory of her: her next line is a new request and triggers a second
        // record request.
        QCOMPARE(Sent("82\ts1\n"), 2);
    }

    void blockedForAnHour()
    {
        Receive(Private("s1", "Sophie", "bonjour"));
        Receive(Private("s2", "Zoe", "salut"));
        // Block applies to the shown request, Sophie's, and Zoe's comes forward.
        Answer(CDialogueRequestBar::Block);
        QCOMPARE(Bar()->Text(), QStringLiteral("Zoe souhaite dialoguer : salut"));
        Answer(CDialogueRequestBar::Ignore);
        const auto sent = m_sockets->sends;
        // After 59 minutes she is still blocked: her line leaves no bar and no dialogue.
        m_now += 59min;
        Receive(Private("s1", "Sophie", "reponds"));
        // Running the expiry pass at 59 minutes does not lift the block either.
        m_frame->ExpireDialogueRequests();
        QVERIFY(!BarShown());
        QCOMPARE(DialogueCount(), 0);
        // Nothing on the wire: neither the record nor the server's ignore list.
        QCOMPARE(m_sockets->sends, sent);
        QVERIFY(m_room->IgnoreList().empty());
        ChatUser sophie;
        sophie.key = "s1";
        QVERIFY(!m_room->IsIgnored(sophie));
        // An hour on, she is a stranger like any other.
        m_now += 1min;
        Receive(Private("s1", "Sophie", "re"));
        QVERIFY(BarShown());
        QCOMPARE(Bar()->Text(), QStringLiteral("Sophie souhaite dialoguer : re"));
        // Two record requests in all, the first from before the block, so nothing was requested
        // for her while she was blocked.
        QCOMPARE(Sent("82\ts1\n"), 2);
        QCOMPARE(Sent("18\t"), 0);
    }

    void requestsExpireAfterTenMinutes()
    {
        Receive(Private("s1", "Sophie", "bonjour"));
        m_now += 4min;
        Receive(Private("s2", "Zoe", "salut"));
        // Sophie arrived at 0 and Zoe at 4 min. At 9 min 59 s neither has waited ten minutes, so
        // both remain.
        m_now += 5min + 59s;
        Tick();
        QCOMPARE(Bar()->Text(), QStringLiteral("Sophie souhaite dialoguer : bonjour"));
        QCOMPARE(Bar()->CountText(), QStringLiteral("+1 en attente"));
        // At exactly 10 min Sophie's request expires; reaching ten minutes is enough. Zoe's comes
        // forward, alone.
        m_now += 1s;
        Tick();
        QCOMPARE(Bar()->Text(), QStringLiteral("Zoe souhaite dialoguer : salut"));
        QCOMPARE(Bar()->CountText(), QString());
        // At 14 min Zoe has waited ten minutes too, so the bar empties and no dialogue was ever
        // opened.
        m_now += 4min;
        Tick();
        QVERIFY(!BarShown());
        QCOMPARE(DialogueCount(), 0);
    }

    void neverHeld_data()
    {
        // Bytes delivered before the message; an empty string delivers nothing.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("code");
        QTest::newRow("option off") << "" << false << 72;
        // A friends line naming key s1; the next row names another key with the same pseudonym,
        // and the message is still not held.
        QTest::newRow("friend") << "332\t0\ts1\tSophie\t0\t31\t0\tLyon\t\n" << true << 72;
        QTest::newRow("friend known by pseudonym") << "332\t0\tother\tSophie\t0\t31\t0\tLyon\t\n" << true << 72;
        // Code 73 in place of 72, the user's own line according to the row name, is never held
        // either.
        QTest::newRow("the user's own line") << "" << true << 73;
    }
    void neverHeld()
    {
        QFETCH(QString, setup);
        QFETCH(bool, option);
        QFETCH(int, code);
        SetOption(option);
        Receive(setup.toStdString());
        Receive(Private("s1", "Sophie", "bonjour", "0100", code));
        // As ever: the window opens and the record is asked for.
        QVERIFY(!BarShown());
        CVuroPVDoc* dialogue = m_frame->FindDialogue(kRoom, "s1");
        QVERIFY(dialogue);
        QCOMPARE(Texts(dialogue), QStringList{"bonjour"});
        // Even when nothing is held, the record of the sender is requested once.
        QCOMPARE(Sent("82\ts1\n"), 1);
    }

    void openDialoguesAndRoomLinesAreNeverHeld()
    {
        ChatUser sophie;
        sophie.key = "s1";
        sophie.pseudo = "Sophie";
        // A dialogue opened before her first line takes that line straight in.
        m_frame->OpenPrivateDialogue(sophie, kRoom);
        Receive(Private("s1", "Sophie", "bonjour"));
        QCOMPARE(Texts(m_frame->FindDialogue(kRoom, "s1")), QStringList{"bonjour"});
        // A code 70 line from the stranger s2 goes to the room's text, even though its text is
        // addressed to someone; room lines are never held.
        Receive("70\ts2\t0\tZoe\t0100Toto> tu es la ?\n");
        QCOMPARE(Show(m_room->Lines().back().text), QStringLiteral("Toto> tu es la ?"));
        QVERIFY(!BarShown());
        QCOMPARE(DialogueCount(), 1);
        // No record request at all: neither the open dialogue nor the room line asked for one.
        QCOMPARE(Sent("82\t"), 0);
    }

    void anIgnoredSenderIsDroppedFirst()
    {
        // The server's ignore list, holding s1 only, arrives before her message.
        Receive("18\t0\ts1\n");
        Receive(Private("s1", "Sophie", "bonjour"));
        // The ignore check comes before holding: no bar, no record request, no dialogue.
        QVERIFY(!BarShown());
        QCOMPARE(Sent("82\t"), 0);
        QCOMPARE(DialogueCount(), 0);
        // Ignored while she waits: her request goes with the server's new list.
        Receive(Private("s2", "Zoe", "salut"));
        Receive(Private("s3", "Lea", "coucou"));
        QCOMPARE(Bar()->CountText(), QStringLiteral("+1 en attente"));
        // The new list replaces the old one and adds s2, so Zoe's waiting request goes and Lea's
        // comes forward, alone.
        Receive("18\t0\ts1\ts2\n");
        QCOMPARE(Bar()->Text(), QStringLiteral("Lea souhaite dialoguer : coucou"));
        QCOMPARE(Bar()->CountText(), QString());
    }

    void theUserWritingFirstTakesTheWaitingLines()
    {
        Receive(Private("s1", "Sophie", "bonjour"));
        Receive(Private("s1", "Sophie", "tu es la ?"));
        ChatUser sophie;
        sophie.key = "s1";
        sophie.pseudo = "Sophie";
        // Opening the dialogue from the user's side collects her held lines in order and clears
        // the bar.
        m_frame->OpenPrivateDialogue(sophie, kRoom);
        QCOMPARE(Texts(m_frame->FindDialogue(kRoom, "s1")), (QStringList{"bonjour", "tu es la ?"}));
        QVERIFY(!BarShown());
        QCOMPARE(Sent("19\t0\ts1\n"), 1);
    }

    void aFloodOfStrangersIsBounded()
    {
        // 200 different strangers, then 200 more lines from f0, all in one delivery.
        std::string flood;
        for (int i = 0; i < 200; ++i)
            flood += Private("f" + std::to_string(i), "Inconnu" + std::to_string(i), "coucou");
        for (int i = 0; i < 200; ++i)
            flood += Private("f0", "Inconnu0", "encore " + std::to_string(i));
        Receive(flood);
        QCOMPARE(DialogueCount(), 0);
        const std::size_t kept = CDialogueRequests::kMaxRequests;
        // Only kMaxRequests requests are kept, and record requests go out only for kept senders,
        // so dropped senders cost nothing on the wire.
        QCOMPARE(Sent("82\t"), int(kept));
        // One kept request is shown, so the count is kept - 1.
        QCOMPARE(Bar()->CountText(), QStringLiteral("+%1 en attente").arg(int(kept) - 1));
        Answer(CDialogueRequestBar::Accept);
        // f0 offered 201 lines, but the accepted dialogue holds exactly kMaxLines of them.
        QCOMPARE(std::size_t(m_frame->FindDialogue(kRoom, "f0")->Lines().size()), CDialogueRequests::kMaxLines);
    }

    void disconnectingForgetsTheRequests()
    {
        Receive(Private("s1", "Sophie", "bonjour"));
        QVERIFY(BarShown());
        // Disconnecting hides the bar and also empties the room's waiting list.
        m_frame->DisconnectAll();
        QVERIFY(!BarShown());
        QVERIFY(m_frame->DialogueRequests().Waiting(kRoom).empty());

        // Back on line, her next line is a new request.
        QVERIFY(LoginInMemory(*m_frame->GetSessionManager(), *m_sockets, kRoom));
        Receive(Private("s1", "Sophie", "re"));
        QCOMPARE(Bar()->Text(), QStringLiteral("Sophie souhaite dialoguer : re"));
        // Nothing from before the disconnection survives: one request, no count.
        QCOMPARE(Bar()->CountText(), QString());
    }
};

QTEST_MAIN(TestRequestBar)
#include "tst_requestbar.moc"
