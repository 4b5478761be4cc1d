// The rooms kept for the next session in the settings store: they read back
// as written, per identity, once, and a damaged store gives no room rather
// than a wrong one.
#include "app/RoomsComeBack.h"

#include "framework/SettingsStore.h"

#include <QtTest>

// Drives CRoomsComeBack's static calls against the settings store. State carries from one case to
// the next only through that store: each data row of the damaged-store case overwrites the stored
// value before taking.
class TestRoomsComeBack : public QObject {
    Q_OBJECT

    static CRoomsComeBack::OpenRoom Open(const std::string& identity, const std::string& name, int number, int kind)
    {
        // Fills an OpenRoom from plain values, so each test line states identity, name, number and
        // kind in one call.
        CRoomsComeBack::OpenRoom open;
        open.identity = identity;
        open.room.name = name;
        open.room.number = number;
        open.room.kind = kind;
        return open;
    }

private slots:
    // Test mode points QStandardPaths at test-only locations before any case runs.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void takenPerIdentityOnce()
    {
        // Names with the store's and the format's own separators, and bytes above 127.
        CRoomsComeBack::Remember({Open("demo", "France", 1, 4), Open("autre", "a;b c=d/e", 7, 0),
                                  Open("demo", "Caf\xe9 \\ [x]", 3, 1)});
        // Only the two "demo" rooms come back, in the order they were remembered, even though the
        // "autre" room was given between them.
        const std::vector<RoomInfo> demo = CRoomsComeBack::Take("demo");
        QCOMPARE(demo.size(), std::size_t(2));
        QCOMPARE(demo[0].name, std::string("France"));
        QCOMPARE(demo[0].number, 1);
        QCOMPARE(demo[0].kind, 4);
        QCOMPARE(demo[1].name, std::string("Caf\xe9 \\ [x]"));
        QCOMPARE(demo[1].number, 3);
        QCOMPARE(demo[1].kind, 1);
        // Taking consumes an identity's rooms: a second take is empty. The take below shows the
        // other identity's room is left untouched.
        QVERIFY(CRoomsComeBack::Take("demo").empty());
        const std::vector<RoomInfo> other = CRoomsComeBack::Take("autre");
        QCOMPARE(other.size(), std::size_t(1));
        QCOMPARE(other[0].name, std::string("a;b c=d/e"));
    }

    void aDamagedStoreGivesNoWrongRoom_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rooms"); // for "demo"
        // The good row comes from Encode, so it follows the real format. The hand-written rows
        // keep its layout: four space-separated fields per entry and ';' between entries, with one
        // field spoiled.
        const QString good = CRoomsComeBack::Encode({Open("demo", "France", 1, 4)});
        QTest::newRow("good") << good << 1;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("garbage") << QStringLiteral("\x01;;; ;x y z w v") << 0;
        QTest::newRow("odd hex") << QStringLiteral("64656d6 4672616e6365 1 4") << 0;
        QTest::newRow("not hex") << QStringLiteral("zz 4672616e6365 1 4") << 0;
        QTest::newRow("bad number") << QStringLiteral("64656d6f 4672616e6365 un 4") << 0;
        QTest::newRow("empty name") << QStringLiteral("64656d6f  1 4") << 0;
        // A spoiled entry between two good ones is dropped on its own: 1 + 1 gives 2 rooms, not 0
        // and not 3.
        QTest::newRow("one bad among good") << good + QStringLiteral(";64656d6f xx 1 4;") + good << 2;
        QString many;
        for (int i = 0; i < 1000; ++i)
            many += good + QLatin1Char(';');
        // A thousand good entries yield only kMaxRooms rooms, so Take caps the count however long
        // the stored value is.
        QTest::newRow("thousands") << many << int(CRoomsComeBack::kMaxRooms);
    }
    void aDamagedStoreGivesNoWrongRoom()
    {
        QFETCH(QString, stored);
        QFETCH(int, rooms);
        // Writes the raw value straight into the key Take reads, bypassing Remember so malformed
        // content can be planted.
        framework::SettingsStore::WriteProfileString("Rooms", "LastSession", stored);
        const std::vector<RoomInfo> taken = CRoomsComeBack::Take("demo");
        QCOMPARE(int(taken.size()), rooms);
        // Every returned room must be the good one, so a damaged entry never comes back as some
        // other room.
        for (const RoomInfo& room : taken)
            QCOMPARE(room.name, std::string("France"));
    }
};

QTEST_MAIN(TestRoomsComeBack)
#include "tst_roomscomeback.moc"
