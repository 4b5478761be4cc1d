// The back-off of the automatic reconnection and the errors that start it.

#include <QtTest>

#include <vector>

#include "net/ChatRecords.h"
#include "net/ReconnectSchedule.h"

class TestReconnectSchedule : public QObject {
    Q_OBJECT

private slots:
    void delays_data();
    void delays();
    void resetStartsAgain();
    void hostileRandomStaysInRange();
    void fasterPace();
    void reasons_data();
    void reasons();
};

void TestReconnectSchedule::delays_data()
{
    QTest::addColumn<double>("random");
    QTest::addColumn<QList<int>>("expected");

    // 0.5 is no jitter at all; 0 the shortest, just under 1 the longest.
    QTest::newRow("middle") << 0.5
                            << QList<int>{5000, 10000, 20000, 40000, 80000, 160000, 300000, 300000, 300000};
    QTest::newRow("low") << 0.0
                         << QList<int>{4500, 9000, 18000, 36000, 72000, 144000, 270000, 270000};
    QTest::newRow("high") << 0.999999
                          << QList<int>{5500, 11000, 22000, 44000, 88000, 176000, 300000, 300000};
    QTest::newRow("quarter") << 0.25 << QList<int>{4750, 9500, 19000, 38000, 76000, 152000, 285000};
}

void TestReconnectSchedule::delays()
{
    QFETCH(double, random);
    QFETCH(QList<int>, expected);

    CReconnectSchedule schedule([random] { return random; });
    QList<int> got;
    for (qsizetype i = 0; i < expected.size(); ++i)
        got << schedule.Next();
    QCOMPARE(got, expected);
    QCOMPARE(schedule.Attempts(), expected.size());

    // However long it goes on, the delay stays at the cap and never wraps.
    for (int i = 0; i < 100; ++i) {
        const int delay = schedule.Next();
        QVERIFY2(delay >= 270000 && delay <= CReconnectSchedule::kMaxDelayMs, qPrintable(QString::number(delay)));
    }
}

void TestReconnectSchedule::resetStartsAgain()
{
    CReconnectSchedule schedule([] { return 0.5; });
    QVERIFY(!schedule.IsRetrying());
    schedule.Next();
    schedule.Next();
    QCOMPARE(schedule.Next(), 20000);
    QVERIFY(schedule.IsRetrying());
    schedule.Reset();
    QVERIFY(!schedule.IsRetrying());
    QCOMPARE(schedule.Attempts(), 0);
    QCOMPARE(schedule.Next(), 5000);
    QCOMPARE(schedule.Next(), 10000);
}

void TestReconnectSchedule::hostileRandomStaysInRange()
{
    // A source that breaks its promise moves the delay no further than the jitter allows.
    const std::vector<double> values{-3.0, 7.0, std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity()};
    std::size_t i = 0;
    CReconnectSchedule schedule([&] { return values[i++ % values.size()]; });
    QCOMPARE(schedule.Next(), 4500);
    QCOMPARE(schedule.Next(), 11000);
    QCOMPARE(schedule.Next(), 18000);
    QCOMPARE(schedule.Next(), 44000);

    // The default source stays within the jitter too.
    CReconnectSchedule seeded;
    const int first = seeded.Next();
    QVERIFY2(first >= 4500 && first <= 5500, qPrintable(QString::number(first)));
}

void TestReconnectSchedule::fasterPace()
{
    // The pace tests and a scaled-down clock use.
    CReconnectSchedule schedule([] { return 0.5; }, 50, 300);
    QCOMPARE(schedule.Next(), 50);
    QCOMPARE(schedule.Next(), 100);
    QCOMPARE(schedule.Next(), 200);
    QCOMPARE(schedule.Next(), 300);
    QCOMPARE(schedule.Next(), 300);

    // Nonsense limits still give a positive delay that does not shrink.
    CReconnectSchedule odd([] { return 0.0; }, -5, -10);
    QCOMPARE(odd.Next(), 1);
    QCOMPARE(odd.Next(), 1);
}

void TestReconnectSchedule::reasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("wasLoggedIn");
    QTest::addColumn<bool>("retrying");
    QTest::addColumn<bool>("expected");

    // A logged-in connection that drops.
    QTest::newRow("server closed") << int(ErrUnexpectedClose) << true << false << true;
    QTest::newRow("receive failed") << int(ErrReceiveFailed) << true << false << true;
    QTest::newRow("send failed") << int(ErrSendFailed) << true << false << true;
    QTest::newRow("user disconnected") << int(ErrClosedByUser) << true << false << false;
    QTest::newRow("code 14") << int(ErrTooManyConnections) << true << false << false;
    QTest::newRow("unknown code") << 99 << true << false << false;
    QTest::newRow("negative code") << -1 << true << false << false;

    // A first login that fails is the user's to retry.
    QTest::newRow("first login, connect failed") << int(ErrConnectFailed) << false << false << false;
    QTest::newRow("first login, server closed") << int(ErrUnexpectedClose) << false << false << false;
    QTest::newRow("first login, refused") << int(ErrLoginRefused) << false << false << false;
    QTest::newRow("first login, web timeout") << int(ErrWebServerTimeout) << false << false << false;

    // The attempts of a reconnection fail before logging in.
    QTest::newRow("retry, connect failed") << int(ErrConnectFailed) << false << true << true;
    QTest::newRow("retry, web timeout") << int(ErrWebServerTimeout) << false << true << true;
    QTest::newRow("retry, chat timeout") << int(ErrChatServerTimeout) << false << true << true;
    QTest::newRow("retry, proxy timeout") << int(ErrProxyTimeout) << false << true << true;
    QTest::newRow("retry, server closed") << int(ErrUnexpectedClose) << false << true << true;
    QTest::newRow("retry, login refused") << int(ErrLoginRefused) << false << true << false;
    QTest::newRow("retry, alias refused") << int(ErrNicknameRefused) << false << true << false;
    QTest::newRow("retry, proxy refused") << int(ErrProxyRefused) << false << true << false;
    QTest::newRow("retry, code 14") << int(ErrTooManyConnections) << false << true << false;
    QTest::newRow("retry, user disconnected") << int(ErrClosedByUser) << false << true << false;
}

void TestReconnectSchedule::reasons()
{
    QFETCH(int, error);
    QFETCH(bool, wasLoggedIn);
    QFETCH(bool, retrying);
    QFETCH(bool, expected);

    CReconnectSchedule schedule([] { return 0.5; });
    if (retrying)
        schedule.Next();
    QCOMPARE(schedule.ShouldReconnect(error, wasLoggedIn), expected);
    // After a successful login the next drop is judged afresh.
    schedule.Reset();
    QCOMPARE(schedule.ShouldReconnect(error, wasLoggedIn), expected && wasLoggedIn);
}

QTEST_GUILESS_MAIN(TestReconnectSchedule)
#include "test_reconnect_schedule.moc"
