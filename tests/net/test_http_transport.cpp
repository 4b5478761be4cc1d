// The HTTP transport (proxy, tunnel, request builder) and the line cutting,
// over real loopback sockets and through the cutting method.

#include <QtTest>

#include "NetTestSupport.h"
#include "framework/QtAsyncSocket.h"
#include "net/HttpSocket.h"

namespace {
// The fixed header block that every built request carries between its Referer and Host lines, in
// both the direct form and the proxy form.
const char* kFixed =
    "Content-Type: application/x-www-form-urlencoded\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98; Win 9x 4.90)\r\n"
    "Accept: */*\r\n"
    "Accept-Language: fr\r\n";

// Default settings, which make the requests go straight to the target host.
ProxySettings NoProxy() { return {}; }
// Points at a loopback proxy. With directHttp set, requests go through it as absolute-URL
// requests; with it clear, the socket first sends a CONNECT and waits for the tunnel to open.
ProxySettings Proxy(quint16 port, bool directHttp)
{
    ProxySettings p;
    p.host = "127.0.0.1";
    p.port = port;
    p.useProxy = 1;
    p.directHttp = directHttp ? 1 : 0;
    return p;
}
}  // namespace

class TestHttpTransport : public QObject {
    Q_OBJECT

private slots:
    // Installs the Qt socket factory, which the loopback tests use unless a test swaps in a
    // FactoryScope of its own.
    void initTestCase() { QtSocketFactory::Install(); }

    void buildRequest_data();
    void buildRequest();
    void splitHostPort_data();
    void splitHostPort();

    void directRequestOverLoopback();
    void proxyRequestOverLoopback();
    void tunnel_data();
    void tunnel();
    void tunnelWithoutCompleteLineWaits();
    void connectRefused();
    void unresolvableHost();
    void noFactoryClosesWithReason1();
    void sendWithoutSocketClosesWithReason3();
    void loopbackChunks();
    void loopbackNulCut();
    void loopbackBoundedBuffer();

    void cutting_data();
    void cutting();
    void handlerClosingMidLoop();
    void handlerClosingAndReconnecting();
    void boundedBuffer();
    void errorNotificationHandsRestThenCloses();
    void failedReadClosesWithReason2();
    void connectCompletedWithErrorCloses1();
};

void TestHttpTransport::buildRequest_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("referer");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("useProxy");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray fixed(kFixed);
    QTest::newRow("GET through a proxy")
        << "srv" << "" << "/a" << "" << "" << true
        << QByteArray("GET http://srv/a HTTP/1.0\r\nPragma: no-cache\r\nProxy-Connection: Keep-Alive\r\n"
                      "Referer: http://srv/a\r\n") + fixed + "Host: srv\r\n\r\n";
    // A direct request uses HTTP/1.1 with the path alone. Content-Length counts the body bytes (3
    // for "x=1"), the Cookie line comes after it, and the body follows the blank line.
    QTest::newRow("POST directly with cookie")
        << "srv" << "" << "/path" << "k=v" << "x=1" << false
        << QByteArray("POST /path HTTP/1.1\r\nReferer: http://srv/path\r\n") + fixed +
               "Host: srv\r\nContent-Length: 3\r\nCookie: k=v\r\n\r\nx=1";
    // A given referer replaces the path in the Referer URL. A GET with no body has no
    // Content-Length line.
    QTest::newRow("GET directly with referer and cookie")
        << "web.example" << "/r" << "/p" << "SID=1" << "" << false
        << QByteArray("GET /p HTTP/1.1\r\nReferer: http://web.example/r\r\n") + fixed +
               "Host: web.example\r\nCookie: SID=1\r\n\r\n";
    // The host is copied as written, port included, into the URL, the Referer and the Host line.
    // The body "a=b&c=d" gives a Content-Length of 7.
    QTest::newRow("POST through a proxy, host with a port as written")
        << "127.0.0.1:8080" << "" << "/s" << "" << "a=b&c=d" << true
        << QByteArray("POST http://127.0.0.1:8080/s HTTP/1.0\r\nPragma: no-cache\r\nProxy-Connection: Keep-Alive\r\n"
                      "Referer: http://127.0.0.1:8080/s\r\n") +
               fixed + "Host: 127.0.0.1:8080\r\nContent-Length: 7\r\n\r\na=b&c=d";
}

