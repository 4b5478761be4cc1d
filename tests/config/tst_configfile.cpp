// The configuration reader and writer (ConfigFile) on Config.ini.
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "FileHelpers.h"
#include "config/ConfigFile.h"

Q_DECLARE_METATYPE(AtomicFile::Failure)

namespace {

// Fixed machine key used by most tests, so that the password written for a profile is the same on
// every machine and writesTheExactFile can compare the file byte for byte against kSampleFile.
const CMachineKey kKey(0x12345678);

// Reference settings whose written form is kSampleFile: proxy on, and two profiles. The first has
// two filled aliases, one with an "=" inside its message and one invisible with an empty message.
// The second has only a login, so every alias keeps its defaults.
ConnectionSettings Sample()
{
    ConnectionSettings s;
    s.htmlServer = "www.razovevo.fr";
    s.chatServer = "chat.razovevo.fr";
    s.useProxy = true;
    s.proxyPort = 8080;
    s.proxyHost = "10.0.0.1";
    UserProfile p;
    p.login = "toto";
    p.password = "secret";
    // Fields in the order pseudo, age, sex, town, friends message, invisible. The expected file
    // shows that sex 1 is written Homme, 0 Femme, and an untouched alias UnKown.
    p.aliases[0] = AliasEntry{"Toto", 25, 1, "Paris", "Salut=Coucou", false};
    p.aliases[1] = AliasEntry{"L\xE9" "a", 31, 0, "S\xE8te", "", true};
    s.profiles.push_back(p);
    UserProfile q;
    q.login = "second";
    s.profiles.push_back(q);
    return s;
}

// The whole of Sample() as written, "\n" standing for CR LF.
const char* const kSampleFile =
    "[Connection]\n"
    "IpProxy=10.0.0.1\n"
    "ServeurCHAT=chat.razovevo.fr\n"
    "ServeurHTML=www.razovevo.fr\n"
    "UseProxy=True\n"
    "PortProxy=8080\n"
    "\n"
    "[User0]\n"
    "Login=toto\n"
    "Padsgbic=1967M130UD40C5D2\n"
    "0-Pseudo=Toto\n0-Age=25\n0-Sexe=Homme\n0-Ville=Paris\n0-MsgAmis=Salut=Coucou\n0-Invisible=False\n"
    "1-Pseudo=L\xE9" "a\n1-Age=31\n1-Sexe=Femme\n1-Ville=S\xE8te\n1-MsgAmis=\n1-Invisible=True\n"
    "2-Pseudo=\n2-Age=0\n2-Sexe=UnKown\n2-Ville=\n2-MsgAmis=\n2-Invisible=False\n"
    "3-Pseudo=\n3-Age=0\n3-Sexe=UnKown\n3-Ville=\n3-MsgAmis=\n3-Invisible=False\n"
    "4-Pseudo=\n4-Age=0\n4-Sexe=UnKown\n4-Ville=\n4-MsgAmis=\n4-Invisible=False\n"
    "5-Pseudo=\n5-Age=0\n5-Sexe=UnKown\n5-Ville=\n5-MsgAmis=\n5-Invisible=False\n"
    "\n"
    "[User1]\n"
    "Login=second\n"
    "Password=4990\n"
    "0-Pseudo=\n0-Age=0\n0-Sexe=UnKown\n0-Ville=\n0-MsgAmis=\n0-Invisible=False\n"
    "1-Pseudo=\n1-Age=0\n1-Sexe=UnKown\n1-Ville=\n1-MsgAmis=\n1-Invisible=False\n"
    "2-Pseudo=\n2-Age=0\n2-Sexe=UnKown\n2-Ville=\n2-MsgAmis=\n2-Invisible=False\n"
    "3-Pseudo=\n3-Age=0\n3-Sexe=UnKown\n3-Ville=\n3-MsgAmis=\n3-Invisible=False\n"
    "4-Pseudo=\n4-Age=0\n4-Sexe=UnKown\n4-Ville=\n4-MsgAmis=\n4-Invisible=False\n"
    "5-Pseudo=\n5-Age=0\n5-Sexe=UnKown\n5-Ville=\n5-MsgAmis=\n5-Invisible=False\n"
    "\n";

// Exact, case-sensitive equality over all six alias fields.
bool SameAlias(const AliasEntry& a, const AliasEntry& b)
{
    return a.pseudo == b.pseudo && a.age == b.age && a.sex == b.sex && a.town == b.town
        && a.friendsMessage == b.friendsMessage && a.invisible == b.invisible;
}

// Connection fields and the profile count are checked first. Then profiles are paired by position,
// so the same profiles in another order count as different settings.
bool SameSettings(const ConnectionSettings& a, const ConnectionSettings& b)
{
    if (a.htmlServer != b.htmlServer || a.chatServer != b.chatServer || a.useProxy != b.useProxy
        || a.proxyPort != b.proxyPort || a.proxyHost != b.proxyHost || a.profiles.size() != b.profiles.size())
        return false;
    for (std::size_t i = 0; i < a.profiles.size(); ++i) {
        const UserProfile& p = a.profiles[i];
        const UserProfile& q = b.profiles[i];
        if (p.login != q.login || p.password != q.password)
            return false;
        // Every alias slot is compared, empty ones too, so a default that reads back changed is
        // caught.
        for (int j = 0; j < UserProfile::kAliasCount; ++j) {
            if (!SameAlias(p.aliases[j], q.aliases[j]))
                return false;
        }
    }
    return true;
}

// A distinct configuration per tag and round, of a size of its own.
ConnectionSettings Version(char tag, int round)
{
    ConnectionSettings s;
    // Tag and round give the id, for example 'a' and 12 give "a12". Every string field carries it,
    // so any two rounds, and the two versions of one round, differ.
    const std::string id = std::string(1, tag) + std::to_string(round);
    s.htmlServer = "www" + id + ".razovevo.fr";
    s.chatServer = "chat" + id + ".razovevo.fr";
    // Only tag 'a' turns the proxy on, so versions a and b of a round differ in this flag as well.
    s.useProxy = tag == 'a';
    // Rounds go up to 1000, well within 16 bits, so the port never wraps.
    s.proxyPort = static_cast<std::uint16_t>(round);
    s.proxyHost = "proxy-" + id;
    // Tag 'a' always gets 3 profiles; other tags alternate 2 and 1 by parity. Round 7 gives 1 + 1
    // = 2 profiles, round 8 gives 1. The file size thus varies from round to round.
    const int profiles = tag == 'a' ? 3 : 1 + round % 2;
    for (int p = 0; p < profiles; ++p) {
        UserProfile profile;
        profile.login = "login-" + id + "-" + std::to_string(p);
        // Password length cycles from 1 to 40. Round 5, profile 2 gives 1 + 7 % 40 = 8 copies of
        // the tag character.
        profile.password = std::string(static_cast<std::size_t>(1 + (round + p) % 40), tag);
        // Age is 18 + i, and sex cycles -1, 0, 1 through i % 3 - 1. The town has 10 * i + round %
        // 7 letters, so alias 5 in round 10 has 53. Even slots are invisible.
        for (int i = 0; i < UserProfile::kAliasCount; ++i)
            profile.aliases[static_cast<std::size_t>(i)] =
                AliasEntry{"Pseudo" + id + "_" + std::to_string(i), 18 + i, i % 3 - 1,
                           std::string(static_cast<std::size_t>(10 * i + round % 7), 'v'), "Coucou " + id, i % 2 == 0};
        s.profiles.push_back(profile);
    }
    return s;
}

} // namespace

