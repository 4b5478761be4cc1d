// The INI model (IniFile): parsing, look-ups, writing, safe saving.
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "config/IniFile.h"

Q_DECLARE_METATYPE(std::string)

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Copies a section's entries into plain key/value pairs in stored order, so one QCOMPARE checks
// keys, values, their order and any duplicates at once.
Entries EntriesOf(const IniFile::Section& section)
{
    Entries out;
    for (const auto& e : section.entries)
        out.emplace_back(e.key, e.value);
    return out;
}

// Saves ini to path as a user without root's privileges (see
// AsUnprivilegedUser). 1 when Save succeeded, 0 when it failed, -1 when the
// switch failed.
int SaveAsUnprivilegedUser(const IniFile& ini, const std::string& path)
{
    // The lambda captures ini and path by reference, so both must live until AsUnprivilegedUser
    // returns; the lambda's 1 or 0 is the save's result.
    return AsUnprivilegedUser([&] { return ini.Save(path) ? 1 : 0; });
}

// A process number that belongs to no running process.
pid_t FinishedProcess()
{
    // The child leaves with _exit, so it runs no exit handlers and flushes no buffers it shares
    // with the test. waitpid reaps it, so the returned number names no process, not even a zombie,
    // until the system hands it out again.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

// QtTest calls init before every test function and before every data row, so each one starts with
// a fresh, empty temporary directory.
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
    void saveLeavesAFileItMayNotWrite_data();
    void saveLeavesAFileItMayNotWrite();
    void saveThroughDanglingLinksWritesTheirTarget();
    void saveRemovesStaleTemporariesOfEarlierSaves();

private:
    // The name is read as Latin-1 and placed inside the current test's temporary directory.
    QString file(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    void load(IniFile& ini, const QByteArray& bytes);

    // Reassigned in init: the previous QTemporaryDir is destroyed then, which removes its
    // directory and whatever a test left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void IniFileTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Both the write and the load are checked. A QVERIFY failing here returns from load only, after
// QtTest has already marked the test failed. Each call overwrites the same in.ini.
void IniFileTest::load(IniFile& ini, const QByteArray& bytes)
{
    const QString path = file("in.ini");
    QVERIFY(WriteBytes(path, bytes));
    QVERIFY(ini.Load(Path(path)));
}

void IniFileTest::parsesHeadersEntriesAndIgnoredLines()
{
    IniFile ini;
    // The expected values trace these rules. A header needs '[' at the start of the line and ']'
    // at its end, and it wins over any '=' inside ("[x=y]"). "[]" starts a section with an empty
    // name. Other lines split at their first '=', so "a=b=c" gives a and b=c, and an unclosed
    // "[not" or a line led by a blank becomes a key. Lines with no '=' and blank lines are
    // dropped, and the last line counts even without a line end.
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
    // GetSectionNames fills names in file order and returns their count.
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
    // Two entries come before the first header, so section 0 is the unnamed one and A is section
    // 1. The name "" is then looked up like any other.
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
    // [S] and [s] stay two sections even though look-ups ignore case. The second one is reached
    // only by passing it to the static GetString.
    load(ini, Crlf("[S]\nk=first\n[s]\nk=second\nonly=here\n"));
    QCOMPARE(ini.Sections().size(), std::size_t(2));
    std::string value = "untouched";
    QVERIFY(ini.GetString("S", "k", value));
    QCOMPARE(value, std::string("first"));
    // Look-up takes the first section of that name, even without the key.
    value = "untouched";
    QVERIFY(!ini.GetString("S", "only", value));
    QCOMPARE(value, std::string("untouched"));
    // The static overload searches just the section it is given, comparing keys without regard to
    // case, so "ONLY" finds "only".
    QVERIFY(IniFile::GetString(ini.Sections()[1], "ONLY", value));
    QCOMPARE(value, std::string("here"));
}

void IniFileTest::spacesAroundEqualsAreKeptInKeyAndValue()
{
    IniFile ini;
    // Nothing is trimmed. "Login = toto" splits at '=' into the key "Login " and the value "
    // toto". The bare key "Login" therefore misses and the output keeps "initial", while "login "
    // with its blank matches.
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
    // Lines end only at LF, and only one CR right before that LF is dropped. "a\rb" keeps its
    // inner CR, "2\r\r\n" keeps one CR, and the last line "x\r", which has no LF, keeps its CR.
    load(ini, QByteArray("[A]\r\nlf=1\ncr=a\rb\r\ncrcr=2\r\r\nend=x\r"));
    QCOMPARE(EntriesOf(ini.Sections()[0]),
             (Entries{{"lf", "1"}, {"cr", "a\rb"}, {"crcr", "2\r"}, {"end", "x\r"}}));
}

void IniFileTest::lookUpsAreCaseInsensitiveAndTakeTheFirstMatch()
{
    IniFile ini;
    // "connection" matches "Connection" and its first key, useproxy=TRUE, is used. The later
    // UseProxy=False and the whole [CONNECTION] section are never read.
    load(ini, Crlf("[connection]\nuseproxy=TRUE\nUseProxy=False\n[CONNECTION]\nUSEPROXY=False\n"));
    bool useProxy = false;
    QVERIFY(ini.GetBool("Connection", "UseProxy", useProxy));
    QVERIFY(useProxy);
    // Bytes outside ASCII are compared as they are (ASCII folding only).
    load(ini, QByteArray("[\xC9t\xE9]\r\n\xC9=1\r\n"));
    std::string value;
    // The look-up bytes 0xC9 'T' 0xE9 find the header 0xC9 't' 0xE9, because only the 't' is
    // folded. Below, 0xE9 in place of 0xC9 differs by the same 0x20 as an ASCII case pair, yet it
    // misses.
    QVERIFY(ini.GetString("\xC9T\xE9", "\xC9", value));
    QVERIFY(!ini.GetString("\xE9t\xE9", "\xC9", value));
}

void IniFileTest::missingSectionOrKeyLeavesOutputUntouched()
{
    IniFile ini;
    load(ini, Crlf("[A]\nk=5\n"));
    // Each getter writes its output only on success, so 42, 7 and true survive the failed calls.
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

// In every row the key exists, so GetInt must return true. Blanks and tabs are skipped, then one
// optional sign, then digits up to the first non-digit. Text with no digits reads as 0, and values
// beyond an int clamp to its limits.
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
    // The blank between the sign and the digits ends the number before any digit, so "- 3" reads
    // as 0.
    QTest::newRow("blank after sign") << QByteArray("- 3") << 0;
    QTest::newRow("too large") << QByteArray("99999999999") << 2147483647;
    // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal
    // before it is negated.
    QTest::newRow("too small") << QByteArray("-99999999999") << (-2147483647 - 1);
}

void IniFileTest::getInt()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);
    IniFile ini;
    ini.SetString("S", "n", text.toStdString());
    // 1234 matches no row, so each row proves that GetInt wrote its result, 0 included.
    int value = 1234;
    QVERIFY(ini.GetInt("S", "n", value));
    QCOMPARE(value, expected);
}

