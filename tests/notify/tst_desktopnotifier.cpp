// Desktop notifications as a notification service sees them: a small
// service of the test's own on a private session bus (the test runs under
// dbus-run-session), on a connection apart from the notifier's.

#include <QtDBus>
#include <QtTest>

#include <memory>

#include "notify/DesktopNotifier.h"
#include "support/FakeNotificationService.h"

using namespace fake_notifications;

// Counts the signals of the service as a listener on the notifier's own
// connection hears them: once it has one, the notifier has had it as well.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    // Subscribes to the two signals from any sender at the service's path and interface; the SLOT
    // signatures must match the signal arguments, or the connect fails.
    explicit SignalCounter(QDBusConnection bus)
    {
        bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnClosed(uint, uint)));
        bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnAction(uint, QString)));
    }
    int closed = 0;
    int actions = 0;

public slots:
    void OnClosed(uint, uint) { ++closed; }
    void OnAction(uint, const QString&) { ++actions; }
};

class TestDesktopNotifier : public QObject {
    Q_OBJECT

private:
    // Each test has connections of its own, so that nothing a test leaves on
    // the bus reaches the next.
    int round_ = 0;
    // Held by pointer so cleanup can destroy each test's connections before disconnectFromBus
    // closes them by name.
    std::unique_ptr<QDBusConnection> client_;
    std::unique_ptr<QDBusConnection> server_;
    std::unique_ptr<FakeNotificationService> service_;

    // A named connectToBus gives a connection apart from QDBusConnection::sessionBus(), so the
    // notifier and the service talk over two different connections.
    static QDBusConnection Connect(const QString& name)
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void arrives();
    void plainText_data();
    void plainText();
    void burstIsGrouped();
    void groupEndsWithWindowOrClose();
    void clickBringsKey();
    void offAndHeld();
    void noService();
    void noBus();
};

void TestDesktopNotifier::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "no session bus: run this test under dbus-run-session (ctest does)");
}

void TestDesktopNotifier::init()
{
    // Nothing here may talk on the terminal: no bus and no service are quiet cases.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // A fresh round number gives new names such as client1, client2; reusing a name would hand
    // back the earlier, still open connection.
    ++round_;
    client_ = std::make_unique<QDBusConnection>(Connect(QStringLiteral("client%1").arg(round_)));
    server_ = std::make_unique<QDBusConnection>(Connect(QStringLiteral("server%1").arg(round_)));
    QVERIFY(client_->isConnected());
    QVERIFY(server_->isConnected());
    // The service is created but only registers on Start, which noService calls late to test a
    // missing service.
    service_ = std::make_unique<FakeNotificationService>(*server_);
}

void TestDesktopNotifier::cleanup()
{
    // The service goes first, then the handles, so disconnectFromBus finds no copy left in use.
    service_.reset();
    client_.reset();
    server_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client%1").arg(round_));
    QDBusConnection::disconnectFromBus(QStringLiteral("server%1").arg(round_));
}