// Qt Test runs each private slot as a case and calls init before each one, so every case starts in
// an empty temporary directory of its own.
class ConfigFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void writesTheExactFile();
    void writeThenReadGivesTheSameSettings();
    void lineBreakInAValueStaysInItsEntry();
    void defaultFileIsConfigIniInTheCurrentDirectory();
    void userSectionsAreReadInFileOrderAndRenumbered();
    void connectionKeysInOtherCaseAreFound();
    void keyWithSpacesAroundEqualsIsNotFound();
    void entryBeforeFirstHeaderIsIgnoredAndDropped();
    void valueContainingEqualsKeepsTheRest();
    void unknownSectionsAreDroppedOnWrite();
    void laterConnectionSectionWinsKeyByKey();
    void valuesOfTheWrongKindFallBack();
    void missingFileGivesNoProfilesAndKeepsFields();
    void passwordFromAnotherMachineIsLost();
    void writeFailingHalfwayLeavesTheOldFile();
    void writeFailuresSayWhyAndKeepTheFile_data();
    void writeFailuresSayWhyAndKeepTheFile();
    void killedWritesLeaveTheOldOrTheNewFile();

private:
    // Absolute path of a name inside the current case's temporary directory.
    QString file(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    ConnectionSettings read(const QByteArray& fileBytes);

    // Replaced in each init. Destroying the previous QTemporaryDir removes that directory with
    // whatever the case left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ConfigFileTest::init()
{
    // A fresh directory per case keeps leftovers of one case out of the FilesIn checks of the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

ConnectionSettings ConfigFileTest::read(const QByteArray& fileBytes)
{
    const QString path = file("Config.ini");
    ConnectionSettings settings;
    // A failed write or read only warns. The caller then gets default settings, and its own
    // comparisons report the fault.
    if (!WriteBytes(path, fileBytes) || !ConfigFile(kKey).ReadSettings(Path(path), settings))
        qWarning("cannot read the test file");
    return settings;
}

void ConfigFileTest::writesTheExactFile()
{
    const QString path = file("Config.ini");
    ConfigFile config(kKey);
    QVERIFY(config.WriteSettings(Path(path), Sample()));
    // Crlf turns the expected text into CR LF line ends. The directory listing then proves no
    // temporary file remains beside Config.ini.
    QCOMPARE(ReadBytes(path), Crlf(kSampleFile));
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"Config.ini"});
}

