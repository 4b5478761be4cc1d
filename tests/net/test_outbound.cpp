// Outbound commands: every command's exact bytes, the state-15 check and the
// send path.

#include <QtTest>

#include "RecordingManager.h"

namespace {
// Only the key varies; the pseudonym is fixed at "P" and appears in none of the expected bytes,
// since OpenPrivate, ClosePrivate, RequestUserInfo, IgnoreUser and UnignoreUser rows carry only
// the key.
ChatUser User(const std::string& key)
{
    ChatUser u;
    u.key = key;
    u.pseudo = "P";
    return u;
}
// The SendJoinRoom rows show the name and number joined by '#', then one more field: 0 for kind 4
// and 1 for kind 1.
RoomInfo Room(const std::string& name, int number, int kind)
{
    RoomInfo r;
    r.name = name;
    r.number = number;
    r.kind = kind;
    return r;
}

// Calls the command named by the row through the connection table.
bool Call(CChatSessionManager& m, const QString& command, int id)
{
    // Each string must equal a row name in commands_data, because commands, refusedOutsideState15
    // and sendFailure all reuse those rows; a row with no branch here aborts the whole run at
    // qFatal.
    if (command == "SendRoomListRequest 0") return m.SendRoomListRequest(0, id);
    if (command == "SendRoomListRequest 4") return m.SendRoomListRequest(4, id);
    if (command == "RequestRoomMembers") return m.RequestRoomMembers(id);
    if (command == "SendJoinRoom kind 4") return m.SendJoinRoom(Room("Paris", 2, 4), id);
    if (command == "SendJoinRoom kind 1") return m.SendJoinRoom(Room("Priv", 0, 1), id);
    // The two numbers go out as two zero-padded two-digit fields before the text: 1 and 3 give
    // "0103", 0 and 5 give "0005", 12 and 11 give "1211".
    if (command == "SendRoomMessage") return m.SendRoomMessage(1, 3, "salut", id);
    if (command == "SendRoomMessage 0 5") return m.SendRoomMessage(0, 5, "x", id);
    if (command == "SendRoomMessage 12 11") return m.SendRoomMessage(12, 11, "x", id);
    // The expected bytes for this row are longer than the input: each high byte comes out as a
    // multi-byte UTF-8 sequence, so room text is converted before sending.
    if (command == "SendRoomMessage accents") return m.SendRoomMessage(1, 0, "\xe9t\xe9 \x80", id);
    // Expected "a b  c": the tab, the CR and the LF each become one space, so the text cannot
    // split the tab-separated, newline-ended command line.
    if (command == "SendRoomMessage TAB CR LF") return m.SendRoomMessage(1, 0, "a\tb\r\nc", id);
    if (command == "SendPrivateMessage") return m.SendPrivateMessage("k9", 2, 7, "coucou", id);
    if (command == "OpenPrivate") return m.OpenPrivate(User("k1"), id);
    if (command == "ClosePrivate") return m.ClosePrivate("k1", id);
    if (command == "RequestUserInfo") return m.RequestUserInfo(User("k2"), id);
    if (command == "IgnoreUser") return m.IgnoreUser(User("k3"), id);
    if (command == "UnignoreUser") return m.UnignoreUser(User("k3"), id);
    if (command == "SetOwnFlags") return m.SetOwnFlags(6, id);
    if (command == "SetFriendsMessage") return m.SetFriendsMessage("bonne nuit", id);
    if (command == "SearchUsers pseudo") return m.SearchUsers(false, "To", -2, 1, id);
    if (command == "SearchUsers town") return m.SearchUsers(true, "Par", 20, -2, id);
    if (command == "RequestConnectedCount") return m.RequestConnectedCount(id);
    if (command == "ReportBehaviour") return m.ReportBehaviour(id);
    qFatal("unknown command");
    return false;
}
}  // namespace

class TestOutbound : public QObject {
    Q_OBJECT

private slots:
    void commands_data();
    void commands();
    void refusedOutsideState15_data() { commands_data(); }
    void refusedOutsideState15();
    void sendFailure_data() { commands_data(); }
    void sendFailure();
    void unknownConnection();
    void greetingAndSendLine();
    void rawToFirstIsUnconverted();
};

void TestOutbound::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    // The command string is both the row name and the column value, so the name shown on failure
    // is the one Call matched.
    auto row = [](const char* command, const QByteArray& bytes) { QTest::newRow(command) << QString(command) << bytes; };
    row("SendRoomListRequest 0", "90\n");
    row("SendRoomListRequest 4", "94\n");
    row("RequestRoomMembers", "85\n");
    row("SendJoinRoom kind 4", "40\tParis#2\t0\n");
    row("SendJoinRoom kind 1", "40\tPriv#0\t1\n");
    row("SendRoomMessage", "70\t0103salut\n");
    row("SendRoomMessage 0 5", "70\t0005x\n");
    row("SendRoomMessage 12 11", "70\t1211x\n");
    row("SendRoomMessage accents", "70\t0100\xc3\xa9t\xc3\xa9 \xe2\x82\xac\n");
    row("SendRoomMessage TAB CR LF", "70\t0100a b  c\n");
    // A private message puts the key in its own field before the same two-digit pair and text as a
    // room message.
    row("SendPrivateMessage", "72\tk9\t0207coucou\n");
    row("OpenPrivate", "19\t0\tk1\n");
    row("ClosePrivate", "19\t1\tk1\n");
    row("RequestUserInfo", "82\tk2\n");
    row("IgnoreUser", "18\t0\tk3\n");
    row("UnignoreUser", "18\t1\tk3\n");
    row("SetOwnFlags", "26\t6\n");
    row("SetFriendsMessage", "84\tbonne nuit\n");
    // false selects code 56 and true code 58; both numbers are written in decimal as given, a
    // negative one keeping its minus sign.
    row("SearchUsers pseudo", "56\tTo\t-2\t1\n");
    row("SearchUsers town", "58\tPar\t20\t-2\n");
    row("RequestConnectedCount", "199\n");
    row("ReportBehaviour", "550\n");
}

