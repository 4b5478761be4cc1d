// The machine key, password scrambling and its hexadecimal form.
#include <QtTest>

#include <sys/statvfs.h>

#include <string>

#include "config/MachineKey.h"

Q_DECLARE_METATYPE(std::string)

namespace {

const std::uint32_t kSerial = 0x12345678; // key bytes 78 12 56 34

// Builds a byte string from int values, so NUL and bytes above 0x7F can be written directly.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Goes through the whole path a stored password takes: scramble, encode as hex, decode,
// unscramble.
std::string Round(const std::string& password, const CMachineKey& key)
{
    return Unscramble(HexDecode(HexEncode(Scramble(password, key))), key);
}

} // namespace

class MachineKeyTest : public QObject {
    Q_OBJECT
private slots:
    void keyBytesFollowTheSerialInThePartsOrder();
    void systemKeyIsTheRootFileSystemIdentifier();
    void knownAnswers_data();
    void knownAnswers();
    void roundTrip_data();
    void roundTrip();
    void scrambledLengthIsHeaderPasswordAndPadding();
    void passwordsOf256OrMoreKeepLengthMod256();
    void sameKeySameTextOtherKeyOtherPassword();
    void tooShortOrTruncatedInputGivesEmpty();
    void emptyKeyMakesPasswordsUnrecoverable();
    void hexEncodeIsUpperCaseHighDigitFirst();
    void lowerCaseHexLosesThePassword();
    void hexDecodeOddLengthIgnoresLastCharacter();
};

void MachineKeyTest::keyBytesFollowTheSerialInThePartsOrder()
{
    QCOMPARE(CMachineKey(kSerial).Key(), Bytes({0x78, 0x12, 0x56, 0x34}));
    // Serial 0 still gives a real key of four bytes, unlike Empty().
    QCOMPARE(CMachineKey(0).Key(), Bytes({0, 0, 0, 0}));
    QVERIFY(CMachineKey::Empty().IsEmpty());
}

void MachineKeyTest::systemKeyIsTheRootFileSystemIdentifier()
{
    struct statvfs info {};
    QCOMPARE(statvfs("/", &info), 0);
    // statvfs of "/" gives the root file system's identifier. Cut to 32 bits, it must give the
    // same key as the default constructor.
    const auto serial = static_cast<std::uint32_t>(info.f_fsid);
    QCOMPARE(CMachineKey().Key(), CMachineKey(serial).Key());
}

void MachineKeyTest::knownAnswers_data()
{
    QTest::addColumn<quint32>("serial");
    QTest::addColumn<std::string>("password");
    QTest::addColumn<QByteArray>("stored");
    // The stored bytes are half the hex length. The empty password takes 2 bytes, "secret" 8 (2 +
    // 6), "motdepasse123" 15 (2 + 13) and the 3-byte password 5. Under serial 0, "secret" takes
    // 10, so the padding depends on the key.
    QTest::newRow("empty") << quint32(kSerial) << std::string() << QByteArray("4990");
    QTest::newRow("secret") << quint32(kSerial) << std::string("secret") << QByteArray("387D6055545CEC02");
    QTest::newRow("motdepasse123") << quint32(kSerial) << std::string("motdepasse123")
                                   << QByteArray("7531D93574F871CA810F87FF71EE67");
    QTest::newRow("E9 74 E9") << quint32(kSerial) << Bytes({0xE9, 0x74, 0xE9}) << QByteArray("5B71F7A43B");
    QTest::newRow("zero key") << quint32(0) << std::string("secret") << QByteArray("38237DB8D72457BED4B6");
}

void MachineKeyTest::knownAnswers()
{
    QFETCH(quint32, serial);
    QFETCH(std::string, password);
    QFETCH(QByteArray, stored);
    const CMachineKey key(serial);
    QCOMPARE(QByteArray::fromStdString(HexEncode(Scramble(password, key))), stored);
    QCOMPARE(Unscramble(HexDecode(stored.toStdString()), key), password);
}

void MachineKeyTest::roundTrip_data()
{
    QTest::addColumn<std::string>("password");
    QTest::newRow("empty") << std::string();
    QTest::newRow("one") << std::string("x");
    QTest::newRow("accents") << Bytes({'m', 0xE9, 'l', 0xE8, 'n', 'e', 0x80});
    QTest::newRow("nul byte inside") << Bytes({'a', 0x00, 'b'});
    std::string all;
    for (int b = 0; b < 255; ++b)
        all.push_back(static_cast<char>(b + 1));
    QTest::newRow("255 bytes, every value but 0") << all;
}

void MachineKeyTest::roundTrip()
{
    QFETCH(std::string, password);
    // Each password must survive the round trip under several serials and under the machine's own
    // key.
    for (std::uint32_t serial : {0x12345678u, 0u, 0xFFFFFFFFu, 0x8A999016u})
        QCOMPARE(Round(password, CMachineKey(serial)), password);
    QCOMPARE(Round(password, CMachineKey()), password);
}

