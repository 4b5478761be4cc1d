// Inbound dispatch, events, records and the connection table, through
// in-memory sockets and a recording session manager.

#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "RecordingManager.h"

namespace {
// Turns the recorded std::string lists into QByteArrayList so that QCOMPARE prints both sides
// readably when they differ.
QByteArrayList ToList(const std::vector<std::string>& v)
{
    QByteArrayList l;
    for (const auto& s : v)
        l << Q(s);
    return l;
}

// Encodes a private-data text the way a peer does (inverse of the check).
std::string EncodePayload(const std::string& senderKey, const std::string& ownKey, std::uint8_t kind,
                          std::int32_t value, const std::string& data, int lengthDelta = 0)
{
    // Only the common prefix of the two keys is XORed, n = min of their sizes. For "peer1" and
    // "OWNKEY", n is 5.
    const std::size_t n = std::min(senderKey.size(), ownKey.size());
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i)
        bytes += static_cast<char>(senderKey[i] ^ ownKey[i]);
    // The length field counts kind (1 byte), value (4 bytes) and data. "xyz" gives L = 8.
    // lengthDelta makes the field disagree with the data on purpose.
    const std::size_t length = 5 + data.size() + static_cast<std::size_t>(lengthDelta);
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>((length >> 8) & 0xFF);
    bytes += static_cast<char>(kind);
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    bytes += data;
    // Every byte is masked with the last byte of the sender's prefix, so senderKey must not be
    // empty.
    const auto mask = static_cast<unsigned char>(senderKey[n - 1]);
    std::string text;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c) ^ mask;
        // Each masked byte becomes two letters, one per nibble: 0x00 gives "FK" and 0xFF gives
        // "UZ". For "xyz" with n = 5 the text is 2 × (5 + 2 + 1 + 4 + 3) = 30 letters.
        text += static_cast<char>('F' + (b >> 4));
        text += static_cast<char>('K' + (b & 0x0F));
    }
    return text;
}
}  // namespace

class TestInbound : public QObject {
    Q_OBJECT

private:
    // Points at the factory that factoryOwner_ owns, so Feed and the checks reach the sockets of
    // the latest manager.
    FakeSocketFactory* factory_ = nullptr;
    std::unique_ptr<FakeSocketFactory> factoryOwner_;

    // A logged-in connection 1025 on a fresh manager.
    std::unique_ptr<RecordingManager> Connected()
    {
        // The new factory is installed before the old one is released, so the global factory never
        // points at a destroyed object.
        auto fresh = std::make_unique<FakeSocketFactory>();
        CAsyncSocket::SetFactory(fresh.get());
        factoryOwner_ = std::move(fresh);
        factory_ = factoryOwner_.get();
        auto m = std::make_unique<RecordingManager>();
        const int id = m->CreateConnection();
        // The tests expect the connection to be 1025, which is the id Add writes without a suffix.
        if (id != 1025 || !LoginInMemory(*m, *factory_, id))
            return nullptr;
        // Drops the login's events and sends, so each test compares only what its own lines cause.
        m->Clear();
        factory_->sends.clear();
        return m;
    }
    // Delivers to the factory's current socket, which is the chat socket once the login is over.
    void Feed(const QByteArray& bytes) { factory_->current->Deliver(S(bytes)); }

private slots:
    void cleanupTestCase() { CAsyncSocket::SetFactory(nullptr); }
    void codes_data();
    void codes();
    void unknownLineIsAsReceived();
    void privateData();
    void privateDataFailures_data();
    void privateDataFailures();
    void directoryAndFriendList();
    void directoryStopsAtBadField();
    void directoryFollowsLineOrder();
    void directoryIsBounded();
    void pingAnswersAfterEvent();
    void listRecordsBelongToReceiver();
    void handlerDisconnectingInsideDispatch();
    void handlerDispatchingALineOfItsOwn();
    void handlerDisconnectingAtEachLoginStep_data();
    void handlerDisconnectingAtEachLoginStep();
    void handlerOfACloseErrorCannotCloseAgain();
    void linesOutsideState15AreIgnored();
    void parseNumber_data();
    void parseNumber();
    void connectionTable();
    void stateChangedOnlyOnChange();
    void hostileLinesNeverCrash();
};

