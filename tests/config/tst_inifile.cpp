// The INI model (IniFile): parsing, look-ups, writing, safe saving.
#include <QtTest>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "config/IniFile.h"

Q_DECLARE_METATYPE(std::string)

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries EntriesOf(const IniFile::Section& section)
{
    Entries out;
    for (const auto& e : section.entries)
        out.emplace_back(e.key, e.value);
    return out;
}

} // namespace

class IniFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void parsesHeadersEntriesAndIgnoredLines();
    void entriesBeforeAnyHeaderGoToAnEmptyNamedSection();
    void sameNamedSectionsAreKeptApart();
    void spacesAroundEqualsAreKeptInKeyAndValue();
    void dropsOnlyTheCrBeforeAnLf();
    void lookUpsAreCaseInsensitiveAndTakeTheFirstMatch();
    void missingSectionOrKeyLeavesOutputUntouched();
    void getInt_data();
    void getInt();
    void getPortKeepsLow16Bits();
    void getBool_data();
    void getBool();
    void setAppendsOrReplaces();
    void saveWritesExactBytesWithCrLf();
    void saveThenLoadGivesTheSameModel();
    void loadOfMissingFileLeavesTheModel();
    void saveKeepsThePermissionsOfTheOldFile();
    void saveThroughASymbolicLinkReplacesItsTarget();
    void saveIntoMissingDirectoryFails();
    void saveWhoseRenameFailsLeavesNoTemporary();