void TestHttpTransport::buildRequest()
{
    QFETCH(QString, host);
    QFETCH(QString, referer);
    QFETCH(QString, path);
    QFETCH(QString, cookie);
    QFETCH(QString, body);
    QFETCH(bool, useProxy);
    QFETCH(QByteArray, expected);
    ProxySettings p;
    p.useProxy = useProxy;
    // directHttp is fixed at 1, so only useProxy decides which request form is built.
    p.directHttp = 1;
    const std::string got = CHttpSocket::BuildRequest(host.toStdString(), referer.toStdString(), path.toStdString(),
                                                      cookie.toStdString(), body.toStdString(), p);
    QCOMPARE(Q(got), expected);
}

void TestHttpTransport::splitHostPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // The default port passed in (6666) is used whenever the text does not end in a valid port,
    // and in that case the whole text stays the host.
    QTest::newRow("no port") << "chat.example" << "chat.example" << 6666;
    QTest::newRow("port") << "127.0.0.1:8080" << "127.0.0.1" << 8080;
    // An empty, zero, out-of-range (65536) or non-digit port, or a text with two colons, leaves
    // the text unsplit.
    QTest::newRow("empty port") << "h:" << "h:" << 6666;
    QTest::newRow("port 0") << "h:0" << "h:0" << 6666;
    QTest::newRow("port too large") << "h:65536" << "h:65536" << 6666;
    QTest::newRow("not digits") << "h:80a" << "h:80a" << 6666;
    QTest::newRow("two colons") << "::1" << "::1" << 6666;
}

void TestHttpTransport::splitHostPort()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    std::string h;
    std::uint16_t p = 0;
    CHttpSocket::SplitHostPort(text.toStdString(), 6666, h, p);
    QCOMPARE(QString::fromStdString(h), host);
    QCOMPARE(int(p), port);
}

// A direct connection must report "connected" and be in line mode at once, since no tunnel
// handshake is needed.
void TestHttpTransport::directRequestOverLoopback()
{
    ScriptedServer server;
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", server.Port(), NoProxy());
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    QTRY_VERIFY(sock.Has("connected"));
    QVERIFY(sock.IsLineMode());
    QVERIFY(sock.SendRequest("srv", "", "/path", "k=v", "x=1"));
    const QByteArray expected = QByteArray("POST /path HTTP/1.1\r\nReferer: http://srv/path\r\n") + kFixed +
                                "Host: srv\r\nContent-Length: 3\r\nCookie: k=v\r\n\r\nx=1";
    QCOMPARE(ScriptedServer::ReadBytes(peer, expected.size()), expected);
    // The sent hook gets the exact bytes that went on the wire.
    QCOMPARE(sock.log.back(), "sent:" + S(expected));

    // Lines keep their CR, and the blank header line comes through as a lone "\r". The "no end"
    // part has no LF, so it stays pending.
    ScriptedServer::Write(peer, "HTTP/1.1 200 OK\r\nX: y\r\n\r\nno end");
    QTRY_COMPARE(sock.lines.size(), std::size_t(3));
    QCOMPARE(sock.lines[0], std::string("HTTP/1.1 200 OK\r"));
    QCOMPARE(sock.lines[1], std::string("X: y\r"));
    QCOMPARE(sock.lines[2], std::string("\r"));
    QCOMPARE(std::string(sock.PendingBytes()), std::string("no end"));
    // When the peer closes, the socket closes with reason 9 once only, and the unterminated rest
    // is thrown away instead of being delivered as a line.
    peer->disconnectFromHost();
    QTRY_VERIFY(sock.Has("closed:9"));
    QCOMPARE(sock.Count("closed:"), 1);
    QCOMPARE(sock.lines.size(), std::size_t(3));  // the rest is lost
    QVERIFY(sock.PendingBytes().empty());
}