// Each row feeds one line, plus an LF, to a freshly logged-in connection and lists the events and
// the sends expected.
void TestInbound::codes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArrayList>("events");
    QTest::addColumn<QByteArrayList>("sent");

    const QByteArrayList none;
    auto row = [&](const char* name, const QByteArray& line, const QByteArrayList& events,
                   const QByteArrayList& sent = {}) { QTest::newRow(name) << line << events << sent; };

    // Code 0 sets the identity from the second and fifth fields. With only the key present, the
    // pseudo is left empty.
    row("0 identity", "0\tK1\tx\ty\tMoi", {"Identity key=K1 pseudo=Moi"});
    row("0 short", "0\tK1", {"Identity key=K1 pseudo="});
    // Only a first field of decimal digits is a code; anything else is an
    // unknown line, shown as received, and never the identity (code 0).
    row("no number is unknown", "hello", {"UnknownLine hello"});
    // A line of a lone CR raises nothing, but a CR followed by fields is an unknown line.
    row("lone CR ignored", "\r", {});
    row("CR line with fields unknown", "\r\tK1\tx\ty\tMoi", {"UnknownLine \r\tK1\tx\ty\tMoi"});
    row("empty code field unknown", "\tK1\tx\ty\tMoi", {"UnknownLine \tK1\tx\ty\tMoi"});
    row("blank before code unknown", " 0\tK1\tx\ty\tMoi", {"UnknownLine  0\tK1\tx\ty\tMoi"});
    row("sign before code unknown", "+0\tK1", {"UnknownLine +0\tK1"});
    row("negative code unknown", "-1\tK1", {"UnknownLine -1\tK1"});
    row("letters after digits unknown", "0x\tK1\tx\ty\tMoi", {"UnknownLine 0x\tK1\tx\ty\tMoi"});
    row("non-ASCII code unknown", "\xc3\xa9\tK1", {"UnknownLine \xc3\xa9\tK1"});
    row("CR inside code field unknown", "0\r\tK1", {"UnknownLine 0\r\tK1"});
    row("leading zeros", "0070\tk\t2\tToto\t0103bonjour", {"RoomMessage [key=k pseudo=Toto status=2] 1 3 bonjour"});
    // A CR is accepted at the end of a bare code, but a CR before a tab makes the line unknown.
    row("code alone ended by CR", "667\r", {}, {"667"});
    // A bare 14 takes the connection from state 15 to 0 and reports error 8.
    row("14 too many", "14", {"State 15->0", "Error 8"});
    row("18 ignore list", "18\t0\ta\tb", {"IgnoreList {[key=a][key=b]}"});
    row("18 empty", "18", {"IgnoreList {}"});
    row("19 private list", "19\t-1\ta\tb", {"PrivateList {[key=a][key=b]}"});
    // A marker other than -1 raises an unknown line and still the list.
    row("19 bad marker", "19\t3\ta", {"UnknownLine 19\t3\ta", "PrivateList {[key=a]}"});
    row("26 own flags", "26\t2", {"OwnFlags 2"});
    row("40 room entered", "40\t1\tParis#2\tnote\tdesc",
        {"RoomEntered (name=Paris number=2 desc=desc note=note kind=1) 40"});
    row("41 room without #", "41\t0\t17", {"RoomEntered (number=17) 41"});
    // The name is split at its last '#', so "A#B#3" gives name A#B and number 3. The room fields
    // are kind, name#number, note and desc.
    row("40 last # splits", "40\t4\tA#B#3", {"RoomEntered (name=A#B number=3 kind=4) 40"});
    row("70 room message", "70\tk\t2\tToto\t0103bonjour", {"RoomMessage [key=k pseudo=Toto status=2] 1 3 bonjour"});
    row("70 CR kept", "70\tk\t2\tToto\t0103bonjour\r", {"RoomMessage [key=k pseudo=Toto status=2] 1 3 bonjour\r"});
    row("70 short", "70\tk", {"RoomMessage [key=k] 0 0 "});
    // The first two digits of the styled text are the mode and the next two the colour, so
    // "0103bonjour" gives 1, 3 and bonjour; "011" has no text left.
    row("70 styled text of 3", "70\tk\t0\tT\t011", {"RoomMessage [key=k pseudo=T] 1 1 "});
    // Bytes that are not UTF-8 could convert to an LF or a NUL, which would
    // break the text in two, or end it early, in the windows.
    row("70 bytes converting to LF or NUL", "70\tk\t0\tTo\xc3\xc0to\t0101a\xc3\xca" "b",
        {"RoomMessage [key=k pseudo=To?to] 1 1 a?b"});
    // Converted text is written in Windows-1252: é (C3 A9) becomes E9 and € (E2 82 AC) becomes 80.
    row("70 UTF-8 to Windows-1252", "70\tk\t0\tJos\xc3\xa9\t0101caf\xc3\xa9 \xe2\x82\xac",
        {"RoomMessage [key=k pseudo=Jos\xe9] 1 1 caf\xe9 \x80"});
    row("72 private message", "72\tk\t1\tTiti\t0205salut", {"PrivateMessage [key=k pseudo=Titi status=1] 72 2 5 salut"});
    row("73 private message", "73\tk\t1\tTiti\t1211x", {"PrivateMessage [key=k pseudo=Titi status=1] 73 12 11 x"});
    // "0009" before a text that does not decode leaves an ordinary private message.
    row("72 mode 0 colour 9 plain", "72\tk\t1\tTiti\t0009not a payload",
        {"PrivateMessage [key=k pseudo=Titi status=1] 72 0 9 not a payload"});
    row("74 peer disconnected", "74\tk", {"PeerDisconnected [key=k]"});
    row("75 private refused", "75\tk\tTiti", {"PrivateRefused [key=k pseudo=Titi]"});
    row("76 ignored by", "76\t6\tk\tTiti", {"IgnoredBy [key=k pseudo=Titi]"});
    row("76 kicked", "76\t5\tk\tTiti\tm\tModo", {"Kicked [key=k pseudo=Titi] by [key=m pseudo=Modo]"});
    // Missing kicker fields give an empty user, "[]".
    row("76 kicked short", "76\t5\tk", {"Kicked [key=k] by []"});
    row("76 other", "76\t7\tk", {"UnknownLine 76\t7\tk"});
    row("76 none", "76", {"UnknownLine 76"});
    row("77 information", "77\t0102Bienvenue", {"Information Bienvenue"});
    row("77 short", "77\t01", {"Information "});
    row("79 auto reply", "79\tk\t0\tTiti\t0004hello\tabsent", {"AutoReply [key=k pseudo=Titi] 0 4 hello | absent"});
    row("82 user info", "82\tk\t3\t30\t-1\tLyon", {"UserInfo [key=k age=30 sex=-1 town=Lyon status=3]"});
    row("82 short", "82\tk", {"UserInfo [key=k]"});
    row("84 friends message", "84\tcoucou", {"FriendsMessage coucou"});
    // Members come in groups of seven: key, status, pseudo, flags, age, sex and town. Marker -1 is
    // a list, 0 a join and 1 a departure.
    row("85 members", "85\t-1\ta\t1\tA\t2\t20\t1\tParis\tb\t0\tB\t0\t30\t0\tLyon",
        {"RoomMembers {[key=a pseudo=A flags=2 age=20 sex=1 town=Paris status=1][key=b pseudo=B age=30 town=Lyon]}"});
    row("85 members last group short", "85\t-1\ta\t1\tA\t2\t20\t1\tParis\tb\t4",
        {"RoomMembers {[key=a pseudo=A flags=2 age=20 sex=1 town=Paris status=1][key=b status=4]}"});
    row("85 members none", "85\t-1", {"RoomMembers {}"});
    row("85 joined", "85\t0\ta\t1\tA\t2\t20\t1\tParis", {"MemberJoined [key=a pseudo=A flags=2 age=20 sex=1 town=Paris status=1]"});
    row("85 joined short", "85\t0\ta", {"MemberJoined [key=a]"});
    row("85 left", "85\t1\ta", {"MemberLeft [key=a]"});
    row("85 other", "85\t2\tx", {"UnknownLine 85\t2\tx"});
    // Rooms come in groups of four: name#number, note, desc and count. Code 94 gives each room
    // kind 4.
    row("90 rooms", "90\tParis#2\tn\td\t12\tLyon#3\tn2\td2\t5",
        {"RoomList {(name=Paris number=2 count=12 desc=d note=n)(name=Lyon number=3 count=5 desc=d2 note=n2)}"});
    row("91 short group", "91\tX#1\tn", {"RoomList {(name=X number=1 note=n)}"});
    row("94 permanent", "94\tPerm#1\tn\td\t3", {"RoomList {(name=Perm number=1 count=3 desc=d note=n kind=4)}"});
    row("90 empty", "90", {"RoomList {}"});
    // The -2 rows carry one more field per user than the criterion-1 rows, and under criterion 1
    // each user gets sex=1 without a field of its own.
    row("56 criterion 1", "56\tToto:1\ta\tA\t0\t20\tParis\tSalon#3\t0\tb\tB\t2\t21\tLyon\tR\t1",
        {"UserSearchResult {[key=a pseudo=A age=20 sex=1 town=Paris room=(name=Salon number=3)]"
         "[key=b pseudo=B flags=2 age=21 sex=1 town=Lyon room=(name=R kind=1)]}"});
    row("58 criterion -2", "58\tPar:-2\ta\tA\t0\t20\t0\tParis\tSalon#3\t4\tb\tB\t0\t30\t1\tLyon\tR#1\t0",
        {"UserSearchResult {[key=a pseudo=A age=20 town=Paris room=(name=Salon number=3 kind=4)]"
         "[key=b pseudo=B age=30 sex=1 town=Lyon room=(name=R number=1)]}"});
    row("56 criterion 0 empty", "56\t:0", {"UserSearchResult {}"});
    row("199 count", "199\t1234", {"ConnectedCount 1234"});
    // A 330 line fills the directory and raises no event.
    row("330 no event", "330\tx\tToto:<t1>", {});
    row("332 friend update", "332\t1\tTiti", {"FriendUpdate [pseudo=Titi]"});
    row("332 list", "332\t0\tk\tTiti\t2\t30\t0\tLyon\tx",
        {"FriendList {[key=k pseudo=Titi flags=2 age=30 town=Lyon extra=x]}"});
    // A ping raises an event and answers 667. A bare 667 gets the same answer without an event.
    row("555 ping", "555\tk\tTiti", {"Ping [key=k pseudo=Titi]"}, {"667"});
    row("667", "667", {}, {"667"});
    row("unknown code", "556\tx", {"UnknownLine 556\tx"});
    row("empty line", "", {});
}

