// A room window that loses its connection against razovevo-sim: it comes
// back by itself to its room and dialogues, but not after the user's
// disconnection, the server's limit of connections, or with the option off;
// and the chat logs that a session leaves on disk.
#include "SimHarness.h"
#include "support/DemoProfile.h"
#include "support/SentLines.h"

#include "app/ChatLogger.h"
#include "app/ReconnectController.h"
#include "app/SessionFrame.h"
#include "app/StartOptions.h"
#include "app/VuroClient3App.h"
#include "chat/VuroPVDoc.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "config/ConfigFile.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/SettingsStore.h"
#include "lists/VuroSalonsDoc.h"
#include "logs/ChatLog.h"
#include "net/WebPageOpener.h"
#include "res/Resource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using framework::ChatOptions;

namespace {

// Timeout in milliseconds for every wait in this file, passed both to QTest::qWaitFor and to the
// QTRY_*_WITH_TIMEOUT macros.
constexpr int kWait = 10000;
// Short enough for a test, long enough to be seen waiting.
constexpr int kFastFirstDelayMs = 50;

// Records each URL the program asks to open, in order, so a test can check it afterwards; cookies
// are accepted and dropped. StartApp installs it as the default service for each new application.
class RecordingBrowser : public IWebBrowserService {
public:
    void SetCookie(const std::string&, const std::string&, const std::string&) override {}
    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

} // namespace

// One simulator process serves all tests: initTestCase starts it and cleanupTestCase stops it.
// Each test gets a fresh application from init. cleanup tears that application and the peers down
// and waits until the server counts no users.
class TestReconnectEndToEnd : public QObject {
    Q_OBJECT

    SimProcess m_sim;
    // initTestCase makes this the current directory, so files written by relative path land in it
    // and vanish with the test run.
    QTemporaryDir m_dir;
    // Resetting it destroys the whole program. Every reset is followed by flushing DeferredDelete
    // events, so objects released with deleteLater are gone before the test goes on.
    std::unique_ptr<CVuroClient3App> m_app;
    // Points into the application's main window; it dangles after m_app.reset() until StartApp
    // sets it again.
    CSessionFrame* m_frame = nullptr;
    // Owns the extra users logged into the simulator, keeping their connections open; cleanup
    // clears it before waiting for the server's user count to reach zero.
    std::vector<std::unique_ptr<ChatUserProbe>> m_peers;
    RecordingBrowser m_browser;

    // Null when no room window is open; otherwise the first one, which is the window the tests
    // drive.
    CVuroSalonDoc* Room() const
    {
        const auto& docs = m_frame->templates.room->Documents();
        return docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
    }
    // qobject_cast yields null when FindDocument finds nothing or finds another type of document.
    CVuroSalonsDoc* Directory() const
    {
        return qobject_cast<CVuroSalonsDoc*>(m_frame->FindDocument(m_frame->templates.roomDirectory, 300, {}, false));
    }
    // Unlike m_said, this reads what the window holds now, so a rejoin that empties the window
    // empties this too. It needs a room window to exist.
    QStringList Lines() const
    {
        QStringList lines;
        for (const ChatLine& line : Room()->Lines())
            lines << framework::FromCp1252(line.text);
        return lines;
    }
    // Every line the room window has shown since it connected: rejoining
    // its room empties the window, not this.
    QStringList m_said;
    // Must run after Connect, because Room() has to exist. A room document opened later is not
    // followed, and Qt drops the connection when the document is destroyed.
    void Follow()
    {
        connect(Room(), &CVuroClient3Doc::lineAdded, this,
                [this](const ChatLine& line) { m_said << framework::FromCp1252(line.text); });
    }
    // Counts whole-line matches, so the same text shown twice counts twice.
    int CountOf(const QString& text) const { return int(m_said.count(text)); }
    // Takes Cp1252 bytes, the form the CReconnectController text helpers return, and converts them
    // before comparing.
    bool Said(const std::string& text) const { return m_said.contains(framework::FromCp1252(text)); }
    // Matches substrings with either capitalisation of the first letter, so any line that mentions
    // reconnecting counts.
    bool AnyReconnectionLine() const
    {
        for (const QString& line : m_said)
            if (line.contains(QStringLiteral("Reconnexion")) || line.contains(QStringLiteral("reconnexion")))
                return true;
        return false;
    }
    // Asks the simulator anew on each call, which is what lets the QTRY loops poll it until a line
    // appears.
    QList<QByteArray> Sent() const
    {
        return SentLines(m_sim.controlPort, m_frame->GetSessionManager(), Room()->GetWindowNumber()).Now();
    }
    // The simulator's reply is discarded.
    void Control(const QByteArray& command) { control(m_sim.controlPort, command); }