// With a directHttp proxy the socket connects to the proxy itself and sends the absolute-URL form.
void TestHttpTransport::proxyRequestOverLoopback()
{
    ScriptedServer proxy;
    RecordingHttpSocket sock;
    sock.Connect("srv", 80, Proxy(proxy.Port(), true));
    QTcpSocket* peer = proxy.Next();
    QVERIFY(peer);
    QTRY_VERIFY(sock.Has("connected"));
    QVERIFY(sock.IsLineMode());
    sock.SendRequest("srv", "", "/a", "", "");
    const QByteArray expected =
        QByteArray("GET http://srv/a HTTP/1.0\r\nPragma: no-cache\r\nProxy-Connection: Keep-Alive\r\n"
                   "Referer: http://srv/a\r\n") +
        kFixed + "Host: srv\r\n\r\n";
    QCOMPARE(ScriptedServer::ReadUntil(peer, "\r\n\r\n"), expected);
}

// Each row is a proxy answer to the CONNECT and whether the tunnel is expected to open. A refusal
// closes with reason 7.
void TestHttpTransport::tunnel_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("opens");
    QTest::newRow("200") << QByteArray("HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\n100\tok\n")
                         << true;
    QTest::newRow("407") << QByteArray("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n") << false;
    QTest::newRow("403") << QByteArray("HTTP/1.1 403 Forbidden\r\n\r\n") << false;
    QTest::newRow("200 only in a later line")
        << QByteArray("HTTP/1.0 502 Bad\r\nX: 200 \r\n\r\n") << true;  // the whole buffer is searched
}

void TestHttpTransport::tunnel()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, opens);
    ScriptedServer proxy;
    RecordingHttpSocket sock;
    sock.Connect("chat.example", 6666, Proxy(proxy.Port(), false));
    // A tunnel is not in line mode until the proxy has answered, so early bytes are not cut into
    // chat lines.
    QVERIFY(!sock.IsLineMode());
    QTcpSocket* peer = proxy.Next();
    QVERIFY(peer);
    QCOMPARE(ScriptedServer::ReadUntil(peer, "\r\n\r\n"), QByteArray("CONNECT chat.example:6666 HTTP/1.0\r\n\r\n"));
    // "connected" is held back until the proxy answers, even though the TCP connect to the proxy
    // has already completed.
    QVERIFY(!sock.Has("connected"));
    QCOMPARE(sock.log.back(), std::string("sent:CONNECT chat.example:6666 HTTP/1.0\r\n\r\n"));
    ScriptedServer::Write(peer, answer);
    if (opens) {
        QTRY_VERIFY(sock.Has("connected"));
        QVERIFY(sock.IsLineMode());
        QCOMPARE(sock.Count("closed:"), 0);
        // For a real 200 answer the status line is consumed and what follows it in the same chunk
        // arrives as lines, the chat line "100\tok" included.
        if (answer.startsWith("HTTP/1.0 200")) {
            QTRY_COMPARE(sock.lines.size(), std::size_t(3));
            QCOMPARE(sock.lines[0], std::string("Proxy-agent: x\r"));
            QCOMPARE(sock.lines[1], std::string("\r"));
            QCOMPARE(sock.lines[2], std::string("100\tok"));
        }
    } else {
        // A refused tunnel never reports "connected" and never delivers a line.
        QTRY_VERIFY(sock.Has("closed:7"));
        QVERIFY(!sock.Has("connected"));
        QVERIFY(sock.lines.empty());
        QCOMPARE(sock.Count("closed:"), 1);
    }
}