private:
    QString file(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    void load(IniFile& ini, const QByteArray& bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void IniFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void IniFileTest::load(IniFile& ini, const QByteArray& bytes)
{
    const QString path = file("in.ini");
    QVERIFY(WriteBytes(path, bytes));
    QVERIFY(ini.Load(Path(path)));
}

void IniFileTest::parsesHeadersEntriesAndIgnoredLines()
{
    IniFile ini;
    load(ini, Crlf("[Connection]\n"
                   "IpProxy=1.2.3.4\n"
                   "\n"
                   "no equals sign here\n"
                   "=empty key\n"
                   "[]\n"
                   "a=b=c\n"
                   "[not=header\n"
                   " [lead=blank]\n"
                   "[\n"
                   "[x=y]\n"
                   "last=no line end"));
    std::vector<std::string> names;
    QCOMPARE(ini.GetSectionNames(names), 3);
    QCOMPARE(names, (std::vector<std::string>{"Connection", "", "x=y"}));
    QCOMPARE(EntriesOf(ini.Sections()[0]), (Entries{{"IpProxy", "1.2.3.4"}, {"", "empty key"}}));
    QCOMPARE(EntriesOf(ini.Sections()[1]),
             (Entries{{"a", "b=c"}, {"[not", "header"}, {" [lead", "blank]"}}));
    QCOMPARE(EntriesOf(ini.Sections()[2]), (Entries{{"last", "no line end"}}));
}

void IniFileTest::entriesBeforeAnyHeaderGoToAnEmptyNamedSection()
{
    IniFile ini;
    load(ini, Crlf("stray=1\nother=2\n[A]\nk=v\n"));
    std::vector<std::string> names;
    QCOMPARE(ini.GetSectionNames(names), 2);
    QCOMPARE(names, (std::vector<std::string>{"", "A"}));
    QCOMPARE(EntriesOf(ini.Sections()[0]), (Entries{{"stray", "1"}, {"other", "2"}}));
    std::string value;
    QVERIFY(ini.GetString("", "other", value));
    QCOMPARE(value, std::string("2"));
}

void IniFileTest::sameNamedSectionsAreKeptApart()
{
    IniFile ini;
    load(ini, Crlf("[S]\nk=first\n[s]\nk=second\nonly=here\n"));
    QCOMPARE(ini.Sections().size(), std::size_t(2));
    std::string value = "untouched";
    QVERIFY(ini.GetString("S", "k", value));
    QCOMPARE(value, std::string("first"));
    // Look-up takes the first section of that name, even without the key.
    value = "untouched";
    QVERIFY(!ini.GetString("S", "only", value));
    QCOMPARE(value, std::string("untouched"));
    QVERIFY(IniFile::GetString(ini.Sections()[1], "ONLY", value));
    QCOMPARE(value, std::string("here"));
}

void IniFileTest::spacesAroundEqualsAreKeptInKeyAndValue()
{
    IniFile ini;
    load(ini, Crlf("[User0]\nLogin = toto\n"));
    QCOMPARE(EntriesOf(ini.Sections()[0]), (Entries{{"Login ", " toto"}}));
    std::string value = "initial";
    QVERIFY(!ini.GetString("User0", "Login", value));
    QCOMPARE(value, std::string("initial"));
    QVERIFY(ini.GetString("User0", "login ", value));
    QCOMPARE(value, std::string(" toto"));
}

void IniFileTest::dropsOnlyTheCrBeforeAnLf()
{
    IniFile ini;
    load(ini, QByteArray("[A]\r\nlf=1\ncr=a\rb\r\ncrcr=2\r\r\nend=x\r"));
    QCOMPARE(EntriesOf(ini.Sections()[0]),
             (Entries{{"lf", "1"}, {"cr", "a\rb"}, {"crcr", "2\r"}, {"end", "x\r"}}));
}

void IniFileTest::lookUpsAreCaseInsensitiveAndTakeTheFirstMatch()
{
    IniFile ini;
    load(ini, Crlf("[connection]\nuseproxy=TRUE\nUseProxy=False\n[CONNECTION]\nUSEPROXY=False\n"));
    bool useProxy = false;
    QVERIFY(ini.GetBool("Connection", "UseProxy", useProxy));
    QVERIFY(useProxy);
    // Bytes outside ASCII are compared as they are (ASCII folding only).
    load(ini, QByteArray("[\xC9t\xE9]\r\n\xC9=1\r\n"));
    std::string value;
    QVERIFY(ini.GetString("\xC9T\xE9", "\xC9", value));
    QVERIFY(!ini.GetString("\xE9t\xE9", "\xC9", value));
}

void IniFileTest::missingSectionOrKeyLeavesOutputUntouched()
{
    IniFile ini;
    load(ini, Crlf("[A]\nk=5\n"));
    int number = 42;
    QVERIFY(!ini.GetInt("B", "k", number));
    QVERIFY(!ini.GetInt("A", "x", number));
    QCOMPARE(number, 42);
    std::uint16_t port = 7;
    QVERIFY(!ini.GetPort("A", "x", port));
    QCOMPARE(port, std::uint16_t(7));
    bool flag = true;
    QVERIFY(!ini.GetBool("A", "x", flag));
    QVERIFY(flag);
}

void IniFileTest::getInt_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << QByteArray("25") << 25;
    QTest::newRow("leading blanks") << QByteArray("  \t 7") << 7;
    QTest::newRow("minus") << QByteArray("-1") << -1;
    QTest::newRow("plus") << QByteArray("+12") << 12;
    QTest::newRow("stops at non-digit") << QByteArray("12ans") << 12;
    QTest::newRow("no digits") << QByteArray("abc") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("sign only") << QByteArray("-") << 0;
    QTest::newRow("blank after sign") << QByteArray("- 3") << 0;
    QTest::newRow("too large") << QByteArray("99999999999") << 2147483647;
    QTest::newRow("too small") << QByteArray("-99999999999") << (-2147483647 - 1);
}

void IniFileTest::getInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    IniFile ini;
    ini.SetString("S", "n", text.toStdString());
    int value = 1234;
    QVERIFY(ini.GetInt("S", "n", value));
    QCOMPARE(value, expected);
}

void IniFileTest::getPortKeepsLow16Bits()
{
    IniFile ini;
    ini.SetString("S", "a", "8080");
    ini.SetString("S", "b", "70000");
    ini.SetString("S", "c", "-1");
    std::uint16_t port = 0;
    QVERIFY(ini.GetPort("S", "a", port));
    QCOMPARE(port, std::uint16_t(8080));
    QVERIFY(ini.GetPort("S", "b", port));
    QCOMPARE(port, std::uint16_t(70000 - 65536));
    QVERIFY(ini.GetPort("S", "c", port));
    QCOMPARE(port, std::uint16_t(65535));
}

void IniFileTest::getBool_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("True") << QByteArray("True") << true;
    QTest::newRow("TRUE") << QByteArray("TRUE") << true;
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("False") << QByteArray("False") << false;
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("True with blank") << QByteArray("True ") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void IniFileTest::getBool()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, expected);
    IniFile ini;
    ini.SetString("S", "b", text.toStdString());
    bool value = !expected;
    QVERIFY(ini.GetBool("S", "b", value));
    QCOMPARE(value, expected);
}

