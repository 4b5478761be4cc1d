// Heap memory of the inbound path: a received line costs no heap block
// beyond those its event hands over (a list's container, and strings too
// long to be kept inline), counted by a replaced global operator new.

#include <QtTest>

#include <cstdlib>
#include <new>

#include "support/HeapBlockCount.h"
#include "RecordingManager.h"

namespace {
// Counts the events it gets and keeps nothing.
class CountingManager final : public CChatSessionManager {
public:
    int events = 0;
    void OnRoomMessage(const ChatUser&, int, int, const std::string&, int) override { ++events; }
    void OnPrivateMessage(const ChatUser&, bool, int, int, const std::string&, int) override { ++events; }
    void OnMemberJoined(const ChatUser&, int) override { ++events; }
    void OnMemberLeft(const ChatUser&, int) override { ++events; }
    void OnInformation(const std::string&, int) override { ++events; }
    void OnRoomMembers(std::vector<ChatUser> users, int) override { events += !users.empty(); }
    void OnRoomList(std::vector<RoomInfo> rooms, int) override { events += !rooms.empty(); }
};

std::string Members(int count)
{
    std::string line = "85\t-1";
    for (int i = 0; i < count; ++i)
        line += "\tkey" + std::to_string(i) + "\t1\tPseudo" + std::to_string(i) + "\t0\t" + std::to_string(18 + i) +
                "\t1\tVille d'\xc3\xa9t\xc3\xa9";
    return line;
}
}  // namespace

class TestInboundMemory : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { CAsyncSocket::SetFactory(nullptr); }
    void blocksPerLine_data();
    void blocksPerLine();
};

void TestInboundMemory::blocksPerLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("blocksPerLine");
    // Texts longer than a string keeps inline, with characters to convert.
    QTest::newRow("room message") << QByteArray("70\tk123\t2\tToto\t0103bonjour tout le monde, \xc3\xa7" "a va ?") << 0;
    QTest::newRow("private message") << QByteArray("72\tk123\t2\tToto\t0105on se retrouve au caf\xc3\xa9 \xe2\x82\xac 3")
                                     << 0;
    QTest::newRow("plain room message") << QByteArray("70\tk123\t2\tToto\t0103bonjour tout le monde, ca va ?") << 0;
    QTest::newRow("member joined") << QByteArray("85\t0\tk789\t1\tNouveau\t0\t30\t1\tParis") << 0;
    QTest::newRow("member left") << QByteArray("85\t1\tk789") << 0;
    QTest::newRow("information") << QByteArray("77\t0102Bienvenue dans le salon de la capitale") << 0;
    // A list hands over its container: one block, reserved once.
    QTest::newRow("room members") << Q(Members(40)) << 1;
    QTest::newRow("room list") << QByteArray("90\tParis#2\tn\td\t12\tLyon#3\tn2\td2\t5\tNice#4\tn\td\t1") << 1;
}

void TestInboundMemory::blocksPerLine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, blocksPerLine);
    FakeSocketFactory factory;
    CAsyncSocket::SetFactory(&factory);
    CountingManager m;
    const int id = m.CreateConnection();
    QVERIFY(LoginInMemory(m, factory, id));
    CChatSocket* c = m.FindConnection(id);
    QVERIFY(c);

    // The first line may set up what every line reuses.
    const std::string one = S(line) + "\n";
    c->ProcessReceived(one);
    constexpr int kLines = 200;
    std::string burst;
    for (int i = 0; i < kLines; ++i)
        burst += one;
    m.events = 0;
    const std::size_t before = g_heapBlocks;
    c->ProcessReceived(burst);
    const std::size_t blocks = g_heapBlocks - before;
    QCOMPARE(m.events, kLines);
    QCOMPARE(m.GetState(id), int(StateConnected));
    // The chunk itself is copied once for the raw hook.
    QVERIFY2(blocks <= std::size_t(kLines * blocksPerLine + 1), qPrintable(QString::number(blocks)));
}

QTEST_APPLESS_MAIN(TestInboundMemory)
#include "test_inbound_memory.moc"
