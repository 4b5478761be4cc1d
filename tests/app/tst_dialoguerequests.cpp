// The queue of strangers' dialogue requests on a test clock: lines kept in
// order per sender, the record the server sends later, the lifetime of a
// request, the hour of a block, and the bounds against a hostile server.
#include "app/DialogueRequests.h"

#include <QtTest>

#include <chrono>

namespace {

// Two connection ids: requests, blocks and expiry are kept apart per connection, so kOther shows
// what one connection's changes leave alone.
constexpr int kRoom = 1025;
constexpr int kOther = 1026;
using Clock = CDialogueRequests::Clock;
using namespace std::chrono_literals;

// Builds a sender whose pseudonym is derived from the key, e.g. "a" gives "Pseudoa", which is what
// the pseudonym checks below expect.
ChatUser Sender(const std::string& key)
{
    ChatUser user;
    user.key = key;
    user.pseudo = "Pseudo" + key;
    return user;
}

// Gives the texts in the order the request stores them, so each comparison also checks that order.
QStringList Texts(const CDialogueRequests::Request& request)
{
    QStringList texts;
    for (const CDialogueRequests::Line& line : request.lines)
        texts << QString::fromStdString(line.text);
    return texts;
}

// Gives the sender keys in queue order; a new request goes to the back.
QStringList Keys(const std::vector<CDialogueRequests::Request>& requests)
{
    QStringList keys;
    for (const CDialogueRequests::Request& request : requests)
        keys << QString::fromStdString(request.sender.key);
    return keys;
}

} // namespace

class TestDialogueRequests : public QObject {
    Q_OBJECT

    Clock::time_point m_now = Clock::time_point() + 1000h;
    // The queue reads time only through this callback, so a test moves time by changing m_now. The
    // callback reads m_now at each call, so later changes take effect.
    CDialogueRequests m_requests{[this] { return m_now; }};

    CDialogueRequests::Outcome Write(const std::string& key, const std::string& text, int connectionId = kRoom)
    {
        return m_requests.Hold(connectionId, Sender(key), false, 1, 2, text);
    }

private slots:
    // Runs before each test and clears the requests and blocks of both connections. m_now is not
    // reset, so time only moves forward, and each test measures from its own writes.
    void init()
    {
        m_requests.Forget(kRoom);
        m_requests.Forget(kOther);
    }

    void linesWaitInOrderPerSender()
    {
        QCOMPARE(Write("a", "bonjour"), CDialogueRequests::Opened);
        QCOMPARE(Write("b", "salut"), CDialogueRequests::Opened);
        QCOMPARE(Write("a", "tu es la ?"), CDialogueRequests::Added);
        QCOMPARE(m_requests.Hold(kRoom, Sender("a"), false, 3, 7, "ho"), CDialogueRequests::Added);
        // Another connection has its own requests.
        QCOMPARE(Write("a", "ailleurs", kOther), CDialogueRequests::Opened);

        const auto& waiting = m_requests.Waiting(kRoom);
        QCOMPARE(Keys(waiting), (QStringList{"a", "b"}));
        QCOMPARE(Texts(waiting[0]), (QStringList{"bonjour", "tu es la ?", "ho"}));
        QCOMPARE(waiting[0].lines[2].mode, 3);
        QCOMPARE(waiting[0].lines[2].colour, 7);
        QCOMPARE(waiting[0].sender.pseudo, std::string("Pseudoa"));
        QCOMPARE(Texts(m_requests.Waiting(kOther)[0]), QStringList{"ailleurs"});

        // Take removes the whole request and returns it. A second Take of the same sender returns
        // nothing.
        const auto taken = m_requests.Take(kRoom, "a");
        QVERIFY(taken);
        QCOMPARE(Texts(*taken), (QStringList{"bonjour", "tu es la ?", "ho"}));
        QCOMPARE(Keys(m_requests.Waiting(kRoom)), QStringList{"b"});
        QVERIFY(!m_requests.Take(kRoom, "a"));
        QVERIFY(!m_requests.IsWaiting(kRoom, "a"));
        QVERIFY(m_requests.IsWaiting(kOther, "a"));
        // Taken, the sender's next line is a new request.
        QCOMPARE(Write("a", "encore"), CDialogueRequests::Opened);
        QCOMPARE(Keys(m_requests.Waiting(kRoom)), (QStringList{"b", "a"}));
    }

