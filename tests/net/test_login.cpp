// The login sequence over real loopback sockets, against a
// scripted web server and chat server (QTcpServer in the test), directly
// and through a real HTTP proxy (tinyproxy, when installed).

#include <QtTest>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "RecordingManager.h"
#include "framework/QtAsyncSocket.h"

namespace {
const char* kFixed =
    "Content-Type: application/x-www-form-urlencoded\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98; Win 9x 4.90)\r\n"
    "Accept: */*\r\n"
    "Accept-Language: fr\r\n";

QByteArrayList ToList(const std::vector<std::string>& v)
{
    QByteArrayList l;
    for (const auto& s : v)
        l << Q(s);
    return l;
}

QByteArrayList Tail(const std::vector<std::string>& v, qsizetype n)
{
    QByteArrayList all = ToList(v);
    return all.mid(std::max<qsizetype>(0, all.size() - n));
}

// Sockets the client has closed but not yet finished with.
QList<QTcpSocket*> ClosingSockets()
{
    return QCoreApplication::instance()->findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly);
}

// A connection logged in over loopback (TestLogin::LogIn): its servers,
// its table, and the chat server's side of the connection.
struct LoggedIn {
    ScriptedServer web, chat;
    RecordingManager m;
    int id = m.CreateConnection();
    QTcpSocket* peer = nullptr;
};

bool HasError(const RecordingManager& m)
{
    for (const auto& e : m.events)
        if (e.rfind("Error", 0) == 0)
            return true;
    return false;
}

// The standard answers of the scripted web server, one per web step.
const QByteArray kAnswers[4] = {
    "HTTP/1.1 302 Found\r\nSet-Cookie: SID=abc123; path=/\r\nSet-Cookie: second=x; path=/\r\n\r\n",
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>chat</html>\n",
    "HTTP/1.1 200 OK\r\n\r\nok\n",
    "HTTP/1.1 200 OK\r\n\r\n<form><input type=\"hidden\" name=\"tempid\" value=\"T-777\"></form>\n",
};
}  // namespace

class TestLogin : public QObject {
    Q_OBJECT

private:
    // Serves the web steps up to failStep (0..3) and then the chat step (4).
    // At failStep the server writes answer and, when close is set, closes.
    // Returns the four requests and the greeting as the servers received them.
    QByteArrayList Serve(ScriptedServer& web, ScriptedServer& chat, RecordingManager& m, int failStep,
                         const QByteArray& answer, bool close);
    bool LogIn(LoggedIn& c);

private slots:
    void initTestCase() { QtSocketFactory::Install(); }
    void fullLogin();
    void failures_data();
    void failures();
    void connectFailsAtEachStep_data();
    void connectFailsAtEachStep();
    void greetingWaitsFor100();
    void disconnectWhileWaiting();
    void reconnectFetchesAfresh();
    void throughTinyproxy();
    void tinyproxyRefusesTunnel();
    void linesSentBeforeACloseAllLeave_data();
    void linesSentBeforeACloseAllLeave();
    void closeGivesUpOnAPeerThatNeverReads();
    void closedSocketDeletedAtExitEndsTheStream();
    void largeBurstReadInBoundedPieces();
};

QByteArrayList TestLogin::Serve(ScriptedServer& web, ScriptedServer& chat, RecordingManager& m, int failStep,
                                const QByteArray& answer, bool close)
{
    QByteArrayList got;
    const std::size_t sentAtStart = m.sent.size();
    for (int step = 0; step < 4; ++step) {
        QTcpSocket* peer = web.Next();
        if (!peer)
            return got;
        // The request of this step is the last text sent so far.
        const std::size_t sentBefore = sentAtStart + static_cast<std::size_t>(step);
        if (!QTest::qWaitFor([&] { return m.sent.size() > sentBefore; }, 5000))
            return got;
        got << ScriptedServer::ReadBytes(peer, static_cast<qsizetype>(m.sent.back().size()));
        if (step == failStep) {
            ScriptedServer::Write(peer, answer);
            if (close)
                peer->disconnectFromHost();
            return got;
        }
        ScriptedServer::Write(peer, kAnswers[step]);
    }
    if (failStep == 5)  // web steps only
        return got;
    QTcpSocket* peer = chat.Next();
    if (!peer)
        return got;
    if (failStep == 4) {
        ScriptedServer::Write(peer, answer);
        if (close)
            peer->disconnectFromHost();
        return got;
    }
    ScriptedServer::Write(peer, "100\tBienvenue sur le chat\n");
    got << ScriptedServer::ReadUntil(peer, "\n");
    return got;
}

