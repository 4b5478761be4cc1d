// Web page actions, cookie split and data, the expiry text.

#include <QtTest>

#include "framework/DesktopBrowser.h"
#include "net/WebPageOpener.h"

// addColumn and QFETCH need LocalTime registered as a metatype to use it as a data column.
Q_DECLARE_METATYPE(LocalTime)

namespace {
// Each call becomes one string, in call order, so a row's log checks both what was handed over and
// the order of cookie and open.
class RecordingBrowser final : public IWebBrowserService {
public:
    std::vector<std::string> log;
    void SetCookie(const std::string& url, const std::string& name, const std::string& data) override
    {
        log.push_back("cookie " + url + " | " + name + " | " + data);
    }
    void OpenUrl(const std::string& url) override { log.push_back("open " + url); }
};

// Returns whatever now holds, so the expiry text depends only on the row.
class FixedClock final : public IClock {
public:
    LocalTime now;
    LocalTime Now() const override { return now; }
};

// Milliseconds default to 0; the rounding rows pass them explicitly.
LocalTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    LocalTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    return t;
}

// Converts the log to the column's type so QCOMPARE can compare it with the row's list.
QByteArrayList ToList(const std::vector<std::string>& v)
{
    QByteArrayList l;
    for (const auto& s : v)
        l << QByteArray::fromStdString(s);
    return l;
}
}  // namespace

class TestWebPage : public QObject {
    Q_OBJECT

private slots:
    void expiry_data();
    void expiry();
    void actions_data();
    void actions();
    void cookieWithoutEqualsOpensNothing();
    void actionOutOfRange();
    void defaultServiceAndSystemClock();
    void desktopUrl();
};

void TestWebPage::expiry_data()
{
    QTest::addColumn<LocalTime>("now");
    QTest::addColumn<QString>("text");
    // The text is 7 min 9 s after now with milliseconds rounded: 14:2:9 gives 14:9:18, 503 ms
    // still gives :18 and 504 ms carries to :19.
    QTest::newRow("worked example") << At(2003, 12, 3, 14, 2, 9) << "Wed, 3 Dec 2003 14:9:18";
    QTest::newRow("fraction rounds down") << At(2003, 12, 3, 14, 2, 9, 503) << "Wed, 3 Dec 2003 14:9:18";
    QTest::newRow("fraction carries") << At(2003, 12, 3, 14, 2, 9, 504) << "Wed, 3 Dec 2003 14:9:19";
    // Hour, minute, second and day have no leading zeros: 9:0:0 gives 9:7:9.
    QTest::newRow("no leading zeros") << At(2024, 3, 5, 9, 0, 0) << "Tue, 5 Mar 2024 9:7:9";
    // The 7 min 9 s can cross midnight, moving day, month, year and weekday together, including
    // onto a leap day in the next row.
    QTest::newRow("past midnight, new year") << At(2023, 12, 31, 23, 55, 0) << "Mon, 1 Jan 2024 0:2:9";
    QTest::newRow("leap day") << At(2024, 2, 28, 23, 59, 0) << "Thu, 29 Feb 2024 0:6:9";
}

void TestWebPage::expiry()
{
    QFETCH(LocalTime, now);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(CWebPageOpener::FormatCookieExpiry(now)), text);
    FixedClock clock;
    clock.now = now;
    RecordingBrowser browser;
    CWebPageOpener opener(&browser, &clock);
    // The no-argument form reads the injected clock and must match the static form given the same
    // time.
    QCOMPARE(QString::fromStdString(opener.FormatCookieExpiry()), text);
}

void TestWebPage::actions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArrayList>("log");
    // "SID=abc" splits at '=' into the name SID and data abc; the data then gets "; expires=", the
    // expiry text and " GMT;" appended.
    const QByteArray data = " | SID | abc; expires=Wed, 3 Dec 2003 14:9:18 GMT;";
    const QByteArray base = "http://web.example:8080";
    // Most actions set the cookie for the page they open, then open it.
    auto handOver = [&](const QByteArray& url) { return QByteArrayList{"cookie " + url + data, "open " + url}; };
    QTest::newRow("0 friends page") << 0 << QByteArray("x")
                                    << handOver(base + "/Bin/VuroClub/VuroPotes/buddies.jsp");
    // Action 1 hands the cookie to two addresses and opens only the second, the one carrying the
    // target as its Login value.
    QTest::newRow("1 add a friend")
        << 1 << QByteArray("toto")
        << QByteArrayList{"cookie " + base + "/Bin/VuroClub/VuroPotes/buddies.jsp" + data,
                          "cookie " + base +
                              "/Bin/VuroClub/VuroPotes/buddies.jsp/Bin/VuroClub/VuroPotes/addBuddy.jsp?Login=toto" + data,
                          "open " + base +
                              "/Bin/VuroClub/VuroPotes/buddies.jsp/Bin/VuroClub/VuroPotes/addBuddy.jsp?Login=toto"};
    QTest::newRow("2 mailbox") << 2 << QByteArray("x") << handOver(base + "/cgi-bin/contenu?FOLDER=1");
    // The target goes into the query as given, with the space and the high byte unescaped;
    // escaping happens only in DesktopBrowser::ToQUrl.
    QTest::newRow("3 write a mail") << 3 << QByteArray("ami m\xe9l") << handOver(base + "/cgi-bin/Compose?REPLYTO=ami m\xe9l");
    QTest::newRow("4 profile") << 4 << QByteArray("toto") << handOver(base + "/scripts/profil?LOGIN=toto");
    QTest::newRow("5 alias form") << 5 << QByteArray("x") << handOver(base + "/Bin/Outils/Alias/FormulaireAjoutAlias.jsp");
}