void TestDesktopNotifier::arrives()
{
    QVERIFY(service_->Start());
    CDesktopNotifier notifier(*client_);
    // Notify takes a grouping key, a summary and a body.
    notifier.Notify(QStringLiteral("pv:Toto"), QStringLiteral("Toto (dialogue privé)"), QStringLiteral("bonjour"));
    QTRY_COMPARE(service_->shown.size(), 1);
    const Shown& s = service_->shown.first();
    QCOMPARE(s.appName, QStringLiteral("VuroClient3"));
    QCOMPARE(s.replacesId, 0u);
    QVERIFY(!s.icon.isEmpty());
    QCOMPARE(s.summary, QStringLiteral("Toto (dialogue privé)"));
    QCOMPARE(s.body, QStringLiteral("bonjour"));
    // The single action is "default", labelled "Afficher"; a timeout of -1 leaves the display time
    // to the server.
    QCOMPARE(s.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Afficher")}));
    QCOMPARE(s.timeout, -1);
    // Falls back to 0 once the reply to the Notify call has come back.
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
}

void TestDesktopNotifier::plainText_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expectedSummary");
    QTest::addColumn<QString>("expectedBody");

    const QString ellipsis(QChar(0x2026));
    // The body is escaped for markup, &, < and > but not the quote; the next rows show the summary
    // is sent as given.
    QTest::newRow("markup") << "Toto" << "<b>gras</b> & <a href=\"x\">clic</a>"
                            << "Toto" << "&lt;b&gt;gras&lt;/b&gt; &amp; &lt;a href=\"x\"&gt;clic&lt;/a&gt;";
    QTest::newRow("entity") << "A" << "&amp; &lt;" << "A" << "&amp;amp; &amp;lt;";
    QTest::newRow("summary stays plain") << "<i>x</i> & y" << "z" << "<i>x</i> & y" << "z";
    QTest::newRow("200 characters") << "A" << QString(200, u'a') << "A" << QString(200, u'a');
    // The limit is 200 characters: 201 become 199 plus the ellipsis, and the summary is cut the
    // same way.
    QTest::newRow("201 characters") << "A" << QString(201, u'a') << "A" << QString(199, u'a') + ellipsis;
    QTest::newRow("long summary") << QString(500, u's') << "b" << QString(199, u's') + ellipsis << "b";
    // The cut comes before escaping: 202 characters become 198 'a', one '<' and the ellipsis, and
    // only then does '<' become "&lt;".
    QTest::newRow("cut after markup") << "A" << QString(198, u'a') + "<<<<"
                                      << "A" << QString(198, u'a') + "&lt;" + ellipsis;
    // A character outside the basic plane is two QChars: the cut never halves it.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // The limit counts characters, not QChars: 201 characters keep 198 'a', one smile of two
    // QChars, then the ellipsis.
    QTest::newRow("cut keeps pairs") << "A" << QString(198, u'a') + smile + smile + smile
                                     << "A" << QString(198, u'a') + smile + ellipsis;
    // Control characters become spaces in both fields, except newline and tab in the body.
    QTest::newRow("control characters") << QString("a\x01" "b") << QString("c\x1b[31md\ne\tf")
                                        << "a b" << "c [31md\ne\tf";
    // A surrogate with no partner is dropped, not replaced.
    QTest::newRow("lone surrogate") << "A" << QString("x") + QChar(0xD800) + "y" << "A" << "xy";
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestDesktopNotifier::plainText()
{
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(QString, expectedSummary);
    QFETCH(QString, expectedBody);

    QVERIFY(service_->Start());
    CDesktopNotifier notifier(*client_);
    notifier.Notify(QStringLiteral("k"), summary, body);
    QTRY_COMPARE(service_->shown.size(), 1);
    QCOMPARE(service_->shown.first().summary, expectedSummary);
    QCOMPARE(service_->shown.first().body, expectedBody);
}

void TestDesktopNotifier::burstIsGrouped()
{
    QVERIFY(service_->Start());
    CDesktopNotifier notifier(*client_);
    const QString key = QStringLiteral("pv:Toto");

    // The first is up, then two more come after its id is known.
    notifier.Notify(key, QStringLiteral("Toto"), QStringLiteral("un"));
    QTRY_COMPARE(service_->shown.size(), 1);
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
    // Grouping needs the server's id; it is read only after no call is under way, so the next
    // Notify can replace it.
    const uint id = service_->shown.first().id;
    notifier.Notify(key, QStringLiteral("Toto"), QStringLiteral("deux"));
    QTRY_COMPARE(service_->shown.size(), 2);
    QCOMPARE(service_->shown[1].replacesId, id);
    // A replacement carries the first id and a body with the running count on its first line above
    // the latest text.
    QCOMPARE(service_->shown[1].body, QStringLiteral("2 nouveaux messages\ndeux"));
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);

    // A burst while an answer is awaited: one replacement shows the total.
    for (int i = 3; i <= 6; ++i)
        notifier.Notify(key, QStringLiteral("Toto"), QStringLiteral("message %1").arg(i));
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
    QTRY_COMPARE(service_->shown.last().body, QStringLiteral("6 nouveaux messages\nmessage 6"));
    QVERIFY(service_->shown.size() <= 6);
    for (const Shown& s : service_->shown.mid(1))
        QCOMPARE(s.replacesId, id);

    // Another key is a notification of its own.
    notifier.Notify(QStringLiteral("salon:France"), QStringLiteral("France"), QStringLiteral("Toto> salut"));
    QTRY_COMPARE(service_->shown.last().summary, QStringLiteral("France"));
    QCOMPARE(service_->shown.last().replacesId, 0u);
    // A different key starts its own notification with replacesId 0, and its body is escaped like
    // any other.
    QCOMPARE(service_->shown.last().body, QStringLiteral("Toto&gt; salut"));
    QVERIFY(service_->shown.last().id != id);
}