void ConfigFileTest::writeThenReadGivesTheSameSettings()
{
    const QString path = file("Config.ini");
    // The default-constructed reader has the same key as the writer, so the password must come
    // back as plain "secret".
    QVERIFY(ConfigFile().WriteSettings(Path(path), Sample())); // this machine's key
    ConnectionSettings back;
    QVERIFY(ConfigFile().ReadSettings(Path(path), back));
    QVERIFY(SameSettings(back, Sample()));
    QCOMPARE(back.profiles[0].password, std::string("secret"));
}

// A text pasted with its line breaks: written as it was, the rest of it would
// be lines of their own, and a header among them would take every later entry
// of the profile into a section the reader ignores.
void ConfigFileTest::lineBreakInAValueStaysInItsEntry()
{
    const QString path = file("Config.ini");
    ConnectionSettings settings = Sample();
    // Embedded line breaks in a value, one of them followed by a header and a Login line, and a
    // trailing LF on a connection value.
    settings.profiles[0].aliases[0].friendsMessage = "bonne\nnuit\r\n[Autre]\nLogin=x";
    settings.chatServer = "chat.razovevo.fr\n";
    QVERIFY(ConfigFile(kKey).WriteSettings(Path(path), settings));
    ConnectionSettings back;
    QVERIFY(ConfigFile(kKey).ReadSettings(Path(path), back));
    ConnectionSettings expected = settings;
    // Each LF becomes a space, while a CR is kept. So "\r\n" reads back as "\r " and nothing
    // escapes its entry.
    expected.profiles[0].aliases[0].friendsMessage = "bonne nuit\r [Autre] Login=x";
    expected.chatServer = "chat.razovevo.fr ";
    // Line count: 5 connection entries + 2 profiles × (Login, Password, 36 alias keys) = 81
    // entries, plus 3 headers and 3 blank lines, gives 87.
    QVERIFY(SameSettings(back, expected));
    // Every entry of the file is one line: 5 + 2 x (2 + 6 x 6) entries, 3 headers, 3 blank lines.
    QCOMPARE(ReadBytes(path).count("\r\n"), 5 + 2 * (2 + 36) + 3 + 3);
}

void ConfigFileTest::defaultFileIsConfigIniInTheCurrentDirectory()
{
    // The previous current directory is saved before switching to the temporary one.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const bool written = ConfigFile(kKey).WriteSettings(ConfigFile::kDefaultFileName, Sample());
    ConnectionSettings back;
    const bool read = ConfigFile(kKey).ReadSettings(ConfigFile::kDefaultFileName, back);
    // Restored before the QVERIFYs, since a failing QVERIFY returns at once and would otherwise
    // leave the process inside a directory the next init deletes.
    QDir::setCurrent(previous);
    QVERIFY(written);
    QVERIFY(read);
    QCOMPARE(ReadBytes(file("Config.ini")), Crlf(kSampleFile));
    QVERIFY(SameSettings(back, Sample()));
}