    // Logs in another user with a fixed profile. The returned pointer is owned by m_peers and
    // stays valid until cleanup. The tests check it with QVERIFY, since the login may give null.
    ChatUserProbe* Peer(const QByteArray& login, const QByteArray& pseudo)
    {
        Alias alias;
        alias.pseudo = pseudo;
        alias.sex = 0;
        alias.age = 28;
        alias.town = "Nice";
        m_peers.push_back(chatLogin(m_sim, login, "secret", alias));
        return m_peers.back().get();
    }

    // If RouteCommand fails, the && skips the wait. Being connected is not enough: the server must
    // also have given the window its own key.
    bool Connect()
    {
        return m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM)
            && QTest::qWaitFor(
                [&] { return Room() && Room()->State() == StateConnected && !Room()->Params().own.key.empty(); },
                kWait);
    }
    // Lines are recorded only from this point, after the connection is made, not during it.
    // JoinRoom goes through the directory document, and success means the window is named France
    // and lists at least one member.
    bool ConnectAndJoinFrance()
    {
        if (!Connect())
            return false;
        Follow();
        RoomInfo france;
        france.name = "France";
        france.number = 1;
        france.kind = 4;
        Directory()->JoinRoom(france, -1);
        return QTest::qWaitFor([&] { return Room()->Room().name == "France" && !Room()->Members().empty(); }, kWait);
    }

