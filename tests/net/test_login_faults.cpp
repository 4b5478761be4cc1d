// Servers that misbehave at every step of the login, over real loopback
// sockets: at each of the sixteen connection states the scripted web or chat
// server (a) closes, (b) answers garbage, (c) sends a line longer than the
// receive buffer takes, or (d) never answers. Each row checks the events,
// the room window's console, the connection back in state 0 with no socket,
// no timer left running, and every server connection closed.
//
// The step timer is the test's own (FakeTimer.h): a silent server is given
// up when the test lets the time run out, never after a real wait. The Qt
// timer itself is checked with a short step time and in test_timer.cpp.
//
// What "at state N" means, per kind of state:
// - state 0 (idle): nothing is read. The faulty server is the one the
//   client gave up (disconnect while it waited for the login answer); its
//   fault must reach nothing, and the same connection logs in again.
// - 1, 4, 7, 10, 13 (connecting): the server's reply is accepting the
//   connection. (a) no listener: the connect is refused; (b), (c) the server
//   speaks first, so its bytes arrive in the next state, and (b) then
//   closes once it has read the request; (d) the accept queue is full, the
//   connection never completes.
// - 2, 5, 8, 11, 14 (waiting for an answer or the greeting): the server has
//   the whole request (or, at 14, the connection) and then misbehaves; (b)
//   closes after its garbage.
// - 3, 6, 9, 12 (transient: the client closes the finished exchange and
//   connects for the next step within one call, reading nothing): the fault
//   follows the successful answer in the same reply. The client must never
//   read it: the login goes on to the next step, where the test ends it.
// - 15 (connected): (b) is chat lines of unknown codes, then a close; (d)
//   a quiet chat server is left alone: no timer runs.

#include <QtTest>

#include <QPointer>

#include <functional>

#include "FakeTimer.h"
#include "RecordingManager.h"
#include "chat/VuroSalonDoc.h"
#include "framework/Cp1252.h"
#include "framework/QtAsyncSocket.h"
#include "framework/QtTimer.h"

namespace {

enum Fault { Closes, Garbage, OverLong, Silent };

// Near misses of every answer the login looks for, and binary junk.
template <std::size_t N>
QByteArray Bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);  // embedded NUL bytes included
}

const QByteArray kWebGarbage = Bytes(
    "HTTP/1.1 200 0K\r\n"
    "OK HTTP\r\n"
    "Set-Cookie: SID=abc\r\n"
    "Set-Cookie:SID=x;\r\n"
    "<input name=\"tempid\" value=\"T-1\r\n"
    "tempid value=\"x\"\n"
    "\xff\xfe\x80 \xc3\x28\t\t\r\n"
    "\n"
    "100\n"
    "\x00rest of the chunk");
// Chat lines of codes the client does not know (none is the greeting "100",
// none is the code 14 that closes): in state 15 each is an unknown line.
const QByteArray kChatGarbage = Bytes(
    "101\tpas encore\n"
    "10\n"
    "1400\t14\n"
    "-14\t\xff\xfe\n"
    "99999999999999999999\tx\n"
    "00100\t\xc3\x28\r\n"
    "71\tk\t1\tTiti\t0103salut\n"
    "\n"
    "\x00rest of the chunk");

QByteArrayList ChatGarbageLines()
{
    QByteArrayList lines = kChatGarbage.left(kChatGarbage.indexOf('\0')).split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

QByteArray OverLongLine()
{
    return QByteArray(static_cast<qsizetype>(CHttpSocket::kMaxPendingBytes) + 4096, 'A');
}

const char* const kWebAnswers[4] = {kLoginAnswer, kOkAnswer, kOkAnswer, kTempIdAnswer};

QByteArrayList ToList(const std::vector<std::string>& v)
{
    QByteArrayList l;
    for (const auto& s : v)
        l << Q(s);
    return l;
}

QByteArrayList Tail(const QByteArrayList& all, qsizetype n)
{
    return all.mid(std::max<qsizetype>(0, all.size() - n));
}

int Errors(const QByteArrayList& events)
{
    int n = 0;
    for (const auto& e : events)
        n += e.startsWith("Error ");
    return n;
}

// Sockets the client has closed but not yet finished with.
QList<QTcpSocket*> ClosingSockets()
{
    return QCoreApplication::instance()->findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly);
}