// GetPort keeps the low 16 bits of the int and still reports success: 70000 becomes 70000 - 65536
// = 4464, and -1 becomes 65535.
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

// Only the word true, in any letter case, reads as true. "1", "True " with its trailing blank, and
// the empty string read as false. GetBool still returns true for all of them because the key is
// there.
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
    // Starting from the opposite of the expected value proves that GetBool wrote it.
    bool value = !expected;
    QVERIFY(ini.GetBool("S", "b", value));
    QCOMPARE(value, expected);
}

// SetString returns true when it adds an entry and false when it replaces one, matching section
// and key without regard to case. A/k and B/k add two sections, and "a"/"other" goes into A.
// "A"/"K" replaces k's value with 4 but keeps the key spelled "k". SetInt stores "-5", and
// SetBool("B","T",false) turns t into "False". Clear then leaves no section.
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

// Saving writes "[name]" for each section and "key=value" for each entry, with a blank line after
// every section including the last, and every line ends in CR LF. Values are written raw, so '='
// and the byte 0xE9 pass through, and an empty key and value give "=". ToText gives the same
// bytes, and only out.ini remains in the folder.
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
    // An empty model writes an empty file over the earlier contents.
    QVERIFY(empty.Save(Path(path)));
    QCOMPARE(ReadBytes(path), QByteArray());
}