void TestInbound::codes()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArrayList, events);
    QFETCH(QByteArrayList, sent);
    auto m = Connected();
    QVERIFY(m);
    Feed(line + "\n");
    QCOMPARE(ToList(m->events), events);
    QCOMPARE(ToList(factory_->sends), sent);
    // OnDataReceived gets the whole line with its LF, before any cutting or conversion.
    QCOMPARE(m->received, std::vector<std::string>{S(line + "\n")});
}

// Unlike names and texts, an unknown line is not converted: é stays as its two UTF-8 bytes.
void TestInbound::unknownLineIsAsReceived()
{
    auto m = Connected();
    QVERIFY(m);
    Feed("999\tcaf\xc3\xa9\n");
    QCOMPARE(ToList(m->events), QByteArrayList{"UnknownLine 999\tcaf\xc3\xa9"});
}

void TestInbound::privateData()
{
    auto m = Connected();
    QVERIFY(m);
    // Sets the own key the payload is checked against, then clears that identity event.
    Feed("0\tOWNKEY\tx\ty\tMoi\n");
    m->Clear();
    const std::string t = EncodePayload("peer1", "OWNKEY", 3, -2, std::string("d\0ta", 4));
    // Prefix "0009" (mode 0, colour 9) marks the payload. The data "d\0ta" keeps its NUL.
    Feed(Q("72\tpeer1\t0\tTiti\t0009" + t + "\n"));
    QCOMPARE(ToList(m->events),
             QByteArrayList{Q("PrivateData [key=peer1 pseudo=Titi] kind=3 value=-2 data=" + std::string("d\0ta", 4))});
    m->Clear();
    Feed(Q("73\tpeer1\t0\tTiti\t0009" + t + "\n"));
    // A valid payload on code 73 is consumed without any event.
    QVERIFY(m->events.empty());
    // The same text with another colour is an ordinary message.
    Feed(Q("72\tpeer1\t0\tTiti\t0008" + t + "\n"));
    QCOMPARE(ToList(m->events), QByteArrayList{Q("PrivateMessage [key=peer1 pseudo=Titi] 72 0 8 " + t)});
    // No data at all (L = 5).
    m->Clear();
    // Empty data gives L = 5, the smallest length accepted.
    Feed(Q("72\tpeer1\t0\tTiti\t0009" + EncodePayload("peer1", "OWNKEY", 1, 7, "") + "\n"));
    QCOMPARE(ToList(m->events), QByteArrayList{"PrivateData [key=peer1 pseudo=Titi] kind=1 value=7 data="});

    PrivatePayload p;
    // The static decoder gives the same result as dispatch, so the rows below can check it on its
    // own.
    QVERIFY(CChatSocket::DecodePrivatePayload(t, "peer1", "OWNKEY", p));
    QCOMPARE(p.kind, std::uint8_t(3));
    QCOMPARE(p.value, -2);
    QCOMPARE(p.data, std::string("d\0ta", 4));
}