void TestLogin::fullLogin()
{
    ScriptedServer web, chat;
    RecordingManager m;
    const int id = m.CreateConnection();
    SessionParams p = TestParams(web.Address(), chat.Address());
    p.password = "motdepasse12";     // 12 characters: only 8 are sent
    p.own.town = "Besan\xe7on";       // Windows-1252, sent as is
    p.own.sex = 0;                    // the form sends 1 - sex
    QVERIFY(m.Connect(p, id));
    const QByteArrayList requests = Serve(web, chat, m, -1, {}, false);
    QCOMPARE(requests.size(), 5);
    QTRY_COMPARE(m.GetState(id), int(StateConnected));

    const QByteArray host = Q(web.Address());
    const QByteArray loginBody = "LOGIN1=toto&PASSWORD1=motdepas&Enter=+Entrer+&TZ=0";
    QCOMPARE(requests[0], "POST /scripts/baltop HTTP/1.1\r\nReferer: http://" + host + "/scripts/baltop\r\n" + kFixed +
                              "Host: " + host + "\r\nContent-Length: " + QByteArray::number(loginBody.size()) +
                              "\r\n\r\n" + loginBody);
    QCOMPARE(requests[1], "GET /Bin/VuroClub/Chat/chat.jsp HTTP/1.1\r\nReferer: http://" + host +
                              "/Bin/VuroClub/Chat/chat.jsp\r\n" + kFixed + "Host: " + host +
                              "\r\nCookie: SID=abc123\r\n\r\n");
    const QByteArray validation = "pager=0&nickname=Toto&a=25&c=Besan\xe7on&g=1&invisible=0&status=bonne+nuit"
                                  "&r1=France&version=java&res=800&room0=France";
    QCOMPARE(requests[2], "POST /Bin/VuroClub/Chat/valideChat.jsp HTTP/1.1\r\nReferer: http://" + host +
                              "/Bin/VuroClub/Chat/chat.jsp\r\n" + kFixed + "Host: " + host + "\r\nContent-Length: " +
                              QByteArray::number(validation.size()) + "\r\nCookie: SID=abc123\r\n\r\n" + validation);
    const QByteArray ticket = "room0=France&tempid=1&res=800&mode=0&port=6666&httpport=80&prefs=2048";
    QCOMPARE(requests[3], "POST /a.jsp HTTP/1.1\r\nReferer: http://" + host + "/Bin/VuroClub/Chat/chat.jsp\r\n" +
                              kFixed + "Host: " + host + "\r\nContent-Length: " + QByteArray::number(ticket.size()) +
                              "\r\nCookie: SID=abc123\r\n\r\n" + ticket);
    QCOMPARE(requests[4], QByteArray("0\t0\tT-777\n"));

    QCOMPARE(m.states, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    QVERIFY(!HasError(m));
    const SessionParams& s = m.FindConnection(id)->GetSession();
    QCOMPARE(s.cookie, std::string("SID=abc123"));
    QCOMPARE(s.tempId, std::string("T-777"));
    QCOMPARE(s.friendsMessage, std::string("bonne+nuit"));
    QCOMPARE(s.proxy.directHttp, std::uint8_t(0));
    // The debug traffic holds every request, the greeting and every chunk read.
    QCOMPARE(m.sent.size(), std::size_t(5));
    QVERIFY(!m.received.empty());

    // Chat traffic both ways, then the server closes: error 4 before state 0.
    m.Clear();
    QVERIFY(m.SendRoomMessage(1, 3, "salut \xe7" "a va", id));
    QTcpSocket* chatPeer = chat.Next(0);
    QVERIFY(!chatPeer);  // no new connection: the one of the greeting is used
    QCOMPARE(m.sent, std::vector<std::string>{"70\t0103salut \xc3\xa7" "a va\n"});
}

void TestLogin::failures_data()
{
    QTest::addColumn<int>("failStep");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QByteArrayList>("tail");

    QTest::newRow("login answer without cookie")
        << 0 << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\nbad password\n") << true
        << QByteArrayList{"State 1->2", "Error 5", "State 2->0"};
    QTest::newRow("Set-Cookie without ;")
        << 0 << QByteArray("HTTP/1.1 200 OK\r\nSet-Cookie: SID=abc\r\n\r\n") << true
        << QByteArrayList{"State 1->2", "Error 5", "State 2->0"};
    QTest::newRow("chat page 302 Found")
        << 1 << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n") << true
        << QByteArrayList{"State 4->5", "Error 4", "State 5->0"};
    QTest::newRow("validation without OK")
        << 2 << QByteArray("HTTP/1.1 500 Internal Error\r\n\r\n") << true
        << QByteArrayList{"State 7->8", "Error 6", "State 8->0"};
    QTest::newRow("ticket without tempid")
        << 3 << QByteArray("HTTP/1.1 200 OK\r\n\r\n<input name=\"tempid\">\n") << true
        << QByteArrayList{"State 10->11", "Error 6", "State 11->0"};
    QTest::newRow("chat server closes before 100")
        << 4 << QByteArray("") << true << QByteArrayList{"State 13->14", "Error 4", "State 14->0"};
    QTest::newRow("chat server code 14")
        << 4 << QByteArray("100\n14\n") << false << QByteArrayList{"State 14->15", "State 15->0", "Error 8"};
    QTest::newRow("chat server closes in state 15")
        << 4 << QByteArray("100\n") << true << QByteArrayList{"State 14->15", "Error 4", "State 15->0"};
}

void TestLogin::failures()
{
    QFETCH(int, failStep);
    QFETCH(QByteArray, answer);
    QFETCH(bool, close);
    QFETCH(QByteArrayList, tail);
    ScriptedServer web, chat;
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(m.Connect(TestParams(web.Address(), chat.Address()), id));
    Serve(web, chat, m, failStep, answer, close);
    QTRY_VERIFY(HasError(m));
    QTest::qWait(50);
    QCOMPARE(Tail(m.events, tail.size()), tail);
    QCOMPARE(m.GetState(id), int(StateIdle));
    int errors = 0;
    for (const auto& e : m.events)
        errors += e.rfind("Error", 0) == 0;
    QCOMPARE(errors, 1);
}

void TestLogin::connectFailsAtEachStep_data()
{
    QTest::addColumn<bool>("webClosed");
    QTest::addColumn<QByteArrayList>("tail");
    QTest::newRow("web server refuses") << true << QByteArrayList{"State 0->1", "State 1->0", "Error 1"};
    QTest::newRow("chat server refuses") << false << QByteArrayList{"State 12->13", "State 13->0", "Error 1"};
}

void TestLogin::connectFailsAtEachStep()
{
    QFETCH(bool, webClosed);
    QFETCH(QByteArrayList, tail);
    ScriptedServer web, chat;
    const std::string webAddress = web.Address(), chatAddress = chat.Address();
    if (webClosed)
        web.Close();
    chat.Close();
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(m.Connect(TestParams(webAddress, chatAddress), id));
    if (!webClosed)
        Serve(web, chat, m, 5, {}, false);
    QTRY_VERIFY(HasError(m));
    QCOMPARE(Tail(m.events, tail.size()), tail);
}

void TestLogin::greetingWaitsFor100()
{
    ScriptedServer web, chat;
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(m.Connect(TestParams(web.Address(), chat.Address()), id));
    Serve(web, chat, m, 4, "101\tpas encore\n", false);
    QTRY_COMPARE(m.received.empty() ? std::string() : m.received.back(), std::string("101\tpas encore\n"));
    QTest::qWait(50);
    QCOMPARE(m.GetState(id), int(StateChatGreeting));
    QCOMPARE(m.sent.size(), std::size_t(4));  // no greeting sent
}

void TestLogin::disconnectWhileWaiting()
{
    ScriptedServer web, chat;
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(m.Connect(TestParams(web.Address(), chat.Address()), id));
    QTcpSocket* peer = web.Next();
    QVERIFY(peer);
    QTRY_COMPARE(m.GetState(id), int(StateLoginRequested));
    m.Clear();
    QVERIFY(m.Disconnect(id));
    QCOMPARE(ToList(m.events), (QByteArrayList{"State 2->0", "Error 0"}));
    QVERIFY(!m.Disconnect(id));
    QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);
}