// A loopback server whose connections the test takes in order, which can
// also refuse connections (no listener) or leave them hanging (its accept
// queue is full, so the client's connection request is dropped).
class FaultServer {
public:
    FaultServer()
    {
        server_.setListenBacklogSize(1);
        server_.listen(QHostAddress::LocalHost, 0);
        port_ = server_.serverPort();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

    QTcpSocket* Next(int timeoutMs = 5000)
    {
        static_cast<void>(QTest::qWaitFor([this] { return server_.hasPendingConnections(); }, timeoutMs));
        QTcpSocket* s = server_.nextPendingConnection();
        if (s)
            peers_ << s;
        return s;
    }
    void Refuse() { server_.close(); }
    // With a backlog of 1, two connections nobody accepts fill the queue.
    bool Hang()
    {
        server_.pauseAccepting();
        for (auto& filler : fillers_) {
            filler.connectToHost(QHostAddress::LocalHost, port_);
            if (!filler.waitForConnected(5000))
                return false;
        }
        return true;
    }
    // Every connection the server accepted has ended.
    bool AllClosed() const
    {
        for (const auto& p : peers_)
            if (p && p->state() != QAbstractSocket::UnconnectedState)
                return false;
        return true;
    }

private:
    QTcpServer server_;
    quint16 port_ = 0;
    QList<QPointer<QTcpSocket>> peers_;
    QTcpSocket fillers_[2];
};

// The connection table of the test with the room window's console: the
// room document hears state changes, errors and unknown lines as the main
// frame passes them on.
class ConsoleManager : public RecordingManager {
public:
    CVuroSalonDoc room;

    void OnStateChanged(int previous, int state, int id) override
    {
        RecordingManager::OnStateChanged(previous, state, id);
        room.OnStateChanged(state);
    }
    void OnConnectionError(int code, int id) override
    {
        RecordingManager::OnConnectionError(code, id);
        room.OnConnectionError(code);
    }
    void OnUnknownLine(const std::string& line, int id) override
    {
        RecordingManager::OnUnknownLine(line, id);
        room.OnUnknownLine(line);
    }
    QStringList Console() const
    {
        QStringList lines;
        for (const ChatLine& line : room.Lines())
            lines << framework::FromCp1252(line.text);
        return lines;
    }
};

// One login against the two fault servers, with the test's timers.
struct Session {
    FaultServer web, chat;
    FakeTimerFactory timers;
    TimerFactoryScope timerScope{&timers};
    ConsoleManager m;  // after the timers: its connections' timers go first
    int id = m.CreateConnection();
    SessionParams params = TestParams(web.Address(), chat.Address());
    std::size_t requests = 0;  // web requests read so far