void IniFileTest::setAppendsOrReplaces()
{
    IniFile ini;
    QVERIFY(ini.SetString("A", "k", "1"));
    QVERIFY(ini.SetString("B", "k", "2"));
    QVERIFY(ini.SetString("a", "other", "3"));
    QVERIFY(!ini.SetString("A", "K", "4"));
    QVERIFY(ini.SetInt("B", "n", -5));
    QVERIFY(ini.SetBool("B", "t", true));
    QVERIFY(!ini.SetBool("B", "T", false));
    QCOMPARE(ini.Sections().size(), std::size_t(2));
    QCOMPARE(EntriesOf(ini.Sections()[0]), (Entries{{"k", "4"}, {"other", "3"}}));
    QCOMPARE(EntriesOf(ini.Sections()[1]), (Entries{{"k", "2"}, {"n", "-5"}, {"t", "False"}}));
    ini.Clear();
    std::vector<std::string> names;
    QCOMPARE(ini.GetSectionNames(names), 0);
}

void IniFileTest::saveWritesExactBytesWithCrLf()
{
    IniFile ini;
    ini.SetString("A", "k", "v=w");
    ini.SetString("A", "", "");
    ini.SetString("B", "e", "\xE9");
    const QString path = file("out.ini");
    QVERIFY(ini.Save(Path(path)));
    QCOMPARE(ReadBytes(path), QByteArray("[A]\r\nk=v=w\r\n=\r\n\r\n[B]\r\ne=\xE9\r\n\r\n"));
    QCOMPARE(QByteArray::fromStdString(ini.ToText()), ReadBytes(path));
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"out.ini"});

    IniFile empty;
    QVERIFY(empty.Save(Path(path)));
    QCOMPARE(ReadBytes(path), QByteArray());
}

void IniFileTest::saveThenLoadGivesTheSameModel()
{
    IniFile ini;
    load(ini, Crlf("lead=1\n[A]\nk=v\n[]\n[A]\nk 2 = v 2 \n"));
    const QString path = file("copy.ini");
    QVERIFY(ini.Save(Path(path)));
    IniFile again;
    QVERIFY(again.Load(Path(path)));
    QCOMPARE(again.ToText(), ini.ToText());
    QCOMPARE(again.Sections().size(), std::size_t(4));
}

void IniFileTest::loadOfMissingFileLeavesTheModel()
{
    IniFile ini;
    ini.SetString("Kept", "k", "v");
    QVERIFY(!ini.Load(Path(file("missing.ini"))));
    QVERIFY(!ini.Load(Path(m_dir->path()))); // a directory cannot be read
    std::string value;
    QVERIFY(ini.GetString("Kept", "k", value));
    QCOMPARE(value, std::string("v"));
}

void IniFileTest::saveKeepsThePermissionsOfTheOldFile()
{
    const QString path = file("Config.ini");
    QVERIFY(WriteBytes(path, "old"));
    QCOMPARE(::chmod(Path(path).c_str(), 0640), 0);
    IniFile ini;
    ini.SetString("A", "k", "v");
    QVERIFY(ini.Save(Path(path)));
    struct stat st {};
    QCOMPARE(::stat(Path(path).c_str(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

void IniFileTest::saveThroughASymbolicLinkReplacesItsTarget()
{
    QVERIFY(QDir(m_dir->path()).mkdir("real"));
    const QString target = file("real/Config.ini");
    QVERIFY(WriteBytes(target, "old"));
    QVERIFY(QFile::link(target, file("Config.ini")));
    IniFile ini;
    ini.SetString("A", "k", "v");
    QVERIFY(ini.Save(Path(file("Config.ini"))));
    QVERIFY(QFileInfo(file("Config.ini")).isSymLink());
    QCOMPARE(ReadBytes(target), QByteArray("[A]\r\nk=v\r\n\r\n"));
    QCOMPARE(FilesIn(file("real")), QStringList{"Config.ini"});
}

void IniFileTest::saveIntoMissingDirectoryFails()
{
    IniFile ini;
    ini.SetString("A", "k", "v");
    QVERIFY(!ini.Save(Path(file("no/such/dir/Config.ini"))));
}

void IniFileTest::saveWhoseRenameFailsLeavesNoTemporary()
{
    // A directory in the way: the temporary file is written, the rename
    // over a directory fails even for root.
    const QString path = file("Config.ini");
    QVERIFY(QDir(m_dir->path()).mkdir("Config.ini"));
    QVERIFY(WriteBytes(path + "/inside", "keep"));
    IniFile ini;
    ini.SetString("A", "k", "v");
    QVERIFY(!ini.Save(Path(path)));
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"Config.ini"});
    QCOMPARE(ReadBytes(path + "/inside"), QByteArray("keep"));
}

QTEST_APPLESS_MAIN(IniFileTest)
#include "tst_inifile.moc"