void IniFileTest::saveThenLoadGivesTheSameModel()
{
    IniFile ini;
    // The unnamed section of "lead=1", the "[]" section and both [A] sections stay separate,
    // giving 4. The blanks in "k 2 = v 2 " survive the round trip since nothing is trimmed.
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
    // A failed Load returns false and keeps the current model; the Kept entry at the end checks
    // this.
    QVERIFY(!ini.Load(Path(file("missing.ini"))));
    QVERIFY(!ini.Load(Path(m_dir->path()))); // a directory cannot be read
    // Nor what is not a file: a device, even an empty one, or a pipe nobody
    // writes (which would wait for ever).
    QVERIFY(!ini.Load("/dev/null"));
    const std::string pipe = Path(file("pipe.ini"));
    QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
    QVERIFY(!ini.Load(pipe));
    std::string value;
    QVERIFY(ini.GetString("Kept", "k", value));
    QCOMPARE(value, std::string("v"));
}

// The save replaces the file, yet its mode 0640 carries over. Masking with 07777 leaves out the
// file-type bits.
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

// Config.ini is a link to real/Config.ini. After the save the link is still a link, the target
// holds the new text, and real holds nothing else.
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
    // The parent folders do not exist, so Save returns false.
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
    // Only the Config.ini directory is left, so the temporary file was removed after the failed
    // rename, and the directory's own content is untouched.
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"Config.ini"});
    QCOMPARE(ReadBytes(path + "/inside"), QByteArray("keep"));
}

// In othersFile rows the file stays root's inside a folder anyone may write. The saving user could
// replace the file by rename, so only the file's own mode decides. Of the own-file rows, 0640 lets
// the owner write and 0444 does not.
void IniFileTest::saveLeavesAFileItMayNotWrite_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("othersFile");  // in a folder open to everybody
    QTest::addColumn<bool>("saved");
    QTest::newRow("own writable file") << 0640 << false << true;
    QTest::newRow("own read-only file") << 0444 << false << false;
    QTest::newRow("another user's file in a shared folder") << 0644 << true << false;
    QTest::newRow("another user's file open to all") << 0666 << true << true;
}