void ConfigFileTest::userSectionsAreReadInFileOrderAndRenumbered()
{
    // Sections are taken as profiles by the prefix "User" in any case, whatever follows it, even
    // no number. "[Use]" is not one. A repeated "[User3]" becomes a second profile, and a
    // Connection section in between does not break the order.
    const ConnectionSettings s = read(Crlf("[User3]\nLogin=three\n"
                                           "[Connection]\nServeurHTML=web\n"
                                           "[User1]\nLogin=one\n"
                                           "[user7]\nLogin=seven\n"
                                           "[UserX]\nLogin=x\n"
                                           "[Use]\nLogin=not a profile\n"
                                           "[User3]\nLogin=three again\n"));
    // Five profiles in file order: the number in a header is not used for placement.
    QCOMPARE(s.profiles.size(), std::size_t(5));
    QCOMPARE(s.profiles[0].login, std::string("three"));
    QCOMPARE(s.profiles[1].login, std::string("one"));
    QCOMPARE(s.profiles[2].login, std::string("seven"));
    QCOMPARE(s.profiles[3].login, std::string("x"));
    QCOMPARE(s.profiles[4].login, std::string("three again"));

    const QString path = file("Config.ini");
    // Writing renumbers the profiles from User0 in vector order and puts Connection first, so
    // "one" lands in User1.
    QVERIFY(ConfigFile(kKey).WriteSettings(Path(path), s));
    IniFile written;
    QVERIFY(written.Load(Path(path)));
    std::vector<std::string> names;
    written.GetSectionNames(names);
    QCOMPARE(names, (std::vector<std::string>{"Connection", "User0", "User1", "User2", "User3", "User4"}));
    std::string login;
    QVERIFY(written.GetString("User1", "Login", login));
    QCOMPARE(login, std::string("one"));
}

void ConfigFileTest::connectionKeysInOtherCaseAreFound()
{
    // Section names, key names and values are matched without regard to case: "TRUE" turns the
    // proxy on and "homme" gives sex 1.
    const ConnectionSettings s = read(Crlf("[connection]\nuseproxy=TRUE\nportproxy=3128\n"
                                           "ipproxy=proxy\nserveurchat=c\nserveurhtml=h\n"
                                           "[uSER0]\nlogin=me\n0-pseudo=Moi\n0-SEXE=homme\n"));
    QVERIFY(s.useProxy);
    QCOMPARE(s.proxyPort, std::uint16_t(3128));
    QCOMPARE(s.proxyHost, std::string("proxy"));
    QCOMPARE(s.chatServer, std::string("c"));
    QCOMPARE(s.htmlServer, std::string("h"));
    QCOMPARE(s.profiles.size(), std::size_t(1));
    QCOMPARE(s.profiles[0].login, std::string("me"));
    QCOMPARE(s.profiles[0].aliases[0].pseudo, std::string("Moi"));
    QCOMPARE(s.profiles[0].aliases[0].sex, 1);
}

void ConfigFileTest::keyWithSpacesAroundEqualsIsNotFound()
{
    // The spaces are part of the key, so "UseProxy " never matches UseProxy and the defaults stay.
    // The [User0] header alone still creates one profile, with an empty login and age 0.
    const ConnectionSettings s = read(Crlf("[Connection]\nUseProxy = True\n[User0]\nLogin = toto\n0-Age = 5\n"));
    QVERIFY(!s.useProxy);
    QCOMPARE(s.profiles.size(), std::size_t(1));
    QCOMPARE(s.profiles[0].login, std::string());
    QCOMPARE(s.profiles[0].aliases[0].age, 0);
}

void ConfigFileTest::entryBeforeFirstHeaderIsIgnoredAndDropped()
{
    // Entries above the first header belong to no section and are not read, not even the matching
    // ServeurHTML key.
    const ConnectionSettings s = read(Crlf("Login=stray\nServeurHTML=stray\n[Connection]\nServeurCHAT=c\n"));
    QCOMPARE(s.htmlServer, std::string());
    QCOMPARE(s.chatServer, std::string("c"));
    QVERIFY(s.profiles.empty());

    const QString path = file("Config.ini");
    QVERIFY(ConfigFile(kKey).WriteSettings(Path(path), s));
    // Writing always emits all five connection keys, empty, False or 0 when unset, in this key
    // order. No user section is written when there are no profiles.
    QCOMPARE(ReadBytes(path), Crlf("[Connection]\nIpProxy=\nServeurCHAT=c\nServeurHTML=\n"
                                   "UseProxy=False\nPortProxy=0\n\n"));
}

void ConfigFileTest::valueContainingEqualsKeepsTheRest()
{
    // Only the first "=" splits key from value. "Login==x" gives the value "=x", and trailing or
    // doubled "=" in a value survive.
    const ConnectionSettings s = read(Crlf("[User0]\n0-MsgAmis=a=b==c=\nLogin==x\n"));
    QCOMPARE(s.profiles[0].aliases[0].friendsMessage, std::string("a=b==c="));
    QCOMPARE(s.profiles[0].login, std::string("=x"));
}

