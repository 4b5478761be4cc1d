// The Qt half of the core's one-shot timer: it fires once, a stop, a new
// start or its destruction cancels what was pending, and its callback may
// start it again or destroy it. Nothing here waits for a fixed time: a check
// that something did not happen waits for a reference timer, started after
// the one under test and due well after it, to fire (Qt fires timers in the
// order in which they fall due).

#include <QtTest>

#include <QTimer>

#include <memory>

#include "FakeTimer.h"
#include "framework/QtTimer.h"

namespace {

// Runs the event loop until a timer started now with delayMs has fired.
bool RunPast(int delayMs)
{
    bool done = false;
    QTimer::singleShot(delayMs, [&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 60000);
}

}  // namespace

class TestTimer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QtTimerFactory::Install(); }

    void firesOnce()
    {
        int fired = 0;
        COneShotTimer timer([&fired] { ++fired; });
        timer.Start(10);
        QVERIFY(timer.IsActive());
        QTRY_COMPARE(fired, 1);
        QVERIFY(!timer.IsActive());
        QVERIFY(RunPast(200));
        QCOMPARE(fired, 1);
    }

    void cancelled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("stopped") << "stop";
        QTest::newRow("started again for longer") << "restart";
        QTest::newRow("destroyed") << "destroy";
    }

    void cancelled()
    {
        QFETCH(QString, how);
        auto fired = std::make_shared<int>(0);  // outlives the timer
        auto timer = std::make_unique<COneShotTimer>([fired] { ++*fired; });
        timer->Start(20);
        if (how == "stop")
            timer->Stop();
        else if (how == "restart")
            timer->Start(600000);
        else
            timer.reset();
        QVERIFY(RunPast(300));
        QCOMPARE(*fired, 0);
        QCOMPARE(timer && timer->IsActive(), how == "restart");
    }

    void startedAgainFromItsCallback()
    {
        int fired = 0;
        std::unique_ptr<COneShotTimer> timer;
        timer = std::make_unique<COneShotTimer>([&] {
            if (++fired < 3)
                timer->Start(5);
        });
        timer->Start(5);
        QTRY_COMPARE(fired, 3);
        QVERIFY(!timer->IsActive());
    }

    // The connection that owns a timer may go from inside the timer's own
    // callback; the Qt timer still finishes its signal safely.
    void destroyedFromItsCallback()
    {
        int fired = 0;
        std::unique_ptr<COneShotTimer> timer;
        timer = std::make_unique<COneShotTimer>([&] {
            ++fired;
            timer.reset();
        });
        timer->Start(5);
        QTRY_VERIFY(!timer);
        QVERIFY(RunPast(100));
        QCOMPARE(fired, 1);
    }

    void withoutFactoryNothingRuns()
    {
        TimerFactoryScope none(nullptr);
        int fired = 0;
        COneShotTimer timer([&fired] { ++fired; });
        timer.Start(1);
        QVERIFY(!timer.IsActive());
        QVERIFY(RunPast(50));
        QCOMPARE(fired, 0);
    }
};

QTEST_GUILESS_MAIN(TestTimer)
#include "test_timer.moc"