    CChatSocket& Connection() { return *m.FindConnection(id); }
    bool Connect()
    {
        m.room.OnIdentity(params);  // as the main frame does for a new connection
        return m.Connect(params, id);
    }
    // Reads the whole request of the next web step on peer.
    bool ReadRequest(QTcpSocket* peer)
    {
        const std::size_t k = requests++;
        if (!peer || !QTest::qWaitFor([&] { return m.sent.size() > k; }, 5000))
            return false;
        const QByteArray want = Q(m.sent[k]);
        return ScriptedServer::ReadBytes(peer, want.size()) == want;
    }
    QTcpSocket* TakeRequest()
    {
        QTcpSocket* peer = web.Next();
        return ReadRequest(peer) ? peer : nullptr;
    }
    // Connects and serves the web steps before step (0..4) with their normal
    // answers; prepare runs before the client can connect for step.
    bool ServeUntil(int step, const std::function<void()>& prepare = {})
    {
        if (step == 0 && prepare)
            prepare();
        if (!Connect())
            return false;
        for (int k = 0; k < step && k < 4; ++k) {
            QTcpSocket* peer = TakeRequest();
            if (!peer)
                return false;
            if (k == step - 1 && prepare)
                prepare();
            ScriptedServer::Write(peer, kWebAnswers[k]);
        }
        return true;
    }
    bool WaitState(int state)
    {
        return QTest::qWaitFor([&] { return m.GetState(id) == state; }, 5000);
    }
    // The chat server's side of a login taken up to state 15.
    QTcpSocket* Greet()
    {
        QTcpSocket* peer = chat.Next();
        if (!peer || !WaitState(StateChatGreeting))
            return nullptr;
        ScriptedServer::Write(peer, "100\tBienvenue\n");
        if (ScriptedServer::ReadUntil(peer, "\n") != "0\t0\tT42\n" || !WaitState(StateConnected))
            return nullptr;
        return peer;
    }
    // The step timer runs, with the full step time.
    bool StepTimerRuns() const
    {
        const auto running = timers.Active();
        return running.size() == 1 && running.front()->delayMs == CChatSocket::kStepTimeoutMs;
    }
};

void Misbehave(QTcpSocket* peer, Fault fault, const QByteArray& garbage)
{
    switch (fault) {
    case Closes:
        peer->disconnectFromHost();
        break;
    case Garbage:
        ScriptedServer::Write(peer, garbage);
        peer->disconnectFromHost();
        break;
    case OverLong:
        ScriptedServer::Write(peer, OverLongLine());
        break;
    case Silent:
        break;
    }
}

const char* kInterrupted = "La connexion avec le serveur a été interrompue.";
const char* kConnectFailed = "Connexion impossible.";
const char* kReceiveFailed = "Aucune réponse du serveur.";
const char* kUnexpected = "Type d'erreur inconnue. Veuillez nous contacter en spécifiant les actions effectuées.";
const char* kLoginRefused = "Login ou mot de passe incorrects : vérifiez les options de connexion. Si vous avez "
                            "changé de disque dur ou d'ordinateur, vous devez réentrer votre mot de passe.";
const char* kAliasRefused = "Alias incorrect : vérifiez les options de connexion.";
const char* kWebSilent = "Le serveur %web ne répond pas : réessayez plus tard ou vérifiez les options de connexion.";
const char* kChatSilent =
    "Le serveur de chat %chat ne répond pas : réessayez plus tard ou vérifiez les options de connexion.";

// The progress line of each state, as the console of a room window shows
// it (no room chosen yet).
QString Progress(int state)
{
    QString line = framework::FromCp1252(CVuroSalonDoc::StateText(state));
    if (state == StateConnected)
        line += QString::fromUtf8("\nVous pouvez maintenant choisir un salon.");
    return line;
}

QByteArray St(int from, int to) { return "State " + QByteArray::number(from) + "->" + QByteArray::number(to); }
QByteArray Err(int code) { return "Error " + QByteArray::number(code); }

}  // namespace

class TestLoginFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QtSocketFactory::Install();
        QtTimerFactory::Install();
    }
    void faults_data();
    void faults();
    void stepTimerFollowsTheLogin();
    void silenceAtEachStep_data();
    void silenceAtEachStep();
    void stepTimerEndsWithTheWait_data();
    void stepTimerEndsWithTheWait();
    void reconnectFromTheTimeoutEvent();
    void realTimerGivesUp_data();
    void realTimerGivesUp();
    void roomNamesWhoIsSilent_data();
    void roomNamesWhoIsSilent();
};