void TestLogin::reconnectFetchesAfresh()
{
    ScriptedServer web, chat;
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(m.Connect(TestParams(web.Address(), chat.Address()), id));
    QCOMPARE(Serve(web, chat, m, -1, {}, false).size(), 5);
    QTRY_COMPARE(m.GetState(id), int(StateConnected));
    QVERIFY(m.Disconnect(id));
    m.Clear();
    SessionParams again = TestParams(web.Address(), chat.Address());
    again.login = "other";
    QVERIFY(m.Connect(again, id));
    const QByteArrayList requests = Serve(web, chat, m, -1, {}, false);
    QCOMPARE(requests.size(), 5);
    QVERIFY(requests[0].endsWith("LOGIN1=other&PASSWORD1=secret&Enter=+Entrer+&TZ=0"));
    QTRY_COMPARE(m.GetState(id), int(StateConnected));
}

namespace {
// Serves the four web steps as they arrive through the proxy, which rewrites
// the request line and headers: the path, the Host, the cookie and the body
// arrive unchanged.
bool ServeThroughProxy(ScriptedServer& web)
{
    const QByteArray ends[4] = {"&TZ=0", "\r\n\r\n", "&room0=France", "&prefs=2048"};
    const QByteArray paths[4] = {"/scripts/baltop ", "/Bin/VuroClub/Chat/chat.jsp ",
                                 "/Bin/VuroClub/Chat/valideChat.jsp ", "/a.jsp "};
    for (int step = 0; step < 4; ++step) {
        QTcpSocket* peer = web.Next();
        if (!peer)
            return false;
        const QByteArray request = ScriptedServer::ReadUntil(peer, ends[step]);
        if (!request.contains(paths[step]) || !request.contains("Host: " + Q(web.Address())) ||
            !request.endsWith(ends[step]) || (step > 0 && !request.contains("Cookie: SID=abc123")))
            return false;
        ScriptedServer::Write(peer, kAnswers[step]);
        peer->disconnectFromHost();
    }
    return true;
}

// A tinyproxy on a free loopback port whose CONNECT is limited to one port.
class Tinyproxy {
public:
    bool Start(quint16 connectPort)
    {
        const QString exe = QStandardPaths::findExecutable("tinyproxy");
        if (exe.isEmpty() || !dir_.isValid())
            return false;
        {
            ScriptedServer probe;  // a free port
            port_ = probe.Port();
        }
        QFile conf(dir_.filePath("tinyproxy.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        QByteArray text = "Port " + QByteArray::number(port_) +
                          "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nAllow 127.0.0.1\n"
                          "LogLevel Error\nLogFile \"" + dir_.filePath("tinyproxy.log").toUtf8() +
                          "\"\nPidFile \"" + dir_.filePath("tinyproxy.pid").toUtf8() +
                          "\"\nConnectPort " + QByteArray::number(connectPort) + "\n";
        if (getuid() == 0)
            text += "User nobody\nGroup nogroup\n";
        conf.write(text);
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther |
                                               QFileDevice::ExeOther);
        conf.close();
        process_.setProgram(exe);
        process_.setArguments({"-d", "-c", conf.fileName()});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(5000))
            return false;
        // Ready when it accepts connections.
        return QTest::qWaitFor(
            [this] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port_);
                return s.waitForConnected(100);
            },
            5000);
    }
    ~Tinyproxy()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000))
                process_.kill();
            process_.waitForFinished(3000);
        }
    }
    quint16 Port() const { return port_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};
}  // namespace