// Each row is a text that must fail to decode, together with the own key used.
void TestInbound::privateDataFailures_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("ownKey");
    const std::string good = EncodePayload("peer1", "OWNKEY", 3, 5, "xyz");
    QTest::newRow("own key empty") << Q(good) << QByteArray("");
    QTest::newRow("odd length") << Q(good.substr(1)) << QByteArray("OWNKEY");
    // Fourteen letters, that is seven encoded bytes, are expected to be rejected.
    QTest::newRow("shorter than 2n+4") << QByteArray("FKFKFKFKFKFKFK") << QByteArray("OWNKEY");
    std::string highOut = good;
    // 'V' is one past the highest letter for a high nibble ('F' + 15 = 'U').
    highOut[0] = 'V';
    QTest::newRow("high character out of range") << Q(highOut) << QByteArray("OWNKEY");
    std::string lowOut = good;
    // 'J' is one below the lowest letter for a low nibble ('K').
    lowOut[good.size() - 1] = 'J';
    QTest::newRow("low character out of range") << Q(lowOut) << QByteArray("OWNKEY");
    QTest::newRow("key prefix mismatch") << Q(EncodePayload("peer1", "OTHERK", 3, 5, "xyz")) << QByteArray("OWNKEY");
    // The length field claims one byte more than is actually present.
    QTest::newRow("length mismatch") << Q(EncodePayload("peer1", "OWNKEY", 3, 5, "xyz", 1)) << QByteArray("OWNKEY");
    // A length that matches but leaves no room for kind and value.
    std::string tiny;
    {
        // Built by hand because EncodePayload always writes kind and value. The length 2 matches
        // "ab", and the mask '1' is the last byte of "peer1".
        const std::string sk = "peer1", ok = "OWNKEY";
        std::string bytes;
        for (int i = 0; i < 5; ++i)
            bytes += static_cast<char>(sk[i] ^ ok[i]);
        bytes += '\x02';
        bytes += '\0';
        bytes += "ab";
        for (char c : bytes) {
            const unsigned char b = static_cast<unsigned char>(c) ^ static_cast<unsigned char>('1');
            tiny += static_cast<char>('F' + (b >> 4));
            tiny += static_cast<char>('K' + (b & 0x0F));
        }
    }
    QTest::newRow("length below 5") << Q(tiny) << QByteArray("OWNKEY");
}

void TestInbound::privateDataFailures()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, ownKey);
    auto m = Connected();
    QVERIFY(m);
    Feed("0\t" + ownKey + "\tx\ty\tMoi\n");
    m->Clear();
    Feed("72\tpeer1\t0\tTiti\t0009" + text + "\n");
    // Every failed payload falls back to an ordinary message on both codes.
    QCOMPARE(ToList(m->events), QByteArrayList{"PrivateMessage [key=peer1 pseudo=Titi] 72 0 9 " + text});
    m->Clear();
    Feed("73\tpeer1\t0\tTiti\t0009" + text + "\n");
    QCOMPARE(ToList(m->events), QByteArrayList{"PrivateMessage [key=peer1 pseudo=Titi] 73 0 9 " + text});
    PrivatePayload p;
    QVERIFY(!CChatSocket::DecodePrivatePayload(S(text), "peer1", S(ownKey), p));
}