// A status line without its LF is not judged: the tunnel stays neither open nor closed and the
// bytes remain pending.
void TestHttpTransport::tunnelWithoutCompleteLineWaits()
{
    ScriptedServer proxy;
    RecordingHttpSocket sock;
    sock.Connect("chat.example", 6666, Proxy(proxy.Port(), false));
    QTcpSocket* peer = proxy.Next();
    QVERIFY(peer);
    ScriptedServer::ReadUntil(peer, "\r\n\r\n");
    ScriptedServer::Write(peer, "HTTP/1.0 200 Connection established");
    QTRY_COMPARE(sock.Count("raw:"), 1);
    // Gives the socket time to make a wrong decision before the checks run.
    QTest::qWait(200);
    QVERIFY(!sock.Has("connected"));
    QCOMPARE(sock.Count("closed:"), 0);
    QCOMPARE(std::string(sock.PendingBytes()), std::string("HTTP/1.0 200 Connection established"));
}

void TestHttpTransport::connectRefused()
{
    quint16 port = 0;
    {
        ScriptedServer gone;
        port = gone.Port();
    }
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", port, NoProxy());
    QTRY_VERIFY(sock.Has("closed:1"));
    QCOMPARE(sock.Count("closed:"), 1);
    QVERIFY(!sock.Has("connected"));
}

void TestHttpTransport::unresolvableHost()
{
    RecordingHttpSocket sock;
    sock.Connect("no-such-host.invalid", 80, NoProxy());
    // Name resolution can be slow, so this wait is longer than the default. The .invalid domain
    // never resolves.
    QTRY_VERIFY_WITH_TIMEOUT(sock.Has("closed:1"), 20000);
    QCOMPARE(sock.Count("closed:"), 1);
}

// With no factory installed, Connect fails synchronously: the log holds only "closed:1", before
// any event loop runs.
void TestHttpTransport::noFactoryClosesWithReason1()
{
    FactoryScope none(nullptr);
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", 1, NoProxy());
    QCOMPARE(sock.log, std::vector<std::string>{"closed:1"});
}

// Sending before any Connect fails and closes with reason 3.
void TestHttpTransport::sendWithoutSocketClosesWithReason3()
{
    RecordingHttpSocket sock;
    QVERIFY(!sock.SendText("x"));
    QCOMPARE(sock.log, std::vector<std::string>{"closed:3"});
}

// A chunk with no LF reaches the raw hook but gives no line; the next chunk completes it and
// leaves "77\t" pending.
void TestHttpTransport::loopbackChunks()
{
    ScriptedServer server;
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", server.Port(), NoProxy());
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    QTRY_VERIFY(sock.Has("connected"));
    ScriptedServer::Write(peer, "70\tab");
    QTRY_COMPARE(sock.Count("raw:"), 1);
    QVERIFY(sock.lines.empty());
    ScriptedServer::Write(peer, "c\r\n85\t1\n77\t");
    QTRY_COMPARE(sock.lines.size(), std::size_t(2));
    QCOMPARE(sock.lines[0], std::string("70\tabc\r"));
    QCOMPARE(sock.lines[1], std::string("85\t1"));
    QCOMPARE(std::string(sock.PendingBytes()), std::string("77\t"));
}

void TestHttpTransport::loopbackNulCut()
{
    ScriptedServer server;
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", server.Port(), NoProxy());
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    QTRY_VERIFY(sock.Has("connected"));
    // A NUL ends the chunk: the raw hook sees only "a\nb", "lost\n" is dropped, and the pending
    // "b" joins the later "c".
    ScriptedServer::Write(peer, QByteArray("a\nb", 3) + QByteArray(1, '\0') + "lost\n");
    QTRY_COMPARE(sock.Count("raw:"), 1);
    QVERIFY(sock.Has("raw:a\nb"));
    ScriptedServer::Write(peer, "c\n");
    QTRY_COMPARE(sock.lines.size(), std::size_t(2));
    QCOMPARE(sock.lines[0], std::string("a"));
    QCOMPARE(sock.lines[1], std::string("bc"));
}