void TestLogin::throughTinyproxy()
{
    ScriptedServer web, chat;
    Tinyproxy proxy;
    if (!proxy.Start(chat.Port()))
        QSKIP("tinyproxy is not installed (Debian package tinyproxy-bin)");
    RecordingManager m;
    const int id = m.CreateConnection();
    SessionParams p = TestParams(web.Address(), chat.Address());
    p.proxy.host = "127.0.0.1";
    p.proxy.port = proxy.Port();
    p.proxy.useProxy = 1;
    QVERIFY(m.Connect(p, id));
    // Web steps: the client speaks HTTP/1.0 to the proxy with absolute URLs.
    QTRY_VERIFY(!m.sent.empty());
    QVERIFY(m.sent[0].rfind("POST http://" + web.Address() + "/scripts/baltop HTTP/1.0\r\nPragma: no-cache\r\n"
                            "Proxy-Connection: Keep-Alive\r\n", 0) == 0);
    QVERIFY(ServeThroughProxy(web));
    // Chat step: through the CONNECT tunnel.
    QTcpSocket* chatPeer = chat.Next();
    QVERIFY2(chatPeer, "the proxy opens the tunnel to the chat server");
    QTRY_COMPARE(m.GetState(id), int(StateChatGreeting));
    ScriptedServer::Write(chatPeer, "100\tBienvenue\n");
    QCOMPARE(ScriptedServer::ReadUntil(chatPeer, "\n"), QByteArray("0\t0\tT-777\n"));
    QTRY_COMPARE(m.GetState(id), int(StateConnected));
    QVERIFY(std::find(m.sent.begin(), m.sent.end(),
                      "CONNECT 127.0.0.1:" + std::to_string(chat.Port()) + " HTTP/1.0\r\n\r\n") != m.sent.end());
    ScriptedServer::Write(chatPeer, "70\tk\t1\tTiti\t0103salut\n");
    QTRY_VERIFY(!m.events.empty() && m.events.back() == "RoomMessage [key=k pseudo=Titi status=1] 1 3 salut");
    QVERIFY(m.SendRoomMessage(0, 2, "yo", id));
    QCOMPARE(ScriptedServer::ReadUntil(chatPeer, "\n"), QByteArray("70\t0002yo\n"));
    QVERIFY(!HasError(m));
}