void TestDesktopNotifier::groupEndsWithWindowOrClose()
{
    QVERIFY(service_->Start());
    SignalCounter heard(*client_);
    CDesktopNotifier notifier(*client_);
    const QString key = QStringLiteral("pv:Toto");

    notifier.Notify(key, QStringLiteral("Toto"), QStringLiteral("un"));
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
    QCOMPARE(service_->shown.size(), 1);

    // The user closed it: the next message is a new notification.
    service_->Close(service_->shown.last().id, 2);
    QTRY_COMPARE(heard.closed, 1);
    notifier.Notify(key, QStringLiteral("Toto"), QStringLiteral("deux"));
    QTRY_COMPARE(service_->shown.size(), 2);
    QCOMPARE(service_->shown.last().replacesId, 0u);
    QCOMPARE(service_->shown.last().body, QStringLiteral("deux"));
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);

    // Long after the last one: a new notification too.
    notifier.SetGroupWindow(0);
    notifier.Notify(key, QStringLiteral("Toto"), QStringLiteral("trois"));
    QTRY_COMPARE(service_->shown.size(), 3);
    QCOMPARE(service_->shown.last().replacesId, 0u);
    QCOMPARE(service_->shown.last().body, QStringLiteral("trois"));

    // Another program's notification closing changes nothing here.
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
    notifier.SetGroupWindow(CDesktopNotifier::kGroupWindowMs);
    // The group depends on the close of its own id only; id 7 belongs to none of ours, so "quatre"
    // still replaces "trois" with a count of 2.
    service_->Close(7, 2);
    QTRY_COMPARE(heard.closed, 2);
    notifier.Notify(key, QStringLiteral("Toto"), QStringLiteral("quatre"));
    QTRY_COMPARE(service_->shown.size(), 4);
    QCOMPARE(service_->shown.last().replacesId, service_->shown[2].id);
    QCOMPARE(service_->shown.last().body, QStringLiteral("2 nouveaux messages\nquatre"));
}

void TestDesktopNotifier::clickBringsKey()
{
    QVERIFY(service_->Start());
    SignalCounter heard(*client_);
    CDesktopNotifier notifier(*client_);
    QSignalSpy activated(&notifier, &CDesktopNotifier::activated);

    notifier.Notify(QStringLiteral("pv:Toto"), QStringLiteral("Toto"), QStringLiteral("un"));
    notifier.Notify(QStringLiteral("salon:France"), QStringLiteral("France"), QStringLiteral("deux"));
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
    QCOMPARE(service_->shown.size(), 2);
    const uint toto = service_->shown[0].id;
    const uint france = service_->shown[1].id;

    // Not ours, or not the default action: nothing.
    service_->InvokeAction(toto + france + 100, QStringLiteral("default"));
    service_->InvokeAction(toto, QStringLiteral("autre"));
    service_->InvokeAction(france, QStringLiteral("default"));
    // Waiting for all three signals makes the single activation final: only the default action on
    // an id of ours emits activated.
    QTRY_COMPARE(heard.actions, 3);
    QCOMPARE(activated.size(), 1);
    // The signal's first argument is the key given to Notify.
    QCOMPARE(activated.first().first().toString(), QStringLiteral("salon:France"));

    service_->InvokeAction(toto, QStringLiteral("default"));
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(activated.last().first().toString(), QStringLiteral("pv:Toto"));
}