void MachineKeyTest::scrambledLengthIsHeaderPasswordAndPadding()
{
    const CMachineKey key(kSerial);
    std::string password;
    for (std::size_t length = 0; length < 40; ++length) {
        const std::size_t size = Scramble(password, key).size();
        // The size is at least the 2 header bytes plus the password, and at most 2 + length / 4
        // more. For 6 bytes that allows 8 to 11, and the known answers for "secret" take 8 and 10.
        QVERIFY(size >= length + 2);
        QVERIFY(size <= length + 2 + length / 4 + 2);
        password.push_back(static_cast<char>('a' + length % 26));
    }
}

// Only the length modulo 256 survives: 256 bytes read back as empty, and 300 bytes as their first
// 300 - 256 = 44.
void MachineKeyTest::passwordsOf256OrMoreKeepLengthMod256()
{
    const CMachineKey key(kSerial);
    const std::string exactly256(256, 'p');
    QCOMPARE(Round(exactly256, key), std::string());
    std::string longer;
    for (int i = 0; i < 300; ++i)
        longer.push_back(static_cast<char>('a' + i % 26));
    QCOMPARE(Round(longer, key), longer.substr(0, 44));
}

// The same password and key always give the same stored text. A serial one higher, or serial 0,
// does not read it back.
void MachineKeyTest::sameKeySameTextOtherKeyOtherPassword()
{
    const std::string stored = HexEncode(Scramble("motdepasse123", CMachineKey(kSerial)));
    QCOMPARE(HexEncode(Scramble("motdepasse123", CMachineKey(kSerial))), stored);
    QVERIFY(Unscramble(HexDecode(stored), CMachineKey(0x12345679)) != "motdepasse123");
    QVERIFY(Unscramble(HexDecode(stored), CMachineKey(0)) != "motdepasse123");
}

// Fewer than the 2 header bytes give empty. "secret" under kSerial takes 8 bytes, so those 8 read
// back in full without padding, while 7, one short of the password, give empty.
void MachineKeyTest::tooShortOrTruncatedInputGivesEmpty()
{
    const CMachineKey key(kSerial);
    QCOMPARE(Unscramble(std::string(), key), std::string());
    QCOMPARE(Unscramble(Bytes({0x38}), key), std::string());
    const std::string full = Scramble("secret", key); // 2 + 6 bytes + padding
    QCOMPARE(Unscramble(full.substr(0, 8), key), std::string("secret"));
    QCOMPARE(Unscramble(full.substr(0, 7), key), std::string());
}

void MachineKeyTest::emptyKeyMakesPasswordsUnrecoverable()
{
    const CMachineKey none = CMachineKey::Empty();
    // With the empty key Scramble gives nothing, so nothing is stored and nothing reads back.
    QCOMPARE(Scramble("secret", none), std::string());
    QCOMPARE(Round("secret", none), std::string());
    QCOMPARE(Round(std::string(), none), std::string());
    // A value stored with a real key cannot be read without one.
    QCOMPARE(Unscramble(HexDecode("387D6055545CEC02"), none), std::string());
}

void MachineKeyTest::hexEncodeIsUpperCaseHighDigitFirst()
{
    // Each byte becomes two upper-case digits, the high one first, and all 256 byte values survive
    // encoding and decoding.
    QCOMPARE(HexEncode(Bytes({0x00, 0x0F, 0xA0, 0xFF, 0x3C})), std::string("000FA0FF3C"));
    QCOMPARE(HexDecode("000FA0FF3C"), Bytes({0x00, 0x0F, 0xA0, 0xFF, 0x3C}));
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    QCOMPARE(HexDecode(HexEncode(all)), all);
}

void MachineKeyTest::lowerCaseHexLosesThePassword()
{
    // 'a' (0x61) counts as 0x61 - 0x37 = 42, not 10.
    QCOMPARE(HexDecode("0a"), Bytes({42}));
    // 'f' counts as 0x66 - 0x37 = 47, so "ff" gives 47 * 16 + 47 = 799, cut to its low byte, 31.
    QCOMPARE(HexDecode("ff"), Bytes({(47 * 16 + 47) & 0xFF}));
    const CMachineKey key(kSerial);
    // Lower-case digits thus change the bytes, and the password no longer reads back.
    QVERIFY(Unscramble(HexDecode("3872601dc6f4a3fe"), key) != "secret");
}

void MachineKeyTest::hexDecodeOddLengthIgnoresLastCharacter()
{
    // A lone last digit is dropped, so "4" decodes to nothing.
    QCOMPARE(HexDecode("4F5"), Bytes({0x4F}));
    QCOMPARE(HexDecode("4"), std::string());
}

QTEST_APPLESS_MAIN(MachineKeyTest)
#include "tst_machinekey.moc"