void TestLogin::tinyproxyRefusesTunnel()
{
    ScriptedServer web, chat, allowed;
    Tinyproxy proxy;
    if (!proxy.Start(allowed.Port()))  // CONNECT allowed to another port only
        QSKIP("tinyproxy is not installed (Debian package tinyproxy-bin)");
    RecordingManager m;
    const int id = m.CreateConnection();
    SessionParams p = TestParams(web.Address(), chat.Address());
    p.proxy.host = "127.0.0.1";
    p.proxy.port = proxy.Port();
    p.proxy.useProxy = 1;
    QVERIFY(m.Connect(p, id));
    QVERIFY(ServeThroughProxy(web));
    QTRY_VERIFY(HasError(m));
    QCOMPARE(Tail(m.events, 3), (QByteArrayList{"State 12->13", "State 13->0", "Error 7"}));
    QVERIFY(!chat.Next(100));
}

// Logs c's connection in through its web and chat servers, up to state 15
// with no other socket of the client left; false when that fails.
bool TestLogin::LogIn(LoggedIn& c)
{
    RecordingManager& m = c.m;
    if (!m.Connect(TestParams(c.web.Address(), c.chat.Address()), c.id) ||
        Serve(c.web, c.chat, m, 5, {}, false).size() != 4)
        return false;
    c.peer = c.chat.Next();
    if (!c.peer || !QTest::qWaitFor([&] { return m.GetState(c.id) == StateChatGreeting; }, 5000))
        return false;
    ScriptedServer::Write(c.peer, "100\tBienvenue\n");
    return ScriptedServer::ReadUntil(c.peer, "\n") == "0\t0\tT-777\n" &&
           QTest::qWaitFor([&] { return m.GetState(c.id) == StateConnected; }, 5000) &&
           QTest::qWaitFor([] { return ClosingSockets().isEmpty(); }, 20000);  // the web steps' sockets
}