void TestInbound::directoryAndFriendList()
{
    auto m = Connected();
    QVERIFY(m);
    // Text around the angle brackets is ignored ("x<é>y" gives é), and the address is converted to
    // Windows-1252.
    Feed("330\tx\tToto:<t1>\tTiti:<t2>\tAbc:x<\xc3\xa9>y\tZed:<a0>\n");
    QVERIFY(m->events.empty());
    const CChatSocket* c = m->FindConnection(1025);
    // Addresses come back in byte order, so E9 sorts after the ASCII ones, and the names follow
    // that same order.
    QCOMPARE(c->GetDirectoryAddresses(), (std::vector<std::string>{"a0", "t1", "t2", "\xe9"}));
    QCOMPARE(c->GetDirectoryNames(), (std::vector<std::string>{"Zed", "Toto", "Titi", "Abc"}));
    // An address seen again replaces its name.
    Feed("330\t\tTutu:<t1>\n");
    QCOMPARE(c->GetDirectoryNames(), (std::vector<std::string>{"Zed", "Tutu", "Titi", "Abc"}));
    // A friend gets the address of the directory entry with its pseudo: Titi gets t2 and Nobody
    // gets none.
    Feed("332\t0\tk1\tTiti\t0\t20\t1\tParis\te1\tk2\tNobody\t0\t0\t0\t\t\n");
    QCOMPARE(ToList(m->events),
             QByteArrayList{"FriendList {[key=k1 pseudo=Titi age=20 sex=1 town=Paris address=t2 extra=e1]"
                            "[key=k2 pseudo=Nobody]}"});
    // The directory survives a reconnection of the same connection object.
    m->Disconnect(1025);
    // The pointer c is still used after Disconnect, and the directory keeps its four entries.
    QCOMPARE(c->GetDirectoryAddresses().size(), std::size_t(4));
}

void TestInbound::directoryStopsAtBadField()
{
    auto m = Connected();
    QVERIFY(m);
    // An entry with no colon, no '<' or no '>' ends the line: only the entries before it (A, C)
    // are stored.
    Feed("330\tx\tA:<a>\tno colon\tB:<b>\n");
    Feed("330\tx\tC:<c>\tD:no pair>\tE:<e>\n");
    Feed("330\tx\tF:<f\tG:<g>\n");
    const CChatSocket* c = m->FindConnection(1025);
    QCOMPARE(c->GetDirectoryAddresses(), (std::vector<std::string>{"a", "c"}));
    QCOMPARE(c->GetDirectoryNames(), (std::vector<std::string>{"A", "C"}));
}

// Random lines with repeated addresses and names, checked against a plain
// model: every address once, in byte order, with the name stored last; a
// friend gets the address of the first entry (in address order) with its
// pseudo.
void TestInbound::directoryFollowsLineOrder()
{
    auto m = Connected();
    QVERIFY(m);
    // A std::map keyed by address mirrors the rule the directory is expected to follow.
    std::map<std::string, std::string> model;  // std::string orders bytes as unsigned
    // A fixed seed keeps the lines the same from run to run.
    std::mt19937 rng(7);
    // On the wire (UTF-8) and as stored (Windows-1252).
    std::vector<std::pair<std::string, std::string>> addresses = {
        {"a", "a"}, {"b", "b"}, {"ab", "ab"}, {"\xc3\xa9", "\xe9"}, {"\xe2\x82\xacx", "\x80x"}, {"Z", "Z"},
        {"", ""}, {"a\xc3\xbf", "a\xff"}, {"t1", "t1"}, {"t2", "t2"}, {"0", "0"}};
    for (int i = 0; i < 40; ++i)
        addresses.emplace_back("n" + std::to_string(i), "n" + std::to_string(i));
    const char* names[] = {"Toto", "Titi", "", "Zed", "A"};
    for (int line = 0; line < 200; ++line) {
        std::string text = "330\t1";
        // Mostly a few entries (one is the usual), now and then a long line.
        const int count = static_cast<int>(line % 10 == 9 ? 60 : rng() % 6);
        for (int i = 0; i < count; ++i) {
            const auto& [wire, address] = addresses[rng() % addresses.size()];
            const std::string name = names[rng() % std::size(names)];
            text += "\t" + name + ":<" + wire + ">";
            // A later entry for the same address overwrites the name, as the directory is expected
            // to do.
            model[address] = name;
        }
        Feed(Q(text + "\n"));
        std::vector<std::string> wantAddresses, wantNames;
        for (const auto& [address, name] : model) {
            wantAddresses.push_back(address);
            wantNames.push_back(name);
        }
        const CChatSocket* c = m->FindConnection(1025);
        QCOMPARE(c->GetDirectoryAddresses(), wantAddresses);
        QCOMPARE(c->GetDirectoryNames(), wantNames);
        // Every twentieth line also checks the friend list built from the current model.
        if (line % 20 != 19)
            continue;
        m->Clear();
        std::string list = "332\t0";
        QByteArray expected = "FriendList {";
        for (const char* name : names) {
            list += std::string("\tk\t") + name + "\t0\t0\t0\t\t";
            std::string address;
            // The first match in address order wins; an empty name can match too.
            for (std::size_t i = 0; i < wantNames.size(); ++i)
                if (wantNames[i] == name) {
                    address = wantAddresses[i];
                    break;
                }
            expected += Q("[key=k" + (*name ? " pseudo=" + std::string(name) : std::string()) +
                          (address.empty() ? std::string() : " address=" + address) + "]");
        }
        Feed(Q(list + "\n"));
        QCOMPARE(ToList(m->events), QByteArrayList{expected + "}"});
    }
}