void TestOutbound::commands()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    // The login leaves events and sends behind; Clear and sends.clear drop them so the checks
    // below see only this command.
    QVERIFY(LoginInMemory(m, factory, id));
    m.Clear();
    factory.sends.clear();
    QVERIFY(Call(m, command, id));
    // The whole line must leave in a single send, be reported through sent unchanged, and raise no
    // state or error event.
    QCOMPARE(factory.sends.size(), std::size_t(1));  // one send call
    QCOMPARE(Q(factory.sends[0]), bytes);
    QCOMPARE(m.sent, std::vector<std::string>{S(bytes)});  // OnDataSent with the bytes as sent
    QVERIFY(m.events.empty());
}

void TestOutbound::refusedOutsideState15()
{
    QFETCH(QString, command);
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    // Before Connect the connection is in state 0 and every command returns false.
    QVERIFY(!Call(m, command, id));  // state 0
    QVERIFY(m.Connect(TestParams(), id));
    // These four answers walk the login; at each step, once the connect completes and before the
    // answer arrives, the command is still refused.
    const char* answers[] = {kLoginAnswer, kOkAnswer, kOkAnswer, kTempIdAnswer};
    for (const char* answer : answers) {
        factory.current->CompleteConnect();
        QVERIFY(!Call(m, command, id));
        factory.current->Deliver(answer);
    }
    factory.current->CompleteConnect();
    QCOMPARE(m.GetState(id), int(StateChatGreeting));
    factory.sends.clear();
    m.Clear();
    QVERIFY(!Call(m, command, id));  // state 14
    QVERIFY(factory.sends.empty());
    QVERIFY(m.sent.empty());
    // The "100" answer ends the greeting and reaches state 15, where the command is first
    // accepted.
    factory.current->Deliver("100\n");
    QVERIFY(Call(m, command, id));  // after the greeting
    // The count of two holds the command's own send and one set off by the "100" answer.
    QCOMPARE(factory.sends.size(), std::size_t(2));
}

void TestOutbound::sendFailure()
{
    QFETCH(QString, command);
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(LoginInMemory(m, factory, id));
    m.Clear();
    // With sends failing, Call still returns true because the command was accepted; the failure
    // then drops the connection to state 0 with error 3 and reports nothing as sent.
    factory.failSend = true;
    QVERIFY(Call(m, command, id));  // true although the send failed
    QCOMPARE(m.events, (std::vector<std::string>{"State 15->0", "Error 3"}));
    QVERIFY(m.sent.empty());
    // The connection is now in state 0, so the same command is refused.
    QVERIFY(!Call(m, command, id));  // idle now
}

void TestOutbound::unknownConnection()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(LoginInMemory(m, factory, id));
    factory.sends.clear();
    // An id naming no connection is refused before any send, whether it is the next id or one far
    // off.
    QVERIFY(!m.SendRoomMessage(1, 1, "x", id + 1));
    QVERIFY(!m.ReportBehaviour(999));
    QVERIFY(factory.sends.empty());
}

void TestOutbound::greetingAndSendLine()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    SessionParams p = TestParams();
    // invisible 1 makes the greeting's middle field 128; the default gives 0, as checked with m2
    // below.
    p.invisible = 1;
    QVERIFY(LoginInMemory(m, factory, id, p));
    QCOMPARE(factory.sends.back(), std::string("0\t128\tT42\n"));
    CChatSocket* c = m.FindConnection(id);
    factory.sends.clear();
    // Unlike the commands, SendLine adds no newline; it only converts the text to UTF-8 in state
    // 15.
    QVERIFY(c->SendLine("a\xe9"));  // state 15: converted
    QCOMPARE(factory.sends.back(), std::string("a\xc3\xa9"));
    QVERIFY(m.Disconnect(id));
    // After Disconnect SendLine returns false and sends nothing, so the count stays at the one
    // converted line.
    QVERIFY(!c->SendLine("x"));  // state 0: nothing
    QCOMPARE(factory.sends.size(), std::size_t(1));

    // Invisible 0 greets with "0".
    FakeSocketFactory other;
    // A second fake factory keeps m2's sends apart from factory's; the line after the check puts
    // back the factory the scope installed.
    CAsyncSocket::SetFactory(&other);
    RecordingManager m2;
    const int id2 = m2.CreateConnection();
    QVERIFY(LoginInMemory(m2, other, id2));
    QCOMPARE(other.sends.back(), std::string("0\t0\tT42\n"));
    CAsyncSocket::SetFactory(&factory);
}

void TestOutbound::rawToFirstIsUnconverted()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int first = m.CreateConnection();
    // A second connection exists but stays idle; SendRawToFirst goes to the first one, the
    // logged-in one.
    m.CreateConnection();
    QVERIFY(LoginInMemory(m, factory, first));
    factory.sends.clear();
    m.Clear();
    m.SendRawToFirst("70\t0101\xe9\n");
    // Unlike SendLine, the raw path sends the high byte as it is and reports the same unconverted
    // bytes through sent.
    QCOMPARE(factory.sends, std::vector<std::string>{"70\t0101\xe9\n"});
    QCOMPARE(m.sent, std::vector<std::string>{"70\t0101\xe9\n"});
}

QTEST_MAIN(TestOutbound)
#include "test_outbound.moc"