void TestDesktopNotifier::offAndHeld()
{
    QVERIFY(service_->Start());
    CDesktopNotifier notifier(*client_);
    QVERIFY(notifier.IsEnabled());

    // Disabled, Notify makes no call and keeps nothing for later.
    notifier.SetEnabled(false);
    notifier.Notify(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("off"));
    QCOMPARE(notifier.CallsUnderWay(), 0);
    notifier.SetEnabled(true);

    // While held, notifications are only counted, never sent.
    notifier.SetHeld(true);
    notifier.Notify(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("held 1"));
    notifier.Notify(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("held 2"));
    QCOMPARE(notifier.HeldCount(), 2);
    QCOMPARE(notifier.CallsUnderWay(), 0);
    notifier.SetHeld(false);
    QCOMPARE(notifier.HeldCount(), 2);  // the caller tells it after the hold
    notifier.SetHeld(true);
    // Holding again starts the count at 0.
    QCOMPARE(notifier.HeldCount(), 0);
    notifier.SetHeld(false);

    // Calls go out in order: once this one is there, nothing came before it.
    notifier.Notify(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("shown"));
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
    // The held messages were dropped, not sent on release, so only "shown" reached the service.
    QCOMPARE(service_->shown.size(), 1);
    QCOMPARE(service_->shown.first().body, QStringLiteral("shown"));
}

void TestDesktopNotifier::noService()
{
    // No service was started: every call fails, CallsUnderWay still returns to 0, nothing is
    // activated and nothing is printed.
    CDesktopNotifier notifier(*client_);
    QSignalSpy activated(&notifier, &CDesktopNotifier::activated);
    for (int i = 0; i < 3; ++i)
        notifier.Notify(QStringLiteral("pv:Toto"), QStringLiteral("Toto"), QStringLiteral("perdu %1").arg(i));
    QTRY_COMPARE(notifier.CallsUnderWay(), 0);
    QCOMPARE(activated.size(), 0);

    // A service that comes later shows the next message as a first one.
    QVERIFY(service_->Start());
    notifier.Notify(QStringLiteral("pv:Toto"), QStringLiteral("Toto"), QStringLiteral("enfin"));
    QTRY_COMPARE(service_->shown.size(), 1);
    // After failed calls the key has no id to replace, so the next message is a first one, without
    // a count.
    QCOMPARE(service_->shown.first().replacesId, 0u);
    QCOMPARE(service_->shown.first().body, QStringLiteral("enfin"));
}

void TestDesktopNotifier::noBus()
{
    const QString name = QStringLiteral("nobus");
    {
        // A bus address at a path that does not exist gives a connection that is not connected.
        QDBusConnection none =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/vuro-bus"), name);
        QVERIFY(!none.isConnected());
        CDesktopNotifier notifier(none);
        QSignalSpy activated(&notifier, &CDesktopNotifier::activated);
        notifier.Notify(QStringLiteral("pv:Toto"), QStringLiteral("Toto"), QStringLiteral("bonjour"));
        // With no bus, Notify starts no call at all, so CallsUnderWay is 0 right away and needs no
        // QTRY.
        QCOMPARE(notifier.CallsUnderWay(), 0);
        QCOMPARE(activated.size(), 0);
    }
    // Done after the block, once the notifier and the connection copy are gone.
    QDBusConnection::disconnectFromBus(name);
}

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