// One byte more than kMaxPendingBytes without an LF closes with reason 2 and clears the buffer.
void TestHttpTransport::loopbackBoundedBuffer()
{
    ScriptedServer server;
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", server.Port(), NoProxy());
    QTcpSocket* peer = server.Next();
    QVERIFY(peer);
    QTRY_VERIFY(sock.Has("connected"));
    ScriptedServer::Write(peer, QByteArray(CHttpSocket::kMaxPendingBytes + 1, 'x'));
    QTRY_VERIFY(sock.Has("closed:2"));
    QCOMPARE(sock.Count("closed:"), 1);
    QVERIFY(sock.lines.empty());
    QVERIFY(sock.PendingBytes().empty());
}

// Cutting through the method the data-ready handler calls.
void TestHttpTransport::cutting_data()
{
    // Each row lists the chunks fed in order, the lines expected and the unterminated rest.
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("rest");
    QTest::newRow("two lines in one chunk") << QByteArrayList{"a\tb\nc\n"} << QByteArrayList{"a\tb", "c"}
                                            << QByteArray();
    QTest::newRow("chunk split inside a line")
        << QByteArrayList{"70\tk\t2\tTo", "to\t0103bonjour\n"} << QByteArrayList{"70\tk\t2\tToto\t0103bonjour"}
        << QByteArray();
    QTest::newRow("CR kept") << QByteArrayList{"x\r\n"} << QByteArrayList{"x\r"} << QByteArray();
    QTest::newRow("rest kept") << QByteArrayList{"a\nb", "c"} << QByteArrayList{"a"} << QByteArray("bc");
    // The bytes after the NUL ("c\nd\n") are lost, so the pending "b" joins the next chunk to give
    // "be".
    QTest::newRow("NUL cut") << QByteArrayList{QByteArray("a\nb\0c\nd\n", 8), "e\n"} << QByteArrayList{"a", "be"}
                             << QByteArray();
    // A NUL in first place drops the whole chunk, LF included.
    QTest::newRow("NUL first") << QByteArrayList{QByteArray("\0a\n", 3)} << QByteArrayList{} << QByteArray();
    QTest::newRow("empty lines") << QByteArrayList{"\n\n", "\n"} << QByteArrayList{"", "", ""} << QByteArray();
    // An empty chunk is still processed, and an LF arriving alone ends the line held from earlier.
    QTest::newRow("LF split from its line") << QByteArrayList{"abc", "", "\n"} << QByteArrayList{"abc"}
                                            << QByteArray();
}

void TestHttpTransport::cutting()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, rest);
    RecordingHttpSocket sock;
    // Calls the cutting method directly, with no socket, so the rows test it without any network
    // timing.
    for (const QByteArray& c : chunks)
        sock.ProcessReceived(c.constData(), static_cast<std::size_t>(c.size()));
    QCOMPARE(sock.lines.size(), static_cast<std::size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(Q(sock.lines[static_cast<std::size_t>(i)]), lines[i]);
    QCOMPARE(Q(std::string(sock.PendingBytes())), rest);
    // Every chunk reached the raw hook first, cut at its NUL.
    QCOMPARE(sock.Count("raw:"), int(chunks.size()));
}

void TestHttpTransport::handlerClosingMidLoop()
{
    RecordingHttpSocket sock;
    // From the log, the test socket closes after its first line with reason 0.
    sock.closeOnLine = 0;
    sock.ProcessReceived(std::string_view("first\nsecond\nthird"));
    // Lines after the close are not delivered, and the rest of the chunk is dropped with the
    // buffer.
    QCOMPARE(sock.log, (std::vector<std::string>{"raw:first\nsecond\nthird", "line:first", "closed:0"}));
    QVERIFY(sock.PendingBytes().empty());
    // A later chunk is cut as usual, so closing does not stop the method from working.
    sock.ProcessReceived(std::string_view("next\n"));
    QCOMPARE(sock.lines.back(), std::string("next"));
}

