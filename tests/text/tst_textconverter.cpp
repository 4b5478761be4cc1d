// CTextConverter, Windows-1252 <-> UTF-8, byte by byte.
#include <QtTest>

#include <iconv.h>

#include <string>

#include "net/TextConverter.h"

namespace {

// Builds a string from integer byte values. Each value is cast to char, so 0x80–0xFF keep their
// bit pattern, and 0x00 is stored as an ordinary element instead of ending the string.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Renders bytes as upper-case hex pairs separated by spaces, so {0xC3, 0xA9} becomes "C3 A9". A
// failing QCOMPARE then shows which bytes differ instead of unreadable text.
QByteArray Hex(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size())).toHex(' ').toUpper();
}

// An independent oracle: the C library's own Windows-1252 table.
// Returns false for the positions the code page leaves unassigned.
bool LibcCp1252ToUtf8(unsigned char b, std::string& out)
{
    // A converter is opened and closed on each call. If it cannot be opened, false is returned,
    // the same as for an unmapped byte, so the loop below would then reject any byte outside the
    // five listed positions.
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char in[1] = {static_cast<char>(b)};
    // A single Windows-1252 byte becomes at most three UTF-8 bytes, so eight bytes of room always
    // suffice for one call.
    char buffer[8] = {};
    char* inPtr = in;
    char* outPtr = buffer;
    size_t inLeft = 1;
    size_t outLeft = sizeof buffer;
    // iconv moves outPtr past the bytes it wrote, so buffer..outPtr is exactly the converted
    // character. A result of (size_t)-1 means the byte has no mapping.
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        return false;
    out.assign(buffer, outPtr);
    return true;
}

} // namespace

// Lets std::string serve as a QTest data column type and as a QFETCH type.
Q_DECLARE_METATYPE(std::string)

class TextConverterTest : public QObject {
    Q_OBJECT
private slots:
    void toUtf8_data();
    void toUtf8();
    void toUtf8AppendsToDestination();
    void everyByteMatchesTheCodePage();
    void everyByteRoundTrips();
    void fromUtf8_data();
    void fromUtf8();
    void fromUtf8ReplacesDestination();
};

// Expected UTF-8 for each input byte. Below 0xC0 a high byte becomes C2 followed by the byte, as
// for 0xA0 or the five unassigned positions. From 0xC0 it becomes C3 followed by the byte minus
// 0x40: for 0xE9, 0xE9 - 0x40 = 0xA9, giving C3 A9. The 0x80–0x9F rows with assigned characters
// map to two- or three-byte sequences.
void TextConverterTest::toUtf8_data()
{
    QTest::addColumn<std::string>("cp1252");
    QTest::addColumn<std::string>("utf8");
    QTest::newRow("ascii") << std::string("Salut\t70") << std::string("Salut\t70");
    QTest::newRow("nul") << Bytes({0x00}) << Bytes({0x00});
    QTest::newRow("e acute") << Bytes({0xE9}) << Bytes({0xC3, 0xA9});
    QTest::newRow("euro") << Bytes({0x80}) << Bytes({0xE2, 0x82, 0xAC});
    QTest::newRow("right quote") << Bytes({0x92}) << Bytes({0xE2, 0x80, 0x99});
    QTest::newRow("OE") << Bytes({0x8C}) << Bytes({0xC5, 0x92});
    QTest::newRow("trade mark") << Bytes({0x99}) << Bytes({0xE2, 0x84, 0xA2});
    QTest::newRow("f hook") << Bytes({0x83}) << Bytes({0xC6, 0x92});
    QTest::newRow("tilde") << Bytes({0x98}) << Bytes({0xCB, 0x9C});
    QTest::newRow("unassigned 81") << Bytes({0x81}) << Bytes({0xC2, 0x81});
    QTest::newRow("unassigned 8D") << Bytes({0x8D}) << Bytes({0xC2, 0x8D});
    QTest::newRow("unassigned 8F") << Bytes({0x8F}) << Bytes({0xC2, 0x8F});
    QTest::newRow("unassigned 90") << Bytes({0x90}) << Bytes({0xC2, 0x90});
    QTest::newRow("unassigned 9D") << Bytes({0x9D}) << Bytes({0xC2, 0x9D});
    QTest::newRow("nbsp") << Bytes({0xA0}) << Bytes({0xC2, 0xA0});
    QTest::newRow("BF") << Bytes({0xBF}) << Bytes({0xC2, 0xBF});
    QTest::newRow("A grave") << Bytes({0xC0}) << Bytes({0xC3, 0x80});
    QTest::newRow("y diaeresis") << Bytes({0xFF}) << Bytes({0xC3, 0xBF});
    // The bytes of each converted character follow one another in input order, with nothing
    // between them.
    QTest::newRow("word") << Bytes({'c', 0xE0, ' ', 0x80}) << Bytes({'c', 0xC3, 0xA0, ' ', 0xE2, 0x82, 0xAC});
}