void TestLoginFaults::faults_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArrayList>("tail");   // the last events
    QTest::addColumn<QStringList>("console");   // the last lines of the room's console

    const char* faultNames[] = {"closes", "garbage", "over-long line", "silent"};
    auto row = [&](int state, Fault fault, QByteArrayList tail, QStringList console) {
        const QByteArray name = QByteArray::number(state) + ", " + faultNames[fault];
        QTest::newRow(name.constData()) << state << int(fault) << tail << console;
    };
    auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    const QString interrupted = text(kInterrupted);

    // 0: a server the client has given up; then the same connection logs in again.
    for (Fault f : {Closes, Garbage, OverLong, Silent})
        row(0, f, {St(2, 0), Err(0), St(0, 1), St(1, 2), St(2, 0), Err(0)},
            {Progress(1), Progress(2), interrupted});

    // Each step: its connecting state, the error a close ends its wait with,
    // and who is silent when it gets no answer. A web step ends in a
    // transient state.
    const struct {
        int connecting;
        int closeError;
        int silentError;
        const char* silentText;
    } steps[] = {
        {1, ErrLoginRefused, ErrWebServerTimeout, kWebSilent},
        {4, ErrUnexpectedClose, ErrWebServerTimeout, kWebSilent},
        {7, ErrNicknameRefused, ErrWebServerTimeout, kWebSilent},
        {10, ErrNicknameRefused, ErrWebServerTimeout, kWebSilent},
        {13, ErrUnexpectedClose, ErrChatServerTimeout, kChatSilent},
    };
    const char* closeTexts[] = {"", "", "", "", kUnexpected, kLoginRefused, kAliasRefused};
    for (const auto& step : steps) {
        const int c = step.connecting, w = c + 1, t = c + 2;
        const QString closed = text(closeTexts[step.closeError]);
        row(c, Closes, {St(c - 1, c), St(c, 0), Err(ErrConnectFailed)},
            {Progress(c), interrupted, text(kConnectFailed)});
        row(c, Garbage, {St(c, w), Err(step.closeError), St(w, 0)}, {Progress(w), closed, interrupted});
        row(c, OverLong, {St(c, w), St(w, 0), Err(ErrReceiveFailed)}, {Progress(w), interrupted, text(kReceiveFailed)});
        row(c, Silent, {St(c - 1, c), St(c, 0), Err(step.silentError)},
            {Progress(c), interrupted, text(step.silentText)});
        for (Fault f : {Closes, Garbage})
            row(w, f, {St(c, w), Err(step.closeError), St(w, 0)}, {Progress(w), closed, interrupted});
        row(w, OverLong, {St(c, w), St(w, 0), Err(ErrReceiveFailed)}, {Progress(w), interrupted, text(kReceiveFailed)});
        row(w, Silent, {St(c, w), St(w, 0), Err(step.silentError)}, {Progress(w), interrupted, text(step.silentText)});
        if (t == StateConnected)
            break;
        // The fault after the answer is never read: the login goes on to the
        // next step's wait, where the test disconnects.
        for (Fault f : {Closes, Garbage, OverLong, Silent})
            row(t, f, {St(w, t), St(t, t + 1), St(t + 1, t + 2), St(t + 2, 0), Err(ErrClosedByUser)},
                {Progress(t), Progress(t + 1), Progress(t + 2), interrupted});
    }

    // Connected.
    row(15, Closes, {St(14, 15), Err(ErrUnexpectedClose), St(15, 0)},
        {Progress(15), text(kUnexpected), interrupted});
    QByteArrayList unknownTail{St(14, 15)};
    QStringList unknownConsole{Progress(15)};
    for (const QByteArray& line : ChatGarbageLines()) {
        unknownTail << "UnknownLine " + line;
        unknownConsole << text("Une commande inconnue à VuroClient3 est survenue : veuillez nous contacter en "
                               "précisant la ligne suivante : \n") +
                              framework::FromCp1252(S(line));
    }
    row(15, Garbage, unknownTail << Err(ErrUnexpectedClose) << St(15, 0),
        unknownConsole << text(kUnexpected) << interrupted);
    row(15, OverLong, {St(14, 15), St(15, 0), Err(ErrReceiveFailed)},
        {Progress(15), interrupted, text(kReceiveFailed)});
    // Left alone; the test disconnects.
    row(15, Silent, {St(14, 15), St(15, 0), Err(ErrClosedByUser)}, {Progress(15), interrupted});
}