// A flood of addresses never grows the directory past its bound: the
// entries stored longest ago go first, an entry stored again is new again.
void TestInbound::directoryIsBounded()
{
    auto m = Connected();
    QVERIFY(m);
    const std::size_t bound = CNicknameDirectory::kMaxEntries;
    // Each entry has a distinct pseudo P<i> and a seven-digit address.
    const auto entry = [](std::size_t i) {
        char address[16];
        std::snprintf(address, sizeof address, "%07zu", (i * 7919) % 1000003);  // not in line order
        return "P" + std::to_string(i) + ":<" + address + ">";
    };
    // Extracts the address between '<' and the final '>'.
    const auto addressOf = [&](std::size_t i) {
        const std::string e = entry(i);
        return e.substr(e.find('<') + 1, e.size() - e.find('<') - 2);
    };
    // Returns the first event raised by a friend list of the given pseudos, or an empty array if
    // none was raised.
    const auto friendList = [&](std::initializer_list<std::size_t> which) {
        std::string list = "332\t0";
        for (std::size_t i : which)
            list += "\tk\tP" + std::to_string(i) + "\t0\t0\t0\t\t";
        m->Clear();
        Feed(Q(list + "\n"));
        return m->events.empty() ? QByteArray() : Q(m->events.front());
    };
    const CChatSocket* c = m->FindConnection(1025);

    // One line longer than the bound keeps its last entries.
    std::string line = "330\t1";
    // 500 entries more than the bound, so entries 0 to 499 must be dropped.
    for (std::size_t i = 0; i < bound + 500; ++i)
        line += "\t" + entry(i);
    Feed(Q(line + "\n"));
    const std::vector<std::string> kept = c->GetDirectoryAddresses();
    QCOMPARE(kept.size(), bound);
    QVERIFY(std::is_sorted(kept.begin(), kept.end()));
    // P499 was dropped and has no address; P500 and the last entry keep theirs.
    QCOMPARE(friendList({499, 500, bound + 499}),
             Q("FriendList {[key=k pseudo=P499][key=k pseudo=P500 address=" + addressOf(500) + "][key=k pseudo=P" +
               std::to_string(bound + 499) + " address=" + addressOf(bound + 499) + "]}"));

    // Entry 500 stored again becomes the newest; two new entries then push
    // out the two oldest others (501 and 502).
    Feed(Q("330\t1\t" + entry(500) + "\n"));
    Feed(Q("330\t1\t" + entry(bound + 600) + "\t" + entry(bound + 601) + "\n"));
    QCOMPARE(c->GetDirectoryAddresses().size(), bound);
    // 501 and 502 are gone, while 500 and 503 remain.
    QCOMPARE(friendList({500, 501, 502, 503, bound + 601}),
             Q("FriendList {[key=k pseudo=P500 address=" + addressOf(500) + "][key=k pseudo=P501][key=k pseudo=P502]"
               "[key=k pseudo=P503 address=" + addressOf(503) + "][key=k pseudo=P" + std::to_string(bound + 601) +
               " address=" + addressOf(bound + 601) + "]}"));
}

void TestInbound::pingAnswersAfterEvent()
{
    auto m = Connected();
    QVERIFY(m);
    // 99 marks that the ping event never ran. Zero means no 667 had been sent when the event was
    // raised.
    std::size_t sentAtPing = 99;
    m->onEvent = [&](const std::string& e) {
        if (e.rfind("Ping", 0) == 0)
            sentAtPing = m->sent.size();
    };
    Feed("555\tk\tTiti\n");
    QCOMPARE(sentAtPing, std::size_t(0));
    QCOMPARE(m->sent, std::vector<std::string>{"667"});
    QCOMPARE(factory_->sends, std::vector<std::string>{"667"});
}

// Checks that the moved records arrive complete, down to the second member's town.
void TestInbound::listRecordsBelongToReceiver()
{
    auto m = Connected();
    QVERIFY(m);
    Feed("85\t-1\ta\t1\tA\t2\t20\t1\tParis\tb\t0\tB\t0\t30\t0\tLyon\n");
    QCOMPARE(m->keptUsers.size(), std::size_t(2));
    QCOMPARE(m->keptUsers[1].pseudo, std::string("B"));
    QCOMPARE(m->keptUsers[1].town, std::string("Lyon"));
}