void TextConverterTest::toUtf8()
{
    QFETCH(std::string, cp1252);
    QFETCH(std::string, utf8);
    CTextConverter converter;
    std::string out;
    converter.ToUtf8(cp1252, out);
    QCOMPARE(Hex(out), Hex(utf8));
}

// ToUtf8 appends to its destination, so the existing "70\t" stays in front of C3 A9. FromUtf8
// replaces its destination instead, as checked further down.
void TextConverterTest::toUtf8AppendsToDestination()
{
    CTextConverter converter;
    std::string out = "70\t";
    converter.ToUtf8(Bytes({0xE9}), out);
    QCOMPARE(Hex(out), Hex(Bytes({'7', '0', '\t', 0xC3, 0xA9})));
}

// Checks all 256 bytes against the C library table. Only the five unassigned bytes may be
// rejected, and each must then give C2 plus the byte. The count of 251 = 256 - 5 makes the test
// fail if the library maps more or fewer bytes.
void TextConverterTest::everyByteMatchesTheCodePage()
{
    CTextConverter converter;
    int assigned = 0;
    for (int b = 0; b < 256; ++b) {
        std::string expected;
        if (LibcCp1252ToUtf8(static_cast<unsigned char>(b), expected)) {
            ++assigned;
        } else {
            QVERIFY2(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D,
                     qPrintable(QString::number(b, 16)));
            expected = Bytes({0xC2, b});
        }
        std::string out;
        converter.ToUtf8(Bytes({b}), out);
        QVERIFY2(out == expected, qPrintable(QStringLiteral("byte %1: %2 != %3")
                                                 .arg(b, 2, 16)
                                                 .arg(QString::fromLatin1(Hex(out)),
                                                      QString::fromLatin1(Hex(expected)))));
    }
    QCOMPARE(assigned, 251);
}

// FromUtf8(ToUtf8(x)) must return x, first for each byte alone, then for all 256 bytes joined.
// This covers 0x00 and the five unassigned bytes through their C2 forms.
void TextConverterTest::everyByteRoundTrips()
{
    CTextConverter converter;
    std::string all;
    for (int b = 0; b < 256; ++b) {
        const std::string one = Bytes({b});
        std::string utf8;
        std::string back;
        converter.ToUtf8(one, utf8);
        converter.FromUtf8(utf8, back);
        QVERIFY2(back == one, qPrintable(QString::number(b, 16)));
        all += one;
    }
    std::string utf8;
    std::string back;
    converter.ToUtf8(all, utf8);
    converter.FromUtf8(utf8, back);
    QCOMPARE(Hex(back), Hex(all));
}