void TestLoginFaults::faults()
{
    QFETCH(int, state);
    QFETCH(int, fault);
    QFETCH(QByteArrayList, tail);
    QFETCH(QStringList, console);
    const auto f = static_cast<Fault>(fault);
    Session s;
    CChatSocket& connection = s.Connection();

    if (state == StateIdle) {
        QVERIFY(s.Connect());
        QTcpSocket* given = s.TakeRequest();
        QVERIFY(given);
        QVERIFY(s.WaitState(StateLoginRequested));
        QVERIFY(s.m.Disconnect(s.id));
        Misbehave(given, f, kWebGarbage);
        QVERIFY(s.timers.Active().empty());
        // The given-up stream ends without reaching the connection.
        QTRY_VERIFY(s.web.AllClosed());
        QTRY_VERIFY_WITH_TIMEOUT(ClosingSockets().isEmpty(), 20000);
        QVERIFY(s.Connect());
        QVERIFY(s.TakeRequest());
        QVERIFY(s.WaitState(StateLoginRequested));
        QVERIFY(s.StepTimerRuns());
        QVERIFY(s.m.Disconnect(s.id));
    } else if (state == StateConnected) {
        QVERIFY(s.ServeUntil(4));
        QTcpSocket* peer = s.Greet();
        QVERIFY(peer);
        QVERIFY(s.timers.Active().empty());  // the service pings a quiet connection: no time limit
        Misbehave(peer, f, kChatGarbage);
        if (f == Silent)
            QVERIFY(s.m.Disconnect(s.id));
    } else if ((state - 1) % 3 == 0) {  // connecting: 1, 4, 7, 10, 13
        const int step = (state - 1) / 3;
        FaultServer& server = step < 4 ? s.web : s.chat;
        std::function<void()> prepare;
        if (f == Closes)
            prepare = [&] { server.Refuse(); };
        else if (f == Silent)
            prepare = [&] { QVERIFY(server.Hang()); };
        QVERIFY(s.ServeUntil(step, prepare));
        if (f == Garbage || f == OverLong) {
            QTcpSocket* peer = server.Next();
            QVERIFY(peer);
            ScriptedServer::Write(peer, f == OverLong ? OverLongLine() : step < 4 ? kWebGarbage : kChatGarbage);
            if (f == Garbage) {
                if (step < 4)
                    QVERIFY(s.ReadRequest(peer));  // a close with a request unread would be a reset
                peer->disconnectFromHost();
            }
        } else if (f == Silent) {
            QVERIFY(s.WaitState(state));
            QVERIFY(s.StepTimerRuns());
            QVERIFY(s.timers.ExpireTheActive());
        }
    } else if ((state - 1) % 3 == 1) {  // waiting: 2, 5, 8, 11, 14
        const int step = (state - 2) / 3;
        QVERIFY(s.ServeUntil(step));
        QTcpSocket* peer = step < 4 ? s.TakeRequest() : s.chat.Next();
        QVERIFY(peer);
        QVERIFY(s.WaitState(state));
        QVERIFY(s.StepTimerRuns());
        Misbehave(peer, f, step < 4 ? kWebGarbage : kChatGarbage);
        if (f == Silent)
            QVERIFY(s.timers.ExpireTheActive());
    } else {  // transient: 3, 6, 9, 12
        const int step = (state - 3) / 3;
        QVERIFY(s.ServeUntil(step));
        QTcpSocket* peer = s.TakeRequest();
        QVERIFY(peer);
        QVERIFY(s.StepTimerRuns());
        const int startsBefore = s.timers.live.front()->starts;
        QByteArray answer = kWebAnswers[step];
        if (f == Garbage)
            answer += kWebGarbage;
        else if (f == OverLong)
            answer += OverLongLine();
        ScriptedServer::Write(peer, answer);
        if (f == Closes || f == Garbage)
            peer->disconnectFromHost();
        // The next step: its connection, its request, its own full wait.
        QVERIFY(step < 3 ? s.TakeRequest() != nullptr : s.chat.Next() != nullptr);
        QVERIFY(s.WaitState(state + 2));
        QVERIFY(s.StepTimerRuns());
        QCOMPARE(s.timers.live.front()->starts, startsBefore + 2);  // restarted at each wait
        QVERIFY(s.m.Disconnect(s.id));
    }

    QTRY_VERIFY(Errors(ToList(s.m.events)) == Errors(tail) && s.m.GetState(s.id) == StateIdle);
    const QByteArrayList events = ToList(s.m.events);
    QCOMPARE(Tail(events, tail.size()), tail);
    QCOMPARE(Errors(events), Errors(tail));  // one error, from the fault
    QCOMPARE(s.m.GetState(s.id), int(StateIdle));
    QVERIFY(!connection.HasSocket());
    QVERIFY(!connection.IsStepTimerActive());
    QVERIFY(s.timers.Active().empty());

    for (QString& line : console)
        line.replace("%web", QString::fromStdString(s.params.htmlServer))
            .replace("%chat", QString::fromStdString(s.params.chatServer));
    const QStringList shown = s.m.Console();
    QCOMPARE(shown.mid(std::max<qsizetype>(0, shown.size() - console.size())), console);
    QCOMPARE(s.m.room.State(), int(StateIdle));  // "Co&nnexion/Nouveau Salon" takes this window again

    // Nothing is left open on either side, and nothing more reaches the table.
    QTRY_VERIFY(s.web.AllClosed() && s.chat.AllClosed());
    QTRY_VERIFY_WITH_TIMEOUT(ClosingSockets().isEmpty(), 20000);
    QCOMPARE(ToList(s.m.events), events);
}