    void theServersRecordCompletesTheSender()
    {
        Write("a", "bonjour");
        QVERIFY(!m_requests.Waiting(kRoom)[0].infoKnown);
        ChatUser info; // code 82 carries no pseudonym
        info.key = "a";
        info.age = 31;
        info.sex = 0;
        info.town = "Lyon";
        info.status = 4;
        // True only when the sender has a waiting request on that connection. The record fills in
        // age, town and status, but the pseudonym from the held line stays.
        QVERIFY(m_requests.TakeInfo(kRoom, info));
        const CDialogueRequests::Request& request = m_requests.Waiting(kRoom)[0];
        QVERIFY(request.infoKnown);
        QCOMPARE(request.sender.pseudo, std::string("Pseudoa"));
        QCOMPARE(request.sender.age, 31);
        QCOMPARE(request.sender.town, std::string("Lyon"));
        QCOMPARE(request.sender.status, 4);
        info.key = "nobody";
        QVERIFY(!m_requests.TakeInfo(kRoom, info));
        QVERIFY(!m_requests.TakeInfo(kOther, info));
    }

    void requestsLastTenMinutes_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("5 min") << 300 << true;
        QTest::newRow("9 min 59 s") << 599 << true;
        QTest::newRow("10 min") << 600 << false;
        QTest::newRow("an hour") << 3600 << false;
    }
    void requestsLastTenMinutes()
    {
        QFETCH(int, seconds);
        QFETCH(bool, waiting);
        Write("a", "bonjour");
        m_now += 5min;
        Write("b", "salut");
        // The total time since a's line is `seconds`, and b is five minutes younger. For the 600
        // row, a is 600 s old and gone, while b is 300 s old and stays.
        m_now += std::chrono::seconds(seconds) - 5min;
        // Expire returns the ids of the connections whose queue it changed.
        const std::vector<int> changed = m_requests.Expire();
        QCOMPARE(changed.empty(), waiting);
        if (!waiting)
            QCOMPARE(changed, std::vector<int>{kRoom});
        QCOMPARE(m_requests.IsWaiting(kRoom, "a"), waiting);
        // A line of the sender is a new request once the old one is gone.
        QCOMPARE(Write("a", "re"), waiting ? CDialogueRequests::Added : CDialogueRequests::Opened);
        // The other request keeps its own time.
        QCOMPARE(m_requests.IsWaiting(kRoom, "b"), seconds < 600 + 300);
    }

    // What the window's timer waits for: the oldest request of any connection.
    void theNextExpiryIsTheOldestRequests()
    {
        // With nothing waiting there is no expiry to wait for.
        QVERIFY(!m_requests.UntilNextExpiry());
        Write("a", "bonjour", kOther);
        m_now += 4min;
        Write("b", "salut");
        // a was written on kOther at the start and b four minutes later. The oldest is a: 10 min −
        // 4 min = 6 min left.
        QCOMPARE(m_requests.UntilNextExpiry(), std::optional<Clock::duration>(6min));
        m_now += 6min;
        // At exactly ten minutes none remains, so a request does not outlive its tenth minute.
        QCOMPARE(m_requests.UntilNextExpiry(), std::optional<Clock::duration>(0min));
        QCOMPARE(m_requests.Expire(), std::vector<int>{kOther});
        // Only b is left, written four minutes after a, so it has 4 min to go.
        QCOMPARE(m_requests.UntilNextExpiry(), std::optional<Clock::duration>(4min));
        m_requests.Take(kRoom, "b");
        QVERIFY(!m_requests.UntilNextExpiry());
    }

    void aBlockLastsAnHour_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("blocked");
        // Minutes after Block. The block holds through 59 min and is gone at 60.
        QTest::newRow("at once") << 0 << true;
        QTest::newRow("59 min") << 59 << true;
        QTest::newRow("60 min") << 60 << false;
        QTest::newRow("a day") << 24 * 60 << false;
    }
    void aBlockLastsAnHour()
    {
        QFETCH(int, minutes);
        QFETCH(bool, blocked);
        Write("a", "bonjour");
        Write("a", "reponds");
        Write("b", "salut");
        // Blocking also discards the sender's waiting request, both lines of it.
        m_requests.Block(kRoom, "a");
        QCOMPARE(Keys(m_requests.Waiting(kRoom)), QStringList{"b"});
        m_now += std::chrono::minutes(minutes);
        QCOMPARE(m_requests.IsBlocked(kRoom, "a"), blocked);
        QVERIFY(!m_requests.IsBlocked(kRoom, "b"));
        QVERIFY(!m_requests.IsBlocked(kOther, "a"));
        // While blocked, the sender's line is Dropped and nothing is held.
        QCOMPARE(Write("a", "encore"), blocked ? CDialogueRequests::Dropped : CDialogueRequests::Opened);
        QCOMPARE(m_requests.IsWaiting(kRoom, "a"), !blocked);
        if (!blocked)
            QCOMPARE(Texts(*m_requests.Take(kRoom, "a")), QStringList{"encore"});
    }

    void aDroppedConnectionKeepsItsBlocks()
    {
        Write("a", "bonjour");
        Write("b", "salut");
        m_requests.Block(kRoom, "b");
        m_requests.DropRequests(kRoom);
        QVERIFY(m_requests.Waiting(kRoom).empty());
        QVERIFY(m_requests.IsBlocked(kRoom, "b"));
        // The window closed: the blocks go with it.
        m_requests.Forget(kRoom);
        QVERIFY(!m_requests.IsBlocked(kRoom, "b"));
        QCOMPARE(Write("b", "re"), CDialogueRequests::Opened);
    }

    void aHostileServerIsBounded()
    {
        for (std::size_t i = 0; i < 3 * CDialogueRequests::kMaxRequests; ++i)
            Write("s" + std::to_string(i), "bonjour");
        const auto& waiting = m_requests.Waiting(kRoom);
        QCOMPARE(waiting.size(), CDialogueRequests::kMaxRequests);
        QCOMPARE(waiting.back().sender.key, "s" + std::to_string(CDialogueRequests::kMaxRequests - 1));
        QCOMPARE(Write("new", "bonjour"), CDialogueRequests::Dropped);
        QVERIFY(!m_requests.IsWaiting(kRoom, "new"));

        for (std::size_t i = 1; i < 3 * CDialogueRequests::kMaxLines; ++i)
            QCOMPARE(Write("s0", "ligne " + std::to_string(i)),
                     i < CDialogueRequests::kMaxLines ? CDialogueRequests::Added : CDialogueRequests::Dropped);
        const QStringList lines = Texts(m_requests.Waiting(kRoom).front());
        QCOMPARE(std::size_t(lines.size()), CDialogueRequests::kMaxLines);
        QCOMPARE(lines.first(), QStringLiteral("bonjour"));
        QCOMPARE(lines.last(), QStringLiteral("ligne %1").arg(CDialogueRequests::kMaxLines - 1));

        // Room again once one is answered.
        m_requests.Take(kRoom, "s3");
        // Taking one request frees a place, so a new sender opens again.
        QCOMPARE(Write("new", "bonjour"), CDialogueRequests::Opened);
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output included below it is needed
// for QtTest to find its slots.
QTEST_MAIN(TestDialogueRequests)
#include "tst_dialoguerequests.moc"