void ConfigFileTest::unknownSectionsAreDroppedOnWrite()
{
    const QString path = file("Config.ini");
    // An unknown section, an unknown key in a known section and a section with an empty name are
    // all read past, then dropped on write.
    QVERIFY(WriteBytes(path, Crlf("[Fenetre]\nx=1\n[Connection]\nServeurHTML=h\nExtra=1\n[]\nk=v\n")));
    ConfigFile config(kKey);
    ConnectionSettings s;
    QVERIFY(config.ReadSettings(Path(path), s));
    QVERIFY(config.WriteSettings(Path(path), s));
    QCOMPARE(ReadBytes(path), Crlf("[Connection]\nIpProxy=\nServeurCHAT=\nServeurHTML=h\n"
                                   "UseProxy=False\nPortProxy=0\n\n"));
}

void ConfigFileTest::laterConnectionSectionWinsKeyByKey()
{
    // Both headers name the Connection section despite their case. Each key takes its last value,
    // so ServeurHTML, set only in the first, keeps "first".
    const ConnectionSettings s = read(Crlf("[Connection]\nServeurHTML=first\nServeurCHAT=first\n"
                                           "[CONNECTION]\nServeurCHAT=second\n"));
    QCOMPARE(s.htmlServer, std::string("first"));
    QCOMPARE(s.chatServer, std::string("second"));
}

void ConfigFileTest::valuesOfTheWrongKindFallBack()
{
    // Wrong kinds give defaults: "abc" gives port 0, "yes" and "1" count as false and "true" as
    // true. "vingt" gives age 0. "femme" gives 0 and "H" gives 1, while "X", empty and absent give
    // -1.
    const ConnectionSettings s = read(Crlf("[Connection]\nPortProxy=abc\nUseProxy=yes\n"
                                           "[User0]\n0-Age=vingt\n0-Sexe=femme\n1-Sexe=H\n2-Sexe=X\n"
                                           "3-Sexe=\n0-Invisible=1\n1-Invisible=true\n"));
    QCOMPARE(s.proxyPort, std::uint16_t(0));
    QVERIFY(!s.useProxy);
    const auto& a = s.profiles[0].aliases;
    QCOMPARE(a[0].age, 0);
    QCOMPARE(a[0].sex, 0);
    QCOMPARE(a[1].sex, 1);
    QCOMPARE(a[2].sex, -1);
    QCOMPARE(a[3].sex, -1);
    QCOMPARE(a[4].sex, -1); // missing
    QVERIFY(!a[0].invisible);
    QVERIFY(a[1].invisible);
}

void ConfigFileTest::missingFileGivesNoProfilesAndKeepsFields()
{
    // Filled settings are passed in to show which fields a failed read leaves alone.
    ConnectionSettings s = Sample();
    ConfigFile config(kKey);
    // Even after this object wrote another file, its model is not read back.
    QVERIFY(config.WriteSettings(Path(file("other.ini")), Sample()));
    // A missing file makes ReadSettings fail. Profiles are still cleared, while connection fields
    // keep whatever the caller put in them.
    QVERIFY(!config.ReadSettings(Path(file("missing.ini")), s));
    QVERIFY(s.profiles.empty());
    QCOMPARE(s.htmlServer, std::string("www.razovevo.fr"));
    QCOMPARE(s.proxyPort, std::uint16_t(8080));
}

void ConfigFileTest::passwordFromAnotherMachineIsLost()
{
    const QString path = file("Config.ini");
    QVERIFY(ConfigFile(kKey).WriteSettings(Path(path), Sample()));
    ConnectionSettings s;
    // Another key still reads the file successfully, but the password comes back different from
    // the one written.
    QVERIFY(ConfigFile(CMachineKey(0x0BADF00D)).ReadSettings(Path(path), s));
    QVERIFY(s.profiles[0].password != "secret");
    // An empty key reads every password as empty.
    QVERIFY(ConfigFile(CMachineKey::Empty()).ReadSettings(Path(path), s));
    QCOMPARE(s.profiles[0].password, std::string());

    // Without a key nothing usable is stored, and it reads back empty.
    QVERIFY(ConfigFile(CMachineKey::Empty()).WriteSettings(Path(path), Sample()));
    // Seeded with "?", so only a real read of an empty stored value makes the comparison pass.
    std::string stored = "?";
    IniFile ini;
    QVERIFY(ini.Load(Path(path)));
    QVERIFY(ini.GetString("User0", "Password", stored));
    QCOMPARE(stored, std::string());
    // Even the right key cannot recover a password that was stored empty.
    QVERIFY(ConfigFile(kKey).ReadSettings(Path(path), s));
    QCOMPARE(s.profiles[0].password, std::string());
}