// In-memory: the step timer at every state of a login, and which error each
// silent step ends with, directly and through a proxy.
namespace {

struct InMemory {
    FakeSocketFactory sockets;
    FactoryScope socketScope{&sockets};
    FakeTimerFactory timers;
    TimerFactoryScope timerScope{&timers};
    RecordingManager m;
    int id = m.CreateConnection();

    CChatSocket& Connection() { return *m.FindConnection(id); }
    // Plays the service until the connection reaches target (a state that
    // waits); false if it cannot.
    bool StepTo(int target, const SessionParams& params)
    {
        if (!m.Connect(params, id))
            return false;
        for (int guard = 0; guard < 32 && m.GetState(id) != target; ++guard) {
            const int state = m.GetState(id);
            if (!sockets.current)
                return false;
            switch (state) {
            case StateLoginRequested:
                sockets.current->Deliver(kLoginAnswer);
                break;
            case StateChatPageRequested:
            case StateValidateRequested:
                sockets.current->Deliver(kOkAnswer);
                break;
            case StateTempIdRequested:
                sockets.current->Deliver(kTempIdAnswer);
                break;
            case StateChatGreeting:
                sockets.current->Deliver("100\n");
                break;
            case StateChatConnecting:
                if (!sockets.sends.empty() && sockets.sends.back().rfind("CONNECT ", 0) == 0) {
                    sockets.current->Deliver("HTTP/1.0 200 Connection established\r\n");  // the tunnel opens
                    break;
                }
                sockets.current->CompleteConnect();
                break;
            default:
                sockets.current->CompleteConnect();
                break;
            }
        }
        return m.GetState(id) == target;
    }
};

SessionParams ProxyParams()
{
    SessionParams p = TestParams();
    p.proxy.host = "proxy.example";
    p.proxy.port = 3128;
    p.proxy.useProxy = 1;
    return p;
}

}  // namespace

void TestLoginFaults::stepTimerFollowsTheLogin()
{
    InMemory c;
    std::vector<std::string> seen;  // state: whether the timer ran and for how long
    c.m.onEvent = [&](const std::string& e) {
        if (e.rfind("State ", 0) != 0)
            return;
        const auto running = c.timers.Active();
        seen.push_back(e.substr(e.find('>') + 1) + (running.empty() ? "" : " " + std::to_string(running[0]->delayMs)));
    };
    QVERIFY(c.StepTo(StateConnected, TestParams()));
    const std::vector<std::string> expected{"1 30000", "2 30000", "3", "4 30000", "5 30000", "6",
                                            "7 30000", "8 30000", "9", "10 30000", "11 30000", "12",
                                            "13 30000", "14 30000", "15"};
    QCOMPARE(seen, expected);
    QCOMPARE(c.timers.created, 1);  // one timer per connection, started again at each wait
    QCOMPARE(c.timers.live.front()->starts, 10);
}