// The user's own permission settings hold even though the file is replaced
// by a rename (which only needs the folder to be writable).
void IniFileTest::saveLeavesAFileItMayNotWrite()
{
    QFETCH(int, mode);
    QFETCH(bool, othersFile);
    QFETCH(bool, saved);
    // A file of another user needs root to set up. As root, the own-file rows hand the folder and
    // the file to kUnprivileged.
    const bool root = ::geteuid() == 0;
    if (othersFile && !root)
        QSKIP("a file of another user needs root to set up");
    const std::string folder = Path(file("folder"));
    const std::string path = folder + "/Config.ini";
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QVERIFY(WriteBytes(QString::fromStdString(path), "old"));
    // The temporary directory is opened to 0755 so a user other than its owner can pass through it
    // to the folder.
    QCOMPARE(::chmod(Path(m_dir->path()).c_str(), 0755), 0);
    QCOMPARE(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
    if (othersFile) {
        QCOMPARE(::chmod(folder.c_str(), 0777), 0);  // the file stays root's
    } else if (root) {
        QCOMPARE(::chown(folder.c_str(), kUnprivileged, kUnprivileged), 0);
        QCOMPARE(::chown(path.c_str(), kUnprivileged, kUnprivileged), 0);
    }
    struct stat before {};
    QCOMPARE(::stat(path.c_str(), &before), 0);

    IniFile ini;
    ini.SetString("A", "k", "v");
    const int result = SaveAsUnprivilegedUser(ini, path);
    QVERIFY2(result >= 0, "could not switch to an unprivileged user");
    QCOMPARE(result == 1, saved);
    QCOMPARE(ReadBytes(QString::fromStdString(path)), saved ? QByteArray("[A]\r\nk=v\r\n\r\n") : QByteArray("old"));
    struct stat after {};
    QCOMPARE(::stat(path.c_str(), &after), 0);
    // The mode must match in every row. On a refused save, an unchanged inode shows that the file
    // was not replaced by another one.
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    if (!saved)
        QCOMPARE(after.st_ino, before.st_ino);
    if (!othersFile || !saved)  // a new file is its writer's
        QCOMPARE(after.st_uid, before.st_uid);
    // No temporary file is left in the folder, whether the save succeeded or not.
    QCOMPARE(FilesIn(QString::fromStdString(folder)), QStringList{"Config.ini"});
}

void IniFileTest::saveThroughDanglingLinksWritesTheirTarget()
{
    QDir dir(m_dir->path());
    QVERIFY(dir.mkdir("real") && dir.mkdir("links"));
    // Config.ini -> links/step (relative to its own folder) -> ../real/Config.ini, missing.
    QCOMPARE(::symlink("links/step", Path(file("Config.ini")).c_str()), 0);
    QCOMPARE(::symlink("../real/Config.ini", Path(file("links/step")).c_str()), 0);
    IniFile ini;
    ini.SetString("A", "k", "v");
    QVERIFY(ini.Save(Path(file("Config.ini"))));
    QVERIFY(QFileInfo(file("Config.ini")).isSymLink());
    QVERIFY(QFileInfo(file("links/step")).isSymLink());
    QCOMPARE(ReadBytes(file("real/Config.ini")), QByteArray("[A]\r\nk=v\r\n\r\n"));
    QCOMPARE(FilesIn(file("real")), QStringList{"Config.ini"});

    // Leftovers of earlier saves beside the link go too.
    const QString leftover = QString::fromStdString("Config.ini.tmp-" + std::to_string(FinishedProcess()) + "-0");
    QVERIFY(WriteBytes(file(leftover.toLatin1().constData()), "Password=0123ABCD"));
    QVERIFY(ini.Save(Path(file("Config.ini"))));
    QVERIFY(!QFileInfo::exists(file(leftover.toLatin1().constData())));

    // A loop of links names no file: nothing is written.
    QCOMPARE(::symlink("loop2", Path(file("loop1")).c_str()), 0);
    QCOMPARE(::symlink("loop1", Path(file("loop2")).c_str()), 0);
    QVERIFY(!ini.Save(Path(file("loop1"))));
    QVERIFY(QFileInfo(file("loop1")).isSymLink());
    // Both loop links survive, and the failed save added nothing to the folder.
    QCOMPARE(FilesIn(m_dir->path()), (QStringList{"Config.ini", "links", "loop1", "loop2", "real"}));
}

void IniFileTest::saveRemovesStaleTemporariesOfEarlierSaves()
{
    const std::string gone = std::to_string(FinishedProcess());
    const std::string self = std::to_string(::getpid());
    const std::string running = "1";  // another process that is still there
    // Signal 0 only checks that pid 1 exists. EPERM also means it exists, just not signalable by
    // this user.
    QVERIFY(::kill(1, 0) == 0 || errno == EPERM);
    const QStringList stale{QString::fromStdString("Config.ini.tmp-" + gone + "-0"),
                            QString::fromStdString("Config.ini.tmp-" + gone + "-17"),
                            QString::fromStdString("Config.ini.tmp-" + running + "-3")};
    const QStringList kept{QString::fromStdString("Config.ini.tmp-" + self + "-99"),
                           QString::fromStdString("Config.ini.tmp-" + running + "-4"),
                           QString::fromStdString("Other.ini.tmp-" + gone + "-0"),
                           QString::fromStdString("Config.ini.tmp-" + gone),
                           QString::fromStdString("Config.ini.tmp-" + gone + "-1x"),
                           "Config.ini.tmp-x-1",
                           "Config.ini.tmp--1"};
    for (const QString& name : stale + kept)
        QVERIFY(WriteBytes(file(name.toLatin1().constData()), "Password=0123ABCD"));
    // The running process's file from long ago is a leftover too.
    const timeval longAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    QCOMPARE(::utimes(Path(file(stale.last().toLatin1().constData())).c_str(), longAgo), 0);
    // A folder with the name of a leftover is not a file of ours.
    const QString folder = QString::fromStdString("Config.ini.tmp-" + gone + "-5");
    QVERIFY(QDir(m_dir->path()).mkdir(folder));

    IniFile ini;
    ini.SetString("A", "k", "v");
    QVERIFY(ini.Save(Path(file("Config.ini"))));
    // What remains is the kept names, the saved file and the folder.
    QStringList expected = kept;
    expected << "Config.ini" << folder;
    expected.sort();
    QCOMPARE(FilesIn(m_dir->path()), expected);
}

// The tests run without a QApplication.
QTEST_APPLESS_MAIN(IniFileTest)
#include "tst_inifile.moc"