// Two lines arrive in one chunk. The Disconnect inside the first event stops the second line, and
// Error 0 follows the change to state 0.
void TestInbound::handlerDisconnectingInsideDispatch()
{
    auto m = Connected();
    QVERIFY(m);
    m->onEvent = [&](const std::string& e) {
        if (e.rfind("RoomMessage", 0) == 0)
            m->Disconnect(1025);
    };
    Feed("70\tk\t0\tA\t0101one\n70\tk\t0\tB\t0101two\n");
    QCOMPARE(ToList(m->events), (QByteArrayList{"RoomMessage [key=k pseudo=A] 1 1 one", "State 15->0", "Error 0"}));

    // Code 19 with another marker raises two events: the line ends with the
    // connection closed by the first.
    m = Connected();
    QVERIFY(m);
    m->onEvent = [&](const std::string& e) {
        if (e.rfind("UnknownLine", 0) == 0)
            m->Disconnect(1025);
    };
    Feed("19\t3\ta\n");
    QCOMPARE(ToList(m->events), (QByteArrayList{"UnknownLine 19\t3\ta", "State 15->0", "Error 0"}));
}

// A handler that has a line of its own dispatched (as one run from a nested
// event loop would be) leaves the fields of the line being dispatched alone:
// the line of code 19 still gives its own list after the handler's message.
void TestInbound::handlerDispatchingALineOfItsOwn()
{
    // The nested line is dispatched from inside the handler of the code-19 unknown event.
    auto m = Connected();
    QVERIFY(m);
    CChatSocket* c = m->FindConnection(1025);
    QVERIFY(c);
    bool first = true;
    m->onEvent = [&](const std::string& e) {
        if (first && e.rfind("UnknownLine", 0) == 0) {
            first = false;
            c->DispatchLine("70\tk\t0\tX\t0101\xc3\xa7" "a");
        }
    };
    // A long key with UTF-8 bytes makes sure the fields of the outer line are compared after
    // conversion.
    const std::string longKey(60, 'a');
    Feed("19\t3\t\xc3\xa9" + Q(longKey) + "\tb\xc3\xa7\n");
    QCOMPARE(ToList(m->events), (QByteArrayList{"UnknownLine 19\t3\t\xc3\xa9" + Q(longKey) + "\tb\xc3\xa7",
                                                "RoomMessage [key=k pseudo=X] 1 1 \xe7" "a",
                                                "PrivateList {[key=\xe9" + Q(longKey) + "][key=b\xe7]}"}));
}

// Disconnect called by the handler of the state change into each state:
// the login goes no further (no request, no new socket), and nothing more is
// raised after the error.
void TestInbound::handlerDisconnectingAtEachLoginStep_data()
{
    // One row for each state from StateLoginConnecting to StateConnected.
    QTest::addColumn<int>("state");
    for (int s = StateLoginConnecting; s <= StateConnected; ++s)
        QTest::newRow(qPrintable(QString::number(s))) << s;
}

void TestInbound::handlerDisconnectingAtEachLoginStep()
{
    QFETCH(int, state);
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    // The event raised on entering the row's state, for example "State 2->3".
    const std::string into = "State " + std::to_string(state - 1) + "->" + std::to_string(state);
    m.onEvent = [&](const std::string& e) {
        if (e == into)
            QVERIFY(m.Disconnect(id));
    };
    LoginInMemory(m, factory, id);
    QByteArrayList expected;
    for (int s = StateLoginConnecting; s <= state; ++s)
        expected << Q("State " + std::to_string(s - 1) + "->" + std::to_string(s));
    // After the states reached, only the return to 0 and Error 0 are expected, and no further
    // step.
    expected << Q("State " + std::to_string(state) + "->0") << "Error 0";
    QCOMPARE(ToList(m.events), expected);
    QCOMPARE(m.GetState(id), int(StateIdle));
    QVERIFY(factory.current == nullptr);  // no socket left open
}

// An error found at the end of an exchange is told before the return to
// state 0. The connection is closed already: a command or a Disconnect from
// that error's handler is refused, and nothing fails a second time.
void TestInbound::handlerOfACloseErrorCannotCloseAgain()
{
    // A peer close in state 15 reports Error 4 before State 15->0, and by then the connection
    // refuses both a command and a Disconnect.
    auto m = Connected();
    QVERIFY(m);
    int refused = 0;
    m->onEvent = [&](const std::string& e) {
        if (e.rfind("Error", 0) == 0) {
            refused += !m->SendRoomMessage(1, 1, "encore", 1025);
            refused += !m->Disconnect(1025);
        }
    };
    factory_->current->PeerClose();
    QCOMPARE(ToList(m->events), (QByteArrayList{"Error 4", "State 15->0"}));
    QCOMPARE(refused, 2);
    // The refused command sends nothing.
    QVERIFY(factory_->sends.empty());

    // The same at the end of the login answer (error 5).
    RecordingManager login;
    // This manager is new, so the id is 1025 again. It uses the factory installed by Connected.
    const int id = login.CreateConnection();
    QVERIFY(login.Connect(TestParams(), id));
    factory_->current->CompleteConnect();
    login.Clear();
    factory_->sends.clear();
    refused = 0;
    login.onEvent = [&](const std::string& e) {
        if (e.rfind("Error", 0) == 0)
            refused += !login.Disconnect(id);
    };
    // A peer close after the first connect has completed (state 2) gives Error 5 before State
    // 2->0.
    factory_->current->PeerClose();
    QCOMPARE(ToList(login.events), (QByteArrayList{"Error 5", "State 2->0"}));
    QCOMPARE(refused, 1);
}

// After the first connect the connection is still logging in, so a room line raises no event.
void TestInbound::linesOutsideState15AreIgnored()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(m.Connect(TestParams(), id));
    factory.current->CompleteConnect();
    m.Clear();
    factory.current->Deliver("70\tk\t0\tA\t0101one\n");
    QVERIFY(m.events.empty());
}