void TestLoginFaults::silenceAtEachStep_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<int>("error");
    for (int state : {1, 2, 4, 5, 7, 8, 10, 11, 13, 14}) {
        const bool connecting = (state - 1) % 3 == 0;
        const int server = state >= StateChatConnecting ? ErrChatServerTimeout : ErrWebServerTimeout;
        QTest::addRow("%d direct", state) << state << false << server;
        // Through a proxy, a connection (or tunnel) that does not come up is the proxy's silence.
        QTest::addRow("%d proxy", state) << state << true << (connecting ? int(ErrProxyTimeout) : server);
    }
}

void TestLoginFaults::silenceAtEachStep()
{
    QFETCH(int, state);
    QFETCH(bool, proxy);
    QFETCH(int, error);
    InMemory c;
    QVERIFY(c.StepTo(state, proxy ? ProxyParams() : TestParams()));
    c.m.Clear();
    QVERIFY(c.timers.ExpireTheActive());
    // Found by the client, not at the end of an exchange: the state first.
    QCOMPARE(ToList(c.m.events), (QByteArrayList{St(state, 0), Err(error)}));
    QVERIFY(!c.Connection().HasSocket());
    QVERIFY(!c.sockets.current);
    QVERIFY(c.timers.Active().empty());
    // Ready for a new login.
    QVERIFY(c.StepTo(StateLoginRequested, TestParams()));
}

// The wait ends however the step ends: the timer never outlives it.
void TestLoginFaults::stepTimerEndsWithTheWait_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("peer closes") << "peer closes";
    QTest::newRow("receive fails") << "receive fails";
    QTest::newRow("send fails") << "send fails";
    QTest::newRow("connection table destroyed") << "destroyed";
}

void TestLoginFaults::stepTimerEndsWithTheWait()
{
    QFETCH(QString, end);
    InMemory c;
    auto m = std::make_unique<RecordingManager>();  // a table of its own, to destroy
    const int id = m->CreateConnection();
    QVERIFY(m->Connect(TestParams(), id));
    c.sockets.current->CompleteConnect();
    QCOMPARE(m->GetState(id), int(StateLoginRequested));
    QCOMPARE(c.timers.Active().size(), std::size_t(1));
    if (end == "disconnect") {
        QVERIFY(m->Disconnect(id));
    } else if (end == "peer closes") {
        c.sockets.current->PeerClose();
    } else if (end == "receive fails") {
        c.sockets.current->ReportError(104);
    } else if (end == "send fails") {
        c.sockets.current->Deliver(kLoginAnswer);  // cookie: on to the chat page
        c.sockets.failSend = true;
        c.sockets.current->CompleteConnect();     // its request cannot be sent
    } else {
        m.reset();
        QVERIFY(c.timers.live.empty());  // gone with its connection: it can never fire
        return;
    }
    QCOMPARE(m->GetState(id), int(StateIdle));
    QVERIFY(c.timers.Active().empty());
    QVERIFY(!m->FindConnection(id)->IsStepTimerActive());
}

// A listener that starts a new login from inside the time-out's error event:
// the timer that is firing is started again, and gives up the new wait too.
void TestLoginFaults::reconnectFromTheTimeoutEvent()
{
    InMemory c;
    bool again = true;
    c.m.onEvent = [&](const std::string& e) {
        if (e == "Error 10" && again) {
            again = false;
            c.m.Connect(TestParams(), c.id);
        }
    };
    QVERIFY(c.StepTo(StateLoginRequested, TestParams()));
    QVERIFY(c.timers.ExpireTheActive());
    QCOMPARE(c.m.GetState(c.id), int(StateLoginConnecting));
    QVERIFY(c.timers.ExpireTheActive());
    QCOMPARE(Tail(ToList(c.m.events), 5), (QByteArrayList{St(2, 0), Err(10), St(0, 1), St(1, 0), Err(10)}));
    QVERIFY(!c.Connection().HasSocket());
}