void TestLogin::linesSentBeforeACloseAllLeave_data()
{
    QTest::addColumn<int>("bulkLines");     // 100-KiB room messages sent first
    QTest::addColumn<bool>("unreadInput");  // the server has just sent lines the client has not read
    QTest::newRow("dialogue closes") << 0 << false;
    QTest::newRow("behind unread input") << 0 << true;
    QTest::newRow("more than the system buffers") << 100 << false;
}

// Closing a room window with open dialogues: the dialogue-close lines and
// the disconnect in the same event-loop turn. The server reads every byte
// the client reported as sent, then the end of the stream.
void TestLogin::linesSentBeforeACloseAllLeave()
{
    QFETCH(int, bulkLines);
    QFETCH(bool, unreadInput);
    LoggedIn c;
    QVERIFY(LogIn(c));
    RecordingManager& m = c.m;
    const int id = c.id;
    QTcpSocket* peer = c.peer;
    if (unreadInput)
        ScriptedServer::Write(peer, "70\tk\t1\tTiti\t0103salut\n85\t1\tk\n");
    m.Clear();

    const std::string text(100 * 1024, 'x');
    for (int i = 0; i < bulkLines; ++i)
        QVERIFY(m.SendRoomMessage(0, 1, text, id));
    QVERIFY(m.ClosePrivate("k1", id));
    QVERIFY(m.ClosePrivate("k2", id));
    QVERIFY(m.Disconnect(id));
    QCOMPARE(ToList(m.events), (QByteArrayList{"State 15->0", "Error 0"}));
    QByteArray sent;
    for (const std::string& s : m.sent)
        sent += Q(s);
    QVERIFY(sent.endsWith("19\t1\tk1\n19\t1\tk2\n"));

    QByteArray got;
    const bool ended = QTest::qWaitFor(
        [&] {
            got += peer->readAll();
            return peer->state() == QAbstractSocket::UnconnectedState;
        },
        30000);
    got += peer->readAll();
    QVERIFY(ended);
    QCOMPARE(got.size(), sent.size());
    QVERIFY(got == sent);

    // The closed socket finishes on its own and never reaches the core again.
    QTRY_VERIFY_WITH_TIMEOUT(ClosingSockets().isEmpty(), 20000);
    QCOMPARE(ToList(m.events), (QByteArrayList{"State 15->0", "Error 0"}));
    QCOMPARE(m.GetState(id), int(StateIdle));
}