void ConfigFileTest::writeFailingHalfwayLeavesTheOldFile()
{
    const QString path = file("Config.ini");
    const QByteArray old = Crlf("[Connection]\nServeurHTML=old\n\n[User0]\nLogin=keep me\n\n");
    QVERIFY(WriteBytes(path, old));
    const QByteArray full = Crlf(kSampleFile);
    // The new file is over 400 bytes, so a 200-byte limit cuts it well before its end.
    QVERIFY(full.size() > 400);

    bool written = true;
    AtomicFile::Failure failure = AtomicFile::Failure::None;
    {
        // The inner scope restores the size limit and the SIGXFSZ handler before the checks and
        // before the retry below.
        FileSizeLimit limit(200); // the new text stops after 200 bytes
        QVERIFY(limit.ok());
        written = ConfigFile(kKey).WriteSettings(Path(path), Sample(), &failure);
    }
    QVERIFY(!written);
    // The EFBIG from the size limit is reported as a full disk. The old bytes are untouched, and
    // the partial temporary file is gone.
    QCOMPARE(failure, AtomicFile::Failure::DiskFull);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"Config.ini"});

    // With room again the same write goes through.
    QVERIFY(ConfigFile(kKey).WriteSettings(Path(path), Sample()));
    QCOMPARE(ReadBytes(path), full);
}

// Each row gives a setup name, read by the test below, and the failure the write must report for
// it.
void ConfigFileTest::writeFailuresSayWhyAndKeepTheFile_data()
{
    using F = AtomicFile::Failure;
    QTest::addColumn<QString>("setup");
    QTest::addColumn<F>("failure");
    QTest::newRow("read-only folder") << "read-only folder" << F::ReadOnlyFolder;
    QTest::newRow("own read-only file") << "read-only file" << F::ReadOnlyFile;
    // A root-owned file in a folder anyone may write to. The unprivileged writer must still get
    // AccessDenied, even though it could create files beside it.
    QTest::newRow("another user's file") << "another's file" << F::AccessDenied;
    QTest::newRow("folder that may not be entered") << "closed folder" << F::AccessDenied;
    QTest::newRow("Config.ini is a folder") << "folder" << F::IsFolder;
    QTest::newRow("link to a pipe") << "pipe" << F::NotAFile;
    QTest::newRow("dangling link into a missing folder") << "dangling link" << F::MissingFolder;
    QTest::newRow("missing folder") << "missing folder" << F::MissingFolder;
    QTest::newRow("link to itself") << "loop" << F::BadLink;
}