// The Qt timer: a silent server is given up on its own, and the room's
// console says which. The wait in question is shortened once it has begun,
// so that no other step can run out of time on a loaded machine.
void TestLoginFaults::realTimerGivesUp_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("error");
    QTest::newRow("web server silent after the login request") << 2 << Err(ErrWebServerTimeout);
    QTest::newRow("chat server never accepts") << 13 << Err(ErrChatServerTimeout);
    QTest::newRow("chat server never greets") << 14 << Err(ErrChatServerTimeout);
}

void TestLoginFaults::realTimerGivesUp()
{
    QFETCH(int, state);
    QFETCH(QByteArray, error);
    FaultServer web, chat;
    ConsoleManager m;
    const int id = m.CreateConnection();
    const SessionParams params = TestParams(web.Address(), chat.Address());
    m.room.OnIdentity(params);
    if (state == StateChatConnecting)
        QVERIFY(chat.Hang());
    QVERIFY(m.Connect(params, id));
    for (int k = 0; k < (state == StateLoginRequested ? 1 : 4); ++k) {
        QTcpSocket* peer = web.Next();
        QVERIFY(peer);
        QTRY_VERIFY(m.sent.size() > std::size_t(k));
        QCOMPARE(ScriptedServer::ReadBytes(peer, qsizetype(m.sent[k].size())), Q(m.sent[k]));
        if (state != StateLoginRequested)
            ScriptedServer::Write(peer, kWebAnswers[k]);
    }
    if (state == StateChatGreeting)
        QVERIFY(chat.Next());
    QTRY_COMPARE(m.GetState(id), state);
    QVERIFY(m.FindConnection(id)->IsStepTimerActive());
    m.FindConnection(id)->SetStepTimeout(50);
    QTRY_VERIFY(!m.events.empty() && Q(m.events.back()) == error);
    QCOMPARE(Tail(ToList(m.events), 2), (QByteArrayList{St(state, 0), error}));
    QCOMPARE(Errors(ToList(m.events)), 1);
    const bool webStep = state == StateLoginRequested;
    const QString expected = (webStep ? QStringLiteral("Le serveur ") : QStringLiteral("Le serveur de chat ")) +
                             QString::fromStdString(webStep ? params.htmlServer : params.chatServer) +
                             QString::fromUtf8(" ne répond pas : réessayez plus tard ou vérifiez les options de "
                                               "connexion.");
    QCOMPARE(m.Console().back(), expected);
    QVERIFY(!m.FindConnection(id)->HasSocket());
    QTRY_VERIFY(web.AllClosed() && chat.AllClosed());
    QTRY_VERIFY_WITH_TIMEOUT(ClosingSockets().isEmpty(), 20000);
}

// The room's notice for each silence, with the names of the profile.
void TestLoginFaults::roomNamesWhoIsSilent_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("web server") << int(ErrWebServerTimeout)
                                << "Le serveur www1.razovevo.fr ne répond pas : réessayez plus tard ou vérifiez les "
                                   "options de connexion.";
    QTest::newRow("chat server") << int(ErrChatServerTimeout)
                                 << "Le serveur de chat chat2.razovevo.fr ne répond pas : réessayez plus tard ou "
                                    "vérifiez les options de connexion.";
    QTest::newRow("proxy") << int(ErrProxyTimeout)
                           << "Le proxy cache.fai.fr:3128 ne répond pas : réessayez plus tard ou vérifiez les "
                              "options de connexion.";
}

void TestLoginFaults::roomNamesWhoIsSilent()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    SessionParams params = TestParams("www1.razovevo.fr", "chat2.razovevo.fr");
    params.proxy.host = "cache.fai.fr";
    params.proxy.port = 3128;
    params.proxy.useProxy = 1;
    CVuroSalonDoc room;
    room.OnIdentity(params);
    room.OnConnectionError(code);
    QCOMPARE(room.Lines().size(), std::size_t(1));
    QCOMPARE(framework::FromCp1252(room.Lines().back().text), text);
    QCOMPARE(room.Lines().back().highlight, 1);
    QCOMPARE(room.Lines().back().colour, 2);  // red, like every connection error
}

QTEST_MAIN(TestLoginFaults)
#include "test_login_faults.moc"