// Unmappable characters and truncated sequences give '?'. Four-byte characters, stray continuation
// bytes and C4 80 vanish without a mark. The lead byte fixes how many bytes are consumed, and the
// bytes after it are taken without checking them.
void TextConverterTest::fromUtf8_data()
{
    QTest::addColumn<std::string>("utf8");
    QTest::addColumn<std::string>("cp1252");
    QTest::newRow("ascii") << std::string("70\t0001\tBonjour") << std::string("70\t0001\tBonjour");
    QTest::newRow("e acute") << Bytes({0xC3, 0xA9}) << Bytes({0xE9});
    QTest::newRow("euro") << Bytes({0xE2, 0x82, 0xAC}) << Bytes({0x80});
    QTest::newRow("E2 82 AD") << Bytes({0xE2, 0x82, 0xAD}) << std::string("?");
    QTest::newRow("C4 80 dropped") << Bytes({0xC4, 0x80}) << std::string();
    QTest::newRow("C5 81") << Bytes({0xC5, 0x81}) << std::string("?");
    QTest::newRow("oe") << Bytes({0xC5, 0x93}) << Bytes({0x9C});
    QTest::newRow("Y diaeresis") << Bytes({0xC5, 0xB8}) << Bytes({0x9F});
    QTest::newRow("modifier circumflex") << Bytes({0xCB, 0x86}) << Bytes({0x88});
    QTest::newRow("CB other") << Bytes({0xCB, 0x87}) << std::string("?");
    QTest::newRow("C6 other") << Bytes({0xC6, 0x91}) << std::string("?");
    QTest::newRow("lone C3 at end") << Bytes({'a', 0xC3}) << std::string("a?");
    QTest::newRow("lone C2 at end") << Bytes({0xC2}) << std::string("?");
    QTest::newRow("lone CB at end") << Bytes({0xCB}) << std::string("?");
    QTest::newRow("E2 with one byte after") << Bytes({0xE2, 0x82}) << std::string("?");
    QTest::newRow("E2 at end") << Bytes({'x', 0xE2}) << std::string("x?");
    QTest::newRow("four-byte char") << Bytes({0xF0, 0x9F, 0x98, 0x80}) << std::string();
    QTest::newRow("four-byte in text") << Bytes({'a', 0xF0, 0x9F, 0x98, 0x80, 'b'}) << std::string("ab");
    QTest::newRow("stray continuation") << Bytes({0x80, 'a', 0xBF}) << std::string("a");
    // The byte after C2 is copied as it is, so C2 41 gives 'A'.
    QTest::newRow("C2 x not checked") << Bytes({0xC2, 0x41}) << std::string("A");
    // The byte after C3 gives that byte plus 0x40, keeping only the low byte. 0xC0 + 0x40 = 0x100,
    // so the result is 0x00; with C3 A9 it is 0xE9.
    QTest::newRow("C3 x wraps") << Bytes({0xC3, 0xC0}) << Bytes({0x00});
    // E2 consumes itself and the next two bytes ('a', 'b'), which map to nothing and give '?'.
    // Then 'c' passes as ASCII. In the same way C5 takes 'a' with it and leaves 'b'.
    QTest::newRow("E2 consumes three") << Bytes({0xE2, 'a', 'b', 'c'}) << std::string("?c");
    QTest::newRow("C5 consumes two") << Bytes({0xC5, 'a', 'b'}) << std::string("?b");
}

void TextConverterTest::fromUtf8()
{
    QFETCH(std::string, utf8);
    QFETCH(std::string, cp1252);
    CTextConverter converter;
    std::string out;
    converter.FromUtf8(utf8, out);
    QCOMPARE(Hex(out), Hex(cp1252));
}

// Nothing of "old" survives: FromUtf8 overwrites the destination rather than appending.
void TextConverterTest::fromUtf8ReplacesDestination()
{
    CTextConverter converter;
    std::string out = "old";
    converter.FromUtf8("new", out);
    QCOMPARE(out, std::string("new"));
}

// No QApplication is created, since the converter needs no event loop or widgets.
QTEST_APPLESS_MAIN(TextConverterTest)
#include "tst_textconverter.moc"