// A peer that neither reads nor closes does not keep a closed socket (and
// what it holds) for ever; the close itself returns at once.
void TestLogin::closeGivesUpOnAPeerThatNeverReads()
{
    LoggedIn c;
    QVERIFY(LogIn(c));
    c.peer->setReadBufferSize(1);  // the server stops reading
    const std::string text(1024 * 1024, 'x');
    for (int i = 0; i < 16; ++i)  // more than the system buffers of a peer that does not read
        QVERIFY(c.m.SendRoomMessage(0, 1, text, c.id));
    c.m.Clear();
    QVERIFY(c.m.Disconnect(c.id));
    QCOMPARE(ToList(c.m.events), (QByteArrayList{"State 15->0", "Error 0"}));
    QCOMPARE(ClosingSockets().size(), 1);  // still trying to deliver
    QTRY_VERIFY_WITH_TIMEOUT(ClosingSockets().isEmpty(), QtAsyncSocket::kCloseTimeoutMs * 6);
    QCOMPARE(ToList(c.m.events), (QByteArrayList{"State 15->0", "Error 0"}));
}

// Quitting: the application object deletes the closing sockets at exit,
// with no event loop left to finish them, before their peers have closed
// and with input the client never read. The server still reads every byte
// sent, then an orderly end of the stream.
void TestLogin::closedSocketDeletedAtExitEndsTheStream()
{
    LoggedIn c;
    QVERIFY(LogIn(c));
    // The server's end, read by hand from here on.
    const int fd = ::dup(static_cast<int>(c.peer->socketDescriptor()));
    QVERIFY(fd >= 0);
    c.peer->abort();
    const char input[] = "70\tk\t1\tTiti\t0103salut\n85\t1\tk\n";
    QCOMPARE(::send(fd, input, sizeof input - 1, 0), ssize_t(sizeof input - 1));
    c.m.Clear();

    QVERIFY(c.m.ClosePrivate("k1", c.id));
    QVERIFY(c.m.ClosePrivate("k2", c.id));
    QVERIFY(c.m.Disconnect(c.id));
    qDeleteAll(ClosingSockets());

    QByteArray got;
    int end = -1;  // 0: end of stream, else the error
    for (int waits = 0; end < 0 && waits < 100; ++waits) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            got.append(buffer, n);
        else
            end = n == 0 ? 0 : errno;
    }
    ::close(fd);
    QCOMPARE(got, QByteArray("19\t1\tk1\n19\t1\tk2\n"));
    QCOMPARE(end, 0);
    QCOMPARE(ToList(c.m.events), (QByteArrayList{"State 15->0", "Error 0"}));
}

// A burst far larger than a read piece, waiting whole on the socket: every
// line arrives once, in order, intact across the pieces' edges, and no piece
// handed to the raw-traffic hook is larger than a read piece (what the
// client copies of a burst stays small however much is waiting).
void TestLogin::largeBurstReadInBoundedPieces()
{
    LoggedIn c;
    QVERIFY(LogIn(c));
    c.m.Clear();
    c.m.received.clear();
    QByteArray burst;
    constexpr int kLines = 40000;
    for (int i = 0; i < kLines; ++i)
        burst += "70\tk" + QByteArray::number(i % 7) + "\t1\tToto\t0103ligne " + QByteArray::number(i) + " caf\xc3\xa9\n";
    QVERIFY(std::size_t(burst.size()) > 16 * CHttpSocket::kReadPiece);
    c.peer->write(burst);
    while (c.peer->bytesToWrite() > 0)
        QVERIFY(c.peer->waitForBytesWritten(10000));
    QTRY_VERIFY_WITH_TIMEOUT(c.m.events.size() >= std::size_t(kLines), 30000);
    QCOMPARE(c.m.events.size(), std::size_t(kLines));
    for (int i : {0, 1, 4095, 20000, kLines - 1})
        QVERIFY2(c.m.events[std::size_t(i)].find(" 1 3 ligne " + std::to_string(i) + " caf\xe9") != std::string::npos,
                 c.m.events[std::size_t(i)].c_str());
    std::size_t bytes = 0, largest = 0;
    for (const std::string& piece : c.m.received) {
        bytes += piece.size();
        largest = std::max(largest, piece.size());
    }
    QCOMPARE(bytes, std::size_t(burst.size()));
    QVERIFY2(largest <= CHttpSocket::kReadPiece, std::to_string(largest).c_str());
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