// A handler that closes and connects again (as the login does) leaves the
// new connection's buffer alone.
class ReconnectingSocket : public RecordingHttpSocket {
protected:
    // The base class records the line first, and only then does the handler close and reconnect.
    void OnLine(std::string_view line) override
    {
        RecordingHttpSocket::OnLine(line);
        if (line == "switch") {
            Close(9);
            Connect("127.0.0.1", 1, ProxySettings{});
        }
    }
};

// The "old" line came in on the first connection. Expecting only "switch" checks that the bytes
// left from before the close are not handed to the new connection.
void TestHttpTransport::handlerClosingAndReconnecting()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    ReconnectingSocket sock;
    sock.Connect("127.0.0.1", 1, ProxySettings{});
    factory.current->CompleteConnect();
    sock.ProcessReceived(std::string_view("switch\nold\n"));
    QCOMPARE(sock.lines, std::vector<std::string>{"switch"});
    QVERIFY(sock.PendingBytes().empty());
    // The factory created two sockets: the first connection and the one opened from the handler.
    QCOMPARE(factory.created, 2);
}

// A rest of exactly kMaxPendingBytes is allowed; one more byte closes with reason 2.
void TestHttpTransport::boundedBuffer()
{
    RecordingHttpSocket sock;
    const std::string full(CHttpSocket::kMaxPendingBytes, 'x');
    sock.ProcessReceived(std::string_view(full));
    QCOMPARE(sock.Count("closed:"), 0);
    QCOMPARE(sock.PendingBytes().size(), CHttpSocket::kMaxPendingBytes);
    sock.ProcessReceived(std::string_view("y"));
    QVERIFY(sock.Has("closed:2"));
    QVERIFY(sock.PendingBytes().empty());

    // Complete lines never count: only the unterminated rest does.
    RecordingHttpSocket lines;
    // The burst is about 30000 × 50 bytes, well over the bound, but each line ends in LF and is
    // handed on as it is cut.
    std::string burst;
    for (int i = 0; i < 30000; ++i)
        burst += "70\tkey\t1\tpseudo\t0103some text of a room message\n";
    QVERIFY(burst.size() > CHttpSocket::kMaxPendingBytes);
    lines.ProcessReceived(std::string_view(burst));
    QCOMPARE(lines.Count("closed:"), 0);
    QCOMPARE(lines.lines.size(), std::size_t(30000));
}

// On a reported error the complete line and the unterminated rest are both delivered, and only
// then does the socket close with reason 2.
void TestHttpTransport::errorNotificationHandsRestThenCloses()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", 1, ProxySettings{});
    factory.current->CompleteConnect();
    factory.current->Deliver("a\npartial");
    factory.current->ReportError(10054);
    QCOMPARE(sock.log, (std::vector<std::string>{"connected", "raw:a\npartial", "line:a", "line:partial", "closed:2"}));
}

// A failed read closes with reason 2 before the raw hook, so the delivered bytes leave no trace.
void TestHttpTransport::failedReadClosesWithReason2()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingHttpSocket sock;
    sock.Connect("127.0.0.1", 1, ProxySettings{});
    factory.current->CompleteConnect();
    factory.current->failReceive = true;
    factory.current->Deliver("abc\n");
    QCOMPARE(sock.log, (std::vector<std::string>{"connected", "closed:2"}));
}

void TestHttpTransport::connectCompletedWithErrorCloses1()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingHttpSocket sock;
    sock.Connect("h", 80, ProxySettings{});
    QCOMPARE(factory.connects, std::vector<std::string>{"h:80"});
    // A connect that completes with an error code closes with reason 1 and releases the socket.
    factory.current->CompleteConnect(10061);
    QCOMPARE(sock.log, std::vector<std::string>{"closed:1"});
    QVERIFY(!sock.HasSocket());

    // A connect that fails at once gives the same single "closed:1" with no later callback.
    factory.failConnect = true;
    RecordingHttpSocket other;
    other.Connect("h", 80, ProxySettings{});
    QCOMPARE(other.log, std::vector<std::string>{"closed:1"});
}

QTEST_MAIN(TestHttpTransport)
#include "test_http_transport.moc"