void TestInbound::parseNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("42") << 42;
    // Leading blanks and a sign are accepted and parsing stops at the first non-digit, unlike the
    // line code, which must be digits only.
    QTest::newRow("blanks and sign") << QByteArray("  -17x") << -17;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("none") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("sign only") << QByteArray("-") << 0;
    QTest::newRow("leading zeros") << QByteArray("03") << 3;
    // Values beyond the int range saturate at INT_MAX and INT_MIN.
    QTest::newRow("saturates high") << QByteArray("99999999999999") << 2147483647;
    QTest::newRow("saturates low") << QByteArray("-99999999999999") << int(-2147483647 - 1);
}

void TestInbound::parseNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(CChatSocket::ParseNumber(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))), value);
}

void TestInbound::connectionTable()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    // Ids start at 1025 and go up by one per connection.
    QCOMPARE(m.CreateConnection(), 1025);
    QCOMPARE(m.CreateConnection(), 1026);
    QCOMPARE(m.CreateConnection(), 1027);
    QVERIFY(m.FindConnection(1026) != nullptr);
    QCOMPARE(m.FindConnection(1026)->GetConnectionId(), 1026);
    QVERIFY(m.FindConnection(1024) == nullptr);
    // Disconnect of an idle connection or an unknown id, and Connect of an unknown id, are refused
    // without events or sends.
    QVERIFY(!m.Disconnect(1026));  // idle: refused, nothing raised
    QVERIFY(!m.Disconnect(4242));
    QVERIFY(!m.Connect(TestParams(), 4242));
    QVERIFY(m.events.empty());
    QVERIFY(factory.sends.empty());
    QVERIFY(m.Connect(TestParams(), 1026));
    // The first Connect moves 1026 to state 1 and connects to web.example:80, and a second Connect
    // is refused.
    QVERIFY(!m.Connect(TestParams(), 1026));  // not idle: refused, nothing changes
    QCOMPARE(ToList(m.events), QByteArrayList{"State 0->1 #1026"});
    QCOMPARE(factory.connects, std::vector<std::string>{"web.example:80"});

    // SendRawToFirst: unchanged, no state check, first connection of the table.
    m.SendRawToFirst("raw");  // 1025 has no socket: its send fails
    // SendRawToFirst targets 1025, which has no socket, so Error 3 is raised with no id suffix.
    QCOMPARE(ToList(m.events), (QByteArrayList{"State 0->1 #1026", "Error 3"}));
    QVERIFY(factory.sends.empty());
}

void TestInbound::stateChangedOnlyOnChange()
{
    FakeSocketFactory factory;
    FactoryScope scope(&factory);
    RecordingManager m;
    const int id = m.CreateConnection();
    QVERIFY(LoginInMemory(m, factory, id));
    // During the login each state from 1 to 15 is reported once, with no repeats.
    QCOMPARE(m.states, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // A send failure in state 15 closes with reason 3; a later close reports
    // its own error but no second change to state 0.
    m.Clear();
    factory.failSend = true;
    // RequestConnectedCount still returns true, while the send failure shows up as State 15->0
    // followed by Error 3.
    QVERIFY(m.RequestConnectedCount(id));
    QCOMPARE(ToList(m.events), (QByteArrayList{"State 15->0", "Error 3"}));
}

void TestInbound::hostileLinesNeverCrash()
{
    auto m = Connected();
    QVERIFY(m);
    // Known codes mixed with "-1" and "x", so the unknown-line paths are exercised too.
    const char* codes[] = {"0", "14", "18", "19", "26", "40", "41", "56", "58", "70", "72", "73", "74", "75", "76", "77",
                           "79", "82", "84", "85", "90", "91", "94", "199", "330", "332", "555", "667", "-1", "x"};
    const char* pieces[] = {"", "-1", "0", "1", "5", "6", ":", ":-2", ":1", "#", "a#", "#7", "<", ">", "<a>", "n:<a>",
                            "0009", "0009FKFK", "\xc3", "\xe2\x82", "\xff", "\r", "99999999999", "-", "FKZZ"};
    std::mt19937 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        // A line that closed the connection is followed by a fresh login, so the remaining lines
        // still reach the dispatcher.
        if (m->GetState(1025) != StateConnected) {
            m = Connected();
            QVERIFY(m);
        }
        std::string line = codes[rng() % std::size(codes)];
        const int fields = static_cast<int>(rng() % 12);
        for (int k = 0; k < fields; ++k) {
            line += '\t';
            // About one field in four is up to seven random bytes, and the rest are pieces chosen
            // to hit field parsing.
            if (rng() % 4 == 0) {
                for (int b = static_cast<int>(rng() % 8); b > 0; --b)
                    line += static_cast<char>(rng() % 256);
            } else {
                line += pieces[rng() % std::size(pieces)];
            }
        }
        factory_->current->Deliver(line + "\n");
        // Both lists are cleared on every pass, so 20000 lines do not pile up records.
        m->events.clear();
        m->keptUsers.clear();
    }
    // Getting here without a crash is the whole check.
    QVERIFY(true);
}

QTEST_MAIN(TestInbound)
#include "test_inbound.moc"