// Each write that cannot be done says why and leaves every file as it was.
// (A full disk: writeFailingHalfwayLeavesTheOldFile.)
void ConfigFileTest::writeFailuresSayWhyAndKeepTheFile()
{
    QFETCH(QString, setup);
    QFETCH(AtomicFile::Failure, failure);
    // Running as root changes who owns what and lets the permission cases run under the
    // unprivileged user.
    const bool root = ::geteuid() == 0;
    if (setup == "another's file" && !root)
        QSKIP("a file of another user needs root to set up");
    const std::string top = Path(m_dir->path());
    const std::string folder = top + "/folder";
    std::string path = folder + "/Config.ini";
    const QString qFolder = QString::fromStdString(folder);
    const QString qPath = QString::fromStdString(path);
    // Lets the unprivileged user pass through the temporary directory to reach the folder.
    QCOMPARE(::chmod(top.c_str(), 0755), 0);  // the unprivileged user may enter
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    // What the user owns is the unprivileged user's when the test is root.
    auto own = [&](const std::string& name) {
        // lchown changes the owner of a link itself rather than its target. When the test is not
        // root, the files are already the user's own.
        QCOMPARE(root ? ::lchown(name.c_str(), kUnprivileged, kUnprivileged) : 0, 0);
    };
    own(folder);
    // Reopens the folder however the case ends, so the temporary directory can still be removed
    // after an early failing check.
    auto restore = qScopeGuard([&] { ::chmod(folder.c_str(), 0755); });

    const QByteArray old = Crlf("[Connection]\nServeurHTML=old\n\n[User0]\nLogin=keep me\n\n");
    bool unprivileged = true;
    if (setup == "read-only folder") {
        QVERIFY(WriteBytes(qPath, old));
        own(path);
        // The file stays writable, but no entry can be added to or removed from the folder.
        QCOMPARE(::chmod(folder.c_str(), 0555), 0);
    } else if (setup == "read-only file") {
        QVERIFY(WriteBytes(qPath, old));
        own(path);
        QCOMPARE(::chmod(path.c_str(), 0444), 0);
    } else if (setup == "another's file") {
        QVERIFY(WriteBytes(qPath, old));
        QCOMPARE(::chown(path.c_str(), 0, 0), 0);
        QCOMPARE(::chmod(folder.c_str(), 0777), 0);
    } else if (setup == "closed folder") {
        QVERIFY(WriteBytes(qPath, old));
        own(path);
        // Without the execute bit the folder may be listed but nothing inside it opened.
        QCOMPARE(::chmod(folder.c_str(), 0600), 0);  // may be listed, not entered
    } else {
        // These setups fail for any user, root included, so the write runs in this process.
        unprivileged = false;
        if (setup == "folder") {
            QCOMPARE(::mkdir(path.c_str(), 0755), 0);
            QVERIFY(WriteBytes(qPath + "/inside", "keep"));
        } else if (setup == "dangling link") {
            // A relative link to a file in a folder that does not exist. It must fail like the
            // direct missing-folder case, not create the folder.
            QCOMPARE(::symlink("missing/Config.ini", path.c_str()), 0);
        } else if (setup == "missing folder") {
            path = folder + "/missing/Config.ini";
        } else if (setup == "pipe") {
            QCOMPARE(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
            // The name is a link to a FIFO. The later check requires that the FIFO itself still be
            // there afterwards.
            QCOMPARE(::symlink("pipe", path.c_str()), 0);
        } else {
            // A link to its own name, which can never be resolved.
            QCOMPARE(::symlink("Config.ini", path.c_str()), 0);
        }
    }
    // Listing taken before the write, so any added or removed entry shows up afterwards.
    const QStringList before = FilesIn(qFolder);

    // The child's result: 100 for written, else the failure.
    auto write = [&] {
        AtomicFile::Failure why = AtomicFile::Failure::None;
        // Success maps to 100 and failures to their enum value, so the result fits within the 0 to
        // 125 that AsUnprivilegedUser passes back.
        return ConfigFile(kKey).WriteSettings(path, Sample(), &why) ? 100 : int(why);
    };
    // -1 means the fork or the switch to the unprivileged user failed, not the write.
    const int result = unprivileged ? AsUnprivilegedUser(write) : write();
    QVERIFY2(result >= 0, "could not switch to an unprivileged user");
    QCOMPARE(AtomicFile::Failure(result), failure);

    // The folder is reopened first so its listing and contents can be read.
    QCOMPARE(::chmod(folder.c_str(), 0755), 0);
    QCOMPARE(FilesIn(qFolder), before);
    struct stat info {};
    // Contents are compared only where there was a plain file. A link's target is checked
    // elsewhere or did not exist.
    if (setup == "folder")
        QCOMPARE(ReadBytes(qPath + "/inside"), QByteArray("keep"));
    else if (setup == "pipe")
        QVERIFY(::lstat((folder + "/pipe").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    else if (before.contains("Config.ini") && !QFileInfo(qPath).isSymLink())
        QCOMPARE(ReadBytes(qPath), old);
}

// A process saving Config.ini over and over is killed at a random moment, a
// thousand times. After each kill the file holds the settings it held
// before, or one of the two being written, whole: it is lost when it is gone
// or holds no profile, partial when it holds anything else. The temporary
// file a killed save leaves is removed by the next save that gets that far.
void ConfigFileTest::killedWritesLeaveTheOldOrTheNewFile()
{
    using Clock = std::chrono::steady_clock;
    // Number of rounds, each one killing one saving process.
    constexpr int kKills = 1000;
    const std::string name = Path(file("Config.ini"));
    ConnectionSettings current = Version('o', 0);

    // The kills fall within the first two saves of each process.
    Clock::time_point start = Clock::now();
    for (int i = 0; i < 10; ++i)
        QVERIFY(ConfigFile(kKey).WriteSettings(name, current));
    // Average save time, for example 10 saves in 3 ms gives 300 µs. Each delay is then drawn from
    // 0 to 600 µs.
    const auto saveTime = (Clock::now() - start) / 10;
    // The seed is printed in the summary, so the delays of a failing run can be reproduced.
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> delay(0, 2 * std::chrono::nanoseconds(saveTime).count());

    int lost = 0;
    int partial = 0;
    int kept = 0;
    int replaced = 0;
    int duringWrite = 0;
    int reusedPids = 0;  // a process number seen again may find its own leftover
    QString firstFault;
    // Every child number seen so far, used to recognise leftovers and repeated numbers.
    std::set<pid_t> children;
    start = Clock::now();
    for (int round = 1; round <= kKills; ++round) {
        // Both versions are built before the fork, so the parent compares against exactly what the
        // child writes.
        const ConnectionSettings versions[2] = {Version('a', round), Version('b', round)};
        int ready[2];
        // The child writes a byte once it runs, so the delay is measured from its start rather
        // than from the fork.
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(ready[0]);
            const char go = 'g';
            if (::write(ready[1], &go, 1) != 1)
                ::_exit(2);
            // Alternates the two versions until killed. A failed write exits with 1, which the
            // parent reports as a process that stopped by itself.
            for (unsigned n = 0;; ++n)
                if (!ConfigFile(kKey).WriteSettings(name, versions[n % 2]))
                    ::_exit(1);
        }
        ::close(ready[1]);
        char go = 0;
        const bool started = ::read(ready[0], &go, 1) == 1;
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::nanoseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is reaped before the file is read, so no save can still be running during the
        // checks.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(started);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the saving process stopped by itself");

        ConnectionSettings found;
        const bool read = ConfigFile(kKey).ReadSettings(name, found);
        const char* fault = nullptr;
        // A failed read or no profile at all counts as lost, since every version written has at
        // least one profile.
        if (!read || found.profiles.empty()) {
            ++lost;
            fault = "lost";
        } else if (SameSettings(found, versions[0]) || SameSettings(found, versions[1])) {
            ++replaced;
            // The new whole file becomes the reference, so "kept" in later rounds means the latest
            // complete settings.
            current = found;
        } else if (SameSettings(found, current)) {
            ++kept;
        } else {
            ++partial;
            fault = "partial";
        }
        if (fault) {
            if (firstFault.isEmpty())
                firstFault = QStringLiteral("kill %1: Config.ini %2").arg(round).arg(QLatin1String(fault));
            // After a fault the known settings are written back, so one bad round does not decide
            // the next.
            QVERIFY(ConfigFile(kKey).WriteSettings(name, current));  // the next kill starts from a known file
        }

        // insert fails when the number was seen before, and such a child may find a leftover of
        // the same name.
        if (!children.insert(child).second)
            ++reusedPids;
        int temporaries = 0;
        for (const QString& entry : FilesIn(m_dir->path())) {
            if (entry == "Config.ini")
                continue;
            // A leftover must be named "Config.ini.tmp-", then the number of a child of this test,
            // then one more part. Split on '-', that gives three parts.
            const QStringList parts = entry.split('-');
            QVERIFY2(entry.startsWith("Config.ini.tmp-") && parts.size() == 3 && children.count(parts[1].toInt()),
                     qPrintable(entry));
            ++temporaries;
        }
        // The save that follows a kill removes the leftover of the one before.
        QVERIFY2(temporaries <= 1 + reusedPids, qPrintable(QStringLiteral("kill %1: %2 temporary files")
                                                                 .arg(round).arg(temporaries)));
        // Counts the rounds whose kill left a temporary file behind.
        duringWrite += temporaries > 0 ? 1 : 0;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    qInfo("%d kills in %lld ms, a save %lld us (seed %u): %d lost, %d partial; %d kept the old file, "
          "%d found a new one, %d fell during a write",
          kKills, static_cast<long long>(elapsed.count()),
          static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count()), seed,
          lost, partial, kept, replaced, duringWrite);
    // Any fault fails the test with the first one recorded.
    QVERIFY2(lost == 0 && partial == 0, qPrintable(firstFault));
    // One more save removes the leftover of the last kill, so the directory must end with
    // Config.ini alone.
    QVERIFY(ConfigFile(kKey).WriteSettings(name, current));
    QCOMPARE(FilesIn(m_dir->path()), QStringList{"Config.ini"});
    // Otherwise the kills missed one of the moments they are meant to hit.
    QVERIFY(kept > 0);
    // The random delays must have hit a kill before any save completed and a kill after one.
    QVERIFY(replaced > 0);
    // They must also have hit a kill in the middle of a write.
    QVERIFY(duringWrite > 0);
}

// Builds main without an application object; the tests use only core and file classes.
QTEST_APPLESS_MAIN(ConfigFileTest)
#include "tst_configfile.moc"