    // The old application is destroyed and flushed before the setting is written, and the write
    // comes before the new one is built. A QVERIFY failing here returns from this helper only, not
    // from the calling test.
    void StartApp(int firstDelayMs)
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        framework::SettingsStore::WriteProfileInt("Options", "ReconnectFirstDelayMs", firstDelayMs);
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // Stops the timer whose id the frame reports, before any test step runs.
        m_frame->killTimer(m_frame->TimerId());
        // Set after InitInstance, so every restarted application opens URLs through m_browser.
        CWebPageOpener::SetDefaultService(&m_browser);
    }

    // Builds the path from the logger's "demo" folder and today's date, the same path a log
    // written now would use.
    QString LogFile(CChatLog::Kind kind, const std::string& name) const
    {
        const CChatLog log(m_frame->ChatLogger()->FolderOf("demo"));
        return log.FileFor(kind, name, QDate::currentDate());
    }
    // Returns an empty string when the file cannot be opened, so the callers' contains checks fail
    // and print that empty log.
    static QString ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        // The store the program uses, before the first application object sets it.
        SetApplicationNames();
        // Qt's test mode sends standard locations to test folders, so the logs folder removed in
        // init is never the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // On failure, the simulator's start line is printed.
        QVERIFY2(m_sim.start({"--no-bots", "--seed", "5", "--ping-interval", "0"}), m_sim.startLine.constData());
        QDir::setCurrent(m_dir.path());
    }

    // Runs before each test. It writes settings aimed at the simulator's ports and resets the
    // three options to known values, all before the application starts, so each test starts from
    // the same state.
    void init()
    {
        QVERIFY(ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, DemoSettings(m_sim.httpPort, m_sim.chatPort)));
        ChatOptions::Instance().Set(ChatOptions::AutoReconnectOption, true);
        ChatOptions::Instance().Set(ChatOptions::ChatLogsOption, true);
        ChatOptions::Instance().Set(ChatOptions::RoomsComeBackOption, false);
        // Removing old logs means the log tests see only files written during the current test.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/logs").removeRecursively();
        StartApp(kFastFirstDelayMs);
        m_browser.urls.clear();
        m_said.clear();
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_peers.clear();
        // "OK 0" on the first reply line means no user is left on the server, so the next test
        // starts with no connections.
        QVERIFY(QTest::qWaitFor([&] { return control(m_sim.controlPort, "USERS").value(0) == "OK 0"; }, kWait));
    }

    // The simulator must exit with code 0.
    void cleanupTestCase() { QCOMPARE(m_sim.stop(), 0); }

    void aDropComesBackToTheRoomAndItsDialogues()
    {
        QVERIFY(ConnectAndJoinFrance());
        CVuroSalonDoc* room = Room();
        ChatUserProbe* alice = Peer("alice", "Alice");
        QVERIFY(alice);
        ChatUser partner;
        partner.key = alice->key.toStdString();
        partner.pseudo = "Alice";
        // The dialogue is tied to the room window's number, which is how a reconnection can find
        // and reopen it.
        m_frame->OpenPrivateDialogue(partner, room->GetWindowNumber());
        // Kept so the test can check that the login after the drop got a different key.
        const std::string oldKey = room->Params().own.key;

        // The simulator drops Pierrot's connection, so the loss comes from the server side, not
        // from the user.
        Control("CLOSE Pierrot");
        QTRY_VERIFY_WITH_TIMEOUT(Said(CReconnectController::CountdownText(kFastFirstDelayMs)), kWait);
        // Worked example: a 50 ms delay is shown as 1 s, not 0 s.
        QCOMPARE(CReconnectController::CountdownText(kFastFirstDelayMs), framework::ToCp1252(QStringLiteral("Reconnexion dans 1 s…")));
        QTRY_VERIFY_WITH_TIMEOUT(Said(CReconnectController::AttemptText(1)), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Said(CReconnectController::SuccessText()), kWait);
        // The same window, back in its room, with its dialogue reopened.
        QCOMPARE(Room(), room);
        QCOMPARE(room->GetWindowNumber(), 1025);
        QTRY_VERIFY_WITH_TIMEOUT(!room->Params().own.key.empty() && room->Params().own.key != oldKey, kWait);
        // Rejoining France and reopening the dialogue must both show up among the lines the
        // session sent after the reconnection.
        QTRY_VERIFY_WITH_TIMEOUT(Sent().contains("40\\tFrance#1\\t0"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(Sent().contains("19\\t0\\t" + alice->key), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!room->Members().empty(), kWait);
        QCOMPARE(room->GetTitle(), QStringLiteral("#France 1"));
        // After the success, no countdown is left pending for this window.
        QVERIFY(!m_frame->Reconnection()->IsWaiting(1025));

        // The login that succeeded started the back-off over: the next drop
        // waits the first delay again, and counts from the first attempt.
        Control("CLOSE Pierrot");
        // Two successes in all; the count of 2 on each countdown and attempt-1 line, and no
        // attempt 2, show that the second drop restarted the back-off.
        QTRY_COMPARE_WITH_TIMEOUT(CountOf(framework::FromCp1252(CReconnectController::SuccessText())), 2, kWait);
        QCOMPARE(CountOf(framework::FromCp1252(CReconnectController::CountdownText(kFastFirstDelayMs))), 2);
        QCOMPARE(CountOf(framework::FromCp1252(CReconnectController::AttemptText(1))), 2);
        QCOMPARE(CountOf(framework::FromCp1252(CReconnectController::AttemptText(2))), 0);
        QTRY_COMPARE_WITH_TIMEOUT(room->State(), int(StateConnected), kWait);
    }

    void disconnectionGivesNoRetry()
    {
        QVERIFY(ConnectAndJoinFrance());
        // The state is checked right after the command, with no wait: this disconnection takes
        // effect at once.
        QVERIFY(m_frame->RouteCommand(res::ID_DISCONNECT));
        QCOMPARE(Room()->State(), int(StateIdle));
        QVERIFY(!m_frame->Reconnection()->IsWaiting(1025));
        QVERIFY(!AnyReconnectionLine());
    }

    void tooManyConnectionsGivesNoRetry()
    {
        QVERIFY(ConnectAndJoinFrance());
        // The simulator sends Pierrot the server message this test is named after.
        Control("SEND Pierrot 14");
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateIdle), kWait);
        QVERIFY(!m_frame->Reconnection()->IsWaiting(1025));
        QVERIFY(!AnyReconnectionLine());
    }

    void optionOffGivesNoRetry()
    {
        // Turned off before connecting, so the whole session runs with automatic reconnection off.
        ChatOptions::Instance().Set(ChatOptions::AutoReconnectOption, false);
        QVERIFY(ConnectAndJoinFrance());
        Control("CLOSE Pierrot");
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateIdle), kWait);
        QVERIFY(!m_frame->Reconnection()->IsWaiting(1025));
        QVERIFY(!AnyReconnectionLine());
    }

    void disconnectionOrClosingStopsTheCountdown()
    {
        // Replaces the application init started, this time with a one-minute first delay.
        StartApp(60000);
        QVERIFY(ConnectAndJoinFrance());
        Control("CLOSE Pierrot");
        // A minute, give or take the schedule's jitter.
        const QRegularExpression countdown(QStringLiteral("^Reconnexion dans (\\d+) s…$"));
        QTRY_VERIFY_WITH_TIMEOUT(m_said.filter(countdown).size() == 1, kWait);
        const int seconds = countdown.match(m_said.filter(countdown).front()).captured(1).toInt();
        // Worked example: 60000 ms plus or minus the jitter bounds gives a count between 54 and 66
        // seconds.
        QVERIFY2(seconds >= 54 && seconds <= 66, qPrintable(QString::number(seconds)));
        QVERIFY(m_frame->Reconnection()->IsWaiting(1025));
        // The count goes down in place, on the screen too, and is said once.
        const QString next = QStringLiteral("Reconnexion dans %1 s…").arg(seconds - 1);
        // The next count becomes the last line of the window, replacing the previous one.
        QTRY_COMPARE_WITH_TIMEOUT(Lines().back(), next, kWait);
        auto* view = qobject_cast<CVuroSalonView*>(Room()->Views().front());
        QVERIFY(view);
        QVERIFY(view->Text()->toPlainText().endsWith(next + QLatin1Char('\n')));
        QVERIFY2(!view->Text()->toPlainText().contains(QStringLiteral("Reconnexion dans %1 s").arg(seconds)), qPrintable(view->Text()->toPlainText()));
        // Still one counted line: the updates in place are not reported through lineAdded.
        QCOMPARE(m_said.filter(countdown).size(), 1);
        // Disconnecting while the countdown waits cancels it and shows the stopped text.
        QVERIFY(m_frame->RouteCommand(res::ID_DISCONNECT));
        QVERIFY(!m_frame->Reconnection()->IsWaiting(1025));
        QVERIFY(Said(CReconnectController::StoppedText()));

        // Back by hand, dropped again, and the window closed while it waits.
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateConnected), kWait);
        Control("CLOSE Pierrot");
        QTRY_VERIFY_WITH_TIMEOUT(m_frame->Reconnection()->IsWaiting(1025), kWait);
        // Closing the document cancels the pending retry at once, with no wait.
        Room()->OnCloseDocument();
        QVERIFY(!m_frame->Reconnection()->IsWaiting(1025));
    }

    void theSessionIsReadBackFromTheLogs()
    {
        QVERIFY(ConnectAndJoinFrance());
        ChatUserProbe* alice = Peer("alice", "Alice");
        QVERIFY(alice);
        // Alice joins France too, so the room then has two members.
        alice->chat.sendLine("40\tFrance#1\t0");
        QTRY_VERIFY_WITH_TIMEOUT(Room()->Members().size() == 2, kWait);
        alice->chat.sendLine("70\t0311Coucou la salle");
        QTRY_VERIFY_WITH_TIMEOUT(Lines().contains(QStringLiteral("Coucou la salle")), kWait);
        // A private line addressed to this window's own key, which opens a dialogue on our side.
        alice->chat.sendLine("72\t" + QByteArray(Room()->Params().own.key.c_str()) + "\t0100Salut en prive");
        CVuroPVDoc* dialogue = nullptr;
        // The assignment inside the condition keeps the last lookup, so dialogue is usable after
        // the wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialogue = qobject_cast<CVuroPVDoc*>(m_frame->FindDocument(m_frame->templates.privateDialogue,
                                                                        1025, alice->key.toStdString(), true)))
                && !dialogue->Lines().empty(),
            kWait);
        // Closing the dialogue writes its lines at once.
        dialogue->OnCloseDocument();
        // Flushing deferred deletes lets the closing finish before the file is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString dialogueLog = ReadAll(LogFile(CChatLog::Kind::Private, "Alice"));
        QVERIFY2(dialogueLog.contains(QStringLiteral("Alice")) && dialogueLog.contains(QStringLiteral("Salut en prive")),
                 qPrintable(dialogueLog));

        // Leaving the program writes the room's.
        const QString roomPath = LogFile(CChatLog::Kind::Room, "France");
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString roomLog = ReadAll(roomPath);
        QVERIFY2(roomLog.contains(QStringLiteral("Alice")) && roomLog.contains(QStringLiteral("Coucou la salle")),
                 qPrintable(roomLog));
        // Leaves a running application behind, as init does, before cleanup.
        StartApp(kFastFirstDelayMs);
    }

    void optionOffWritesNothing()
    {
        ChatOptions::Instance().Set(ChatOptions::ChatLogsOption, false);
        QVERIFY(ConnectAndJoinFrance());
        // Taken while the application still exists, since ChatLogger goes away with it.
        const QString folder = m_frame->ChatLogger()->FolderOf("demo");
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The test passes if the folder was never made or holds no files.
        QVERIFY(!QDir(folder).exists() || QDir(folder).entryList(QDir::Files).isEmpty());
        StartApp(kFastFirstDelayMs);
    }

    QStringList RoomTitles() const
    {
        QStringList titles;
        for (framework::Document* document : m_frame->templates.room->Documents())
            titles << document->GetTitle();
        // Sorting makes the comparison independent of the order of the windows.
        titles.sort();
        return titles;
    }

    void roomsComeBackWithTheNextConnection()
    {
        QVERIFY(ConnectAndJoinFrance());
        RoomInfo paris;
        paris.name = "Paris";
        paris.number = 3;
        paris.kind = 4;
        Directory()->JoinRoom(paris, -1);
        QTRY_COMPARE_WITH_TIMEOUT(RoomTitles(), (QStringList{"#France 1", "#Paris 3"}), kWait);
        m_frame->close();  // quitting remembers the open rooms
        // The server must count no users before the next start.
        QTRY_COMPARE_WITH_TIMEOUT(control(m_sim.controlPort, "USERS").value(0), QByteArray("OK 0"), kWait);

        // Option off: the next connection is a window without a room, as always.
        StartApp(kFastFirstDelayMs);
        QVERIFY(Connect());
        QCOMPARE(RoomTitles(), QStringList{"Aucun Salon"});
        // Destroying the application directly, unlike closing the frame, leaves the remembered
        // rooms as they were.
        m_app.reset();  // not quit through the window: what was kept stays
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE_WITH_TIMEOUT(control(m_sim.controlPort, "USERS").value(0), QByteArray("OK 0"), kWait);

        ChatOptions::Instance().Set(ChatOptions::RoomsComeBackOption, true);
        StartApp(kFastFirstDelayMs);
        // One connect command brings back both remembered rooms as two windows.
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QTRY_COMPARE_WITH_TIMEOUT(RoomTitles(), (QStringList{"#France 1", "#Paris 3"}), kWait);
        // On the server, each connection is in its room.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QStringList now;
                // Skips the status line; value(3) gives an empty field when a user line has fewer
                // fields.
                for (const QByteArray& user : control(m_sim.controlPort, "USERS").mid(1))
                    now << QString::fromLatin1(user.split('\t').value(3));
                now.sort();
                return now.size() == 2 && now[0].contains(QStringLiteral("France"))
                    && now[1].contains(QStringLiteral("Paris"));
            }(),
            kWait);
        // Taken: a further connection opens a window without a room.
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QTRY_COMPARE_WITH_TIMEOUT(RoomTitles(), (QStringList{"#France 1", "#Paris 3", "Aucun Salon"}), kWait);
    }

    void theLogsFolderOpensOnTheDesktop()
    {
        // The command goes through the browser service, so m_browser records exactly one URL.
        QVERIFY(m_frame->RouteCommand(res::ID_OPEN_LOGS_FOLDER));
        QCOMPARE(m_browser.urls.size(), std::size_t(1));
        const QString folder = m_frame->ChatLogger()->LogsFolder();
        // The URL must be a local file URL naming the logs folder, and the folder must exist once
        // the command returns.
        QCOMPARE(QUrl(QString::fromStdString(m_browser.urls.front())).toLocalFile(), folder);
        QVERIFY(QDir(folder).exists());
    }
};

// The moc include is needed because the test class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestReconnectEndToEnd)
#include "tst_reconnect_e2e.moc"
