// The windows of a new connection against the login, with the real
// application and scripted web and chat servers on loopback: the first
// connection opens before any window is built, and once the login ends the
// user sees what he always saw: the room window with every step of the
// login, then the friends, connected users and room directory windows, in
// that order, the room window active. A slow service gets the windows while
// the login waits; a login that fails at once gets them too.

#include <QtTest>

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "NetTestSupport.h"
#include "RecordingManager.h"
#include "SocketWatch.h"
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/VuroSalonDoc.h"
#include "config/ConfigFile.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "res/Resource.h"
#include "support/DemoProfile.h"
#include "support/LoginSteps.h"

namespace {

constexpr int kWait = 10000;

}  // namespace

class TestLoginWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    std::unique_ptr<SocketWatch> m_watch;
    std::unique_ptr<ScriptedServer> m_web, m_chat;

    CVuroSalonDoc* Room() const
    {
        const auto& docs = m_frame->templates.room->Documents();
        return docs.empty() ? nullptr : qobject_cast<CVuroSalonDoc*>(docs.front());
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (const ChatLine& line : Room()->Lines())
            lines << framework::FromCp1252(line.text);
        return lines;
    }
    static QMdiSubWindow* FrameOf(framework::Document* document)
    {
        if (!document || document->Views().empty())
            return nullptr;
        return document->Views().front()->ParentFrame();
    }
    // The windows in the order of the tab bar, by document class.
    QStringList Windows() const
    {
        QStringList kinds;
        for (QMdiSubWindow* window : m_frame->MdiClient()->subWindowList()) {
            auto* view = qobject_cast<framework::FormView*>(window->widget());
            kinds << (view && view->GetDocument() ? view->GetDocument()->metaObject()->className() : "?");
        }
        return kinds;
    }
    // Waits for the head of a request (a body may follow it).
    static bool ReadRequest(QTcpSocket* peer)
    {
        QByteArray got;
        return QTest::qWaitFor(
            [&] {
                got += peer->readAll();
                return got.contains("\r\n\r\n");
            },
            kWait);
    }
    // Answers one web exchange: waits for the request, sends the answer.
    bool AnswerWeb(const char* answer)
    {
        QTcpSocket* peer = m_web->Next();
        if (!peer || !ReadRequest(peer))
            return false;
        ScriptedServer::Write(peer, answer);
        return true;
    }
    bool AnswerRest()
    {
        for (const char* answer : {kOkAnswer, kOkAnswer, kTempIdAnswer})
            if (!AnswerWeb(answer))
                return false;
        QTcpSocket* chat = m_chat->Next();
        if (!chat)
            return false;
        ScriptedServer::Write(chat, "100\tBienvenue sur le chat\n");
        return true;
    }
    void CheckEndState()
    {
        QCOMPARE(Windows(), (QStringList{"CVuroSalonDoc", "CVuroAmisDoc", "CVuroConnectesDoc", "CVuroSalonsDoc"}));
        QCOMPARE(m_frame->MdiClient()->activeSubWindow(), FrameOf(Room()));
        QVERIFY(FrameOf(Room())->updatesEnabled());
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
        m_web = std::make_unique<ScriptedServer>();
        m_chat = std::make_unique<ScriptedServer>();
        QVERIFY(ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, DemoSettings(m_web->Port(), m_chat->Port())));
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        m_frame->killTimer(m_frame->TimerId());
        m_watch = std::make_unique<SocketWatch>(*CAsyncSocket::GetFactory(), *m_frame->MdiClient());
        CAsyncSocket::SetFactory(m_watch.get());
    }

    void cleanup()
    {
        m_app.reset();
        CAsyncSocket::SetFactory(nullptr);
        m_watch.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_web.reset();
        m_chat.reset();
    }

    void firstConnectionOpensBeforeTheWindows()
    {
        framework::ScopedScriptedPrompts prompts;
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QCOMPARE(m_watch->windowsAtFirstConnect, 0);
        // The room window is there when the command returns.
        QVERIFY(Room());
        QCOMPARE(Room()->GetWindowNumber(), 1025);
        QCOMPARE(Room()->GetWindowKey(), std::string("demo"));
        QCOMPARE(m_frame->RoomWindowCount(), 1);
        QVERIFY(AnswerWeb(kLoginAnswer));
        QVERIFY(AnswerRest());
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateConnected), kWait);
        QCOMPARE(Lines(), kLoginSteps);
        CheckEndState();
        QVERIFY(prompts->shown.empty());
    }

    void slowServiceGetsTheWindowsWhileTheLoginWaits()
    {
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QTcpSocket* peer = m_web->Next();
        QVERIFY(peer);
        QVERIFY(ReadRequest(peer));
        // No answer yet: the windows come all the same, with the steps so far.
        QTRY_COMPARE_WITH_TIMEOUT(Windows().size(), qsizetype(4), kWait);
        QCOMPARE(Room()->State(), int(StateLoginRequested));
        QCOMPARE(Lines(), kLoginSteps.mid(0, 2));
        ScriptedServer::Write(peer, kLoginAnswer);
        QVERIFY(AnswerRest());
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateConnected), kWait);
        QCOMPARE(Lines(), kLoginSteps);
        CheckEndState();
    }

    void loginFailingAtOnceGetsEveryWindow()
    {
        m_web.reset();  // nobody listens: the connection is refused
        QVERIFY(m_frame->RouteCommand(res::ID_CONNECT_NEW_ROOM));
        QTRY_COMPARE_WITH_TIMEOUT(Room()->State(), int(StateIdle), kWait);
        QCOMPARE(Lines(), (QStringList{"Demande du cookie...", "La connexion avec le serveur a été interrompue.",
                                       "Connexion impossible."}));
        CheckEndState();
    }
};

QTEST_MAIN(TestLoginWindows)
#include "test_login_windows.moc"