void TestWebPage::actions()
{
    QFETCH(int, action);
    QFETCH(QByteArray, target);
    QFETCH(QByteArrayList, log);
    FixedClock clock;
    clock.now = At(2003, 12, 3, 14, 2, 9);
    RecordingBrowser browser;
    CWebPageOpener opener(&browser, &clock);
    SessionParams s;
    s.cookie = "SID=abc";
    s.htmlServer = "web.example:8080";
    // Each address is the http scheme, htmlServer, then the action's path.
    opener.OpenWebPage(s, action, target.toStdString());
    QCOMPARE(ToList(browser.log), log);
}

void TestWebPage::cookieWithoutEqualsOpensNothing()
{
    RecordingBrowser browser;
    CWebPageOpener opener(&browser);
    SessionParams s;
    // A cookie without '=' makes all six actions do nothing, neither cookie nor open; an empty
    // cookie below does the same.
    s.cookie = "SIDabc";
    s.htmlServer = "web.example";
    for (int a = 0; a <= 5; ++a)
        opener.OpenWebPage(s, a, "t");
    s.cookie.clear();
    opener.OpenWebPage(s, 0, "t");
    QVERIFY(browser.log.empty());
    // The data keeps everything after the first '='.
    s.cookie = "A=b=c";
    opener.OpenWebPage(s, 2, "");
    QCOMPARE(browser.log.size(), std::size_t(2));
    QVERIFY(browser.log[0].rfind("cookie http://web.example/cgi-bin/contenu?FOLDER=1 | A | b=c; expires=", 0) == 0);
}

void TestWebPage::actionOutOfRange()
{
    RecordingBrowser browser;
    CWebPageOpener opener(&browser);
    SessionParams s;
    s.cookie = "SID=abc";
    s.htmlServer = "web.example";
    // Actions outside 0 to 5 hand over nothing and open nothing.
    opener.OpenWebPage(s, 6, "t");
    opener.OpenWebPage(s, -1, "t");
    QVERIFY(browser.log.empty());
}

void TestWebPage::defaultServiceAndSystemClock()
{
    RecordingBrowser browser;
    // An opener built without a service uses this static default.
    CWebPageOpener::SetDefaultService(&browser);
    CWebPageOpener opener;
    SessionParams s;
    s.cookie = "SID=abc";
    s.htmlServer = "web.example";
    opener.OpenWebPage(s, 4, "toto");
    // Reset before the checks, so a failing QCOMPARE cannot return with a pointer to the local
    // browser still installed.
    CWebPageOpener::SetDefaultService(nullptr);
    QCOMPARE(browser.log.size(), std::size_t(2));
    QCOMPARE(browser.log[1], std::string("open http://web.example/scripts/profil?LOGIN=toto"));
    // The expiry comes from the system clock: "Ddd, d Mmm yyyy h:m:s".
    const QString expiry = QString::fromStdString(opener.FormatCookieExpiry());
    // "[1-9]?\d" accepts 0 to 99 but not a leading zero, so "05" in the day or time fails the
    // match.
    QVERIFY2(QRegularExpression("^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9]\\d? [A-Z][a-z]{2} \\d{4} "
                                "([1-9]?\\d):([1-9]?\\d):([1-9]?\\d)$")
                 .match(expiry)
                 .hasMatch(),
             qPrintable(expiry));
    opener.OpenWebPage(s, 4, "toto");  // no service installed: nothing, no crash
}

void TestWebPage::desktopUrl()
{
    const QUrl url = DesktopBrowser::ToQUrl("http://web.example:8080/cgi-bin/Compose?REPLYTO=ami m\xe9l");
    QVERIFY(url.isValid());
    QCOMPARE(url.host(), QString("web.example"));
    QCOMPARE(url.port(), 8080);
    // The space becomes %20 and the high byte %E9, so the byte is percent-encoded as is, not first
    // converted to UTF-8.
    QCOMPARE(url.toEncoded(), QByteArray("http://web.example:8080/cgi-bin/Compose?REPLYTO=ami%20m%E9l"));
    DesktopBrowser browser;
    // SetCookie is recorded with the name kept apart from the data.
    browser.SetCookie("http://x/", "SID", "abc; expires=...");
    QCOMPARE(browser.HandedOver().size(), std::size_t(1));
    QCOMPARE(browser.HandedOver()[0].name, std::string("SID"));
}

QTEST_MAIN(TestWebPage)
#include "test_webpage.moc"
