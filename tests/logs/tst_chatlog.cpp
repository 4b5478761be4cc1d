// Chat logs as the files on disk show them: their names, their lines, when
// they are written, and what happens when the disk says no.

#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "config/FileHelpers.h"
#include "logs/ChatLog.h"

namespace {

using Kind = CChatLog::Kind;

// Parses text in the exact layout "yyyy-MM-dd HH:mm:ss". Any other layout gives an invalid
// QDateTime, so every time literal in these tests keeps this form.
QDateTime At(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Decodes the file's bytes as UTF-8, so comparing with a QString literal checks both the text and
// the encoding that reached the disk.
QString ReadText(const QString& path)
{
    return QString::fromUtf8(ReadBytes(path));
}

// Every file and folder under root, hidden ones too, without following links.
QStringList AllUnder(const QString& root)
{
    QStringList found;
    // Hidden and System are included so that a dot file or special entry made by a bad name is
    // still counted. Subdirectories walks the whole tree below root.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // The list keeps the iterator's order, unsorted; callers only count the entries or check each
    // one.
    return found;
}

}  // namespace

// QtTest runs each private slot as a test and calls init before it and cleanup after it, so every
// test starts with a fresh temporary tree. A slot ending in _data supplies the rows for the slot
// of the same name.
class TestChatLog : public QObject {
    Q_OBJECT

private:
    // Held through unique_ptr so cleanup can delete the tree at a chosen moment, after permissions
    // are put back.
    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;  // the identity's logs folder, not made yet

private slots:
    void init();
    void cleanup();

    void linesReadBack();
    void filePerNamePerDay();
    void safeNames_data();
    void safeNames();
    void hostileNamesStayInside_data();
    void hostileNamesStayInside();
    void namesDoNotMeet();
    void writtenByTimer();
    void writtenOnDestruction();
    void floodWrittenAtOnce();
    void failureToldOnce_data();
    void failureToldOnce();
};

void TestChatLog::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    folder_ = CChatLog::FolderFor(dir_->path(), "toto@razovevo.fr");
    // Pins the path form root + "/logs/" + identity. Creating the folder is left to the log, which
    // linesReadBack and failureToldOnce rely on.
    QCOMPARE(folder_, dir_->path() + "/logs/toto@razovevo.fr");
}

void TestChatLog::cleanup()
{
    ::chmod(Path(dir_->path()).c_str(), 0700);
    // The chmod just before this puts the top folder back to 0700, after failureToldOnce opened it
    // to 0755. Only then is the tree deleted.
    dir_.reset();
}

void TestChatLog::linesReadBack()
{
    {
        // The inner block destroys the log before the files are read, so the later block really is
        // a new session.
        CChatLog log(folder_);
        log.Add(Kind::Room, "France", At("2026-12-13 14:05:09"), "Toto", "bonjour");
        // An empty sender gives a line with no "<...>" part, as the second expected line shows.
        log.Add(Kind::Room, "France", At("2026-12-13 14:05:10"), "", "La connexion avec le serveur a \xe9t\xe9 interrompue.");
        log.Add(Kind::Private, "Titi", At("2026-12-13 14:06:00"), "Titi", "caf\xe9 \x80 5");
        // A text holding line breaks and a forged entry after them.
        log.Add(Kind::Room, "France", At("2026-12-13 14:07:00"), "Toto", "deux\nlignes\r\n[2026-12-13 14:07:00] <Admin> faux");
        // The newline, tab and escape in the sender and the text each become one space, giving
        // "<To to> a b [2Jc".
        log.Add(Kind::Room, "France", At("2026-12-13 14:08:00"), "To\nto", "a\tb\x1b[2Jc");
        QVERIFY(log.Flush());
        QVERIFY(!log.HasFailed());
    }
    // Room files are named "Salon <name> <date>.txt" and private ones "PV <name> <date>.txt".
    QCOMPARE(FilesIn(folder_), (QStringList{"PV Titi 2026-12-13.txt", "Salon France 2026-12-13.txt"}));
    // 22 is the width of "[2026-12-13 14:05:09] " (21 characters plus a space). Every continuation
    // line is indented by this much, so a forged timestamp never starts a line.
    const QString pad(22, u' ');
    QCOMPARE(ReadText(folder_ + "/Salon France 2026-12-13.txt"),
             "[2026-12-13 14:05:09] <Toto> bonjour\n"
             "[2026-12-13 14:05:10] La connexion avec le serveur a été interrompue.\n"
             "[2026-12-13 14:07:00] <Toto> deux\n" +
                 pad + "lignes\n" + pad + "[2026-12-13 14:07:00] <Admin> faux\n" +
                 "[2026-12-13 14:08:00] <To to> a b [2Jc\n");
    // Input bytes that are not UTF-8 come back as the characters in the expected string, so the
    // file stays valid UTF-8.
    QCOMPARE(ReadText(folder_ + "/PV Titi 2026-12-13.txt"), QString("[2026-12-13 14:06:00] <Titi> café € 5\n"));

    // A later session appends.
    {
        CChatLog log(folder_);
        log.Add(Kind::Private, "Titi", At("2026-12-13 18:00:00"), "Toto", "re");
    }
    // The old line stays first: a new session appends to an existing file. Its destructor writes
    // the pending line with no explicit Flush.
    QCOMPARE(ReadText(folder_ + "/PV Titi 2026-12-13.txt"),
             QString("[2026-12-13 14:06:00] <Titi> café € 5\n[2026-12-13 18:00:00] <Toto> re\n"));

    // Chat logs are their owner's only.
    QCOMPARE(QFileInfo(folder_).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // Group and other read bits must be clear on both the folder and the file, so the masked
    // result is empty.
    QCOMPARE(QFileInfo(folder_ + "/PV Titi 2026-12-13.txt").permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
}

void TestChatLog::filePerNamePerDay()
{
    CChatLog log(folder_);
    // The day of a line is its own time, not the time it is written.
    log.Add(Kind::Room, "France", At("2026-12-13 23:59:59"), "Toto", "bonne nuit");
    log.Add(Kind::Room, "France", At("2026-12-14 00:00:01"), "Toto", "bonjour");
    log.Add(Kind::Room, "Paris", At("2026-12-14 00:00:02"), "Titi", "salut");
    // A private chat named like a room gets its own "PV" file; the prefix keeps the two kinds
    // apart.
    log.Add(Kind::Private, "France", At("2026-12-14 00:00:03"), "France", "un pseudo comme un salon");
    // Coming back to "France" after "Paris" appends to the same 14 December file, in the order the
    // lines arrived.
    log.Add(Kind::Room, "France", At("2026-12-14 00:00:04"), "Toto", "encore");
    QVERIFY(log.Flush());
    QCOMPARE(FilesIn(folder_), (QStringList{"PV France 2026-12-14.txt", "Salon France 2026-12-13.txt",
                                             "Salon France 2026-12-14.txt", "Salon Paris 2026-12-14.txt"}));
    QCOMPARE(ReadText(folder_ + "/Salon France 2026-12-13.txt"), QString("[2026-12-13 23:59:59] <Toto> bonne nuit\n"));
    QCOMPARE(ReadText(folder_ + "/Salon France 2026-12-14.txt"),
             QString("[2026-12-14 00:00:01] <Toto> bonjour\n[2026-12-14 00:00:04] <Toto> encore\n"));
    // FileFor gives the path that Add used, without writing anything.
    QCOMPARE(log.FileFor(Kind::Room, "Paris", QDate(2026, 12, 14)), folder_ + "/Salon Paris 2026-12-14.txt");
}

void TestChatLog::safeNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected");  // "~" at the end: a hash follows

    QTest::newRow("plain") << QByteArray("France") << "France";
    QTest::newRow("accents") << QByteArray("Caf\xe9 des \xe2mes") << "Café des âmes";
    QTest::newRow("inner dots and blanks") << QByteArray("a.b c..d") << "a.b c..d";
    // Any name that had to change gets "~" and eight hex digits, so "a/b" and a real "a_b" still
    // reach different files.
    QTest::newRow("separator") << QByteArray("a/b") << "a_b~";
    QTest::newRow("backslash") << QByteArray("a\\b") << "a_b~";
    // Leading dots are dropped and then separators become "_". "../../etc/passwd" becomes
    // "/../etc/passwd", then "_.._etc_passwd". The same stripping leaves ".." empty, which becomes
    // "_".
    QTest::newRow("climb") << QByteArray("../../etc/passwd") << "_.._etc_passwd~";
    QTest::newRow("dot dot") << QByteArray("..") << "_~";
    QTest::newRow("only dots") << QByteArray("......") << "_~";
    QTest::newRow("hidden") << QByteArray(".hidden") << "hidden~";
    QTest::newRow("trailing dot") << QByteArray("fin.") << "fin~";
    QTest::newRow("nul") << QByteArray("a\0b", 3) << "a_b~";
    QTest::newRow("line break") << QByteArray("a\nb") << "a_b~";
    QTest::newRow("empty") << QByteArray() << "_~";
    QTest::newRow("blanks") << QByteArray("   ") << "_~";
    QTest::newRow("100 bytes") << QByteArray(100, 'x') << QString(100, u'x');
    // 100 bytes is kept whole, while 101 bytes are cut to 91, since 91 + "~" + 8 hex digits makes
    // 100. In the accents row, 60 two-byte characters are 120 bytes: 45 of them (90 bytes) fit in
    // 91, and 46 would take 92.
    QTest::newRow("101 bytes") << QByteArray(101, 'x') << QString(91, u'x') + "~";
    // é is two bytes: the cut falls between characters.
    QTest::newRow("long accents") << QByteArray(60, '\xe9') << QString(45, QChar(0xE9)) + "~";
}

void TestChatLog::safeNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);
    // toStdString keeps the embedded NUL, because the QByteArray carries its length.
    const std::string raw = name.toStdString();
    const QString safe = CChatLog::SafeName(raw);
    // A trailing "~" in expected means only the prefix must match exactly, and the rest must be
    // "~" plus eight lowercase hex digits.
    if (expected.endsWith(u'~')) {
        QCOMPARE(safe.left(expected.size()), expected);
        QVERIFY2(QRegularExpression("^~[0-9a-f]{8}$").match(safe.mid(expected.size() - 1)).hasMatch(),
                 qPrintable(safe));
    } else {
        QCOMPARE(safe, expected);
    }
    // The limit counts UTF-8 bytes, not characters.
    QVERIFY(safe.toUtf8().size() <= CChatLog::kMaxNameBytes);
    QCOMPARE(CChatLog::SafeName(raw), safe);  // the same file every day and session
}

void TestChatLog::hostileNamesStayInside_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("climb") << QByteArray("../../etc/passwd");
    QTest::newRow("separator") << QByteArray("a/b");
    QTest::newRow("dot dot") << QByteArray("..");
    QTest::newRow("dot") << QByteArray(".");
    QTest::newRow("hidden") << QByteArray(".hidden");
    // The explicit length keeps the bytes after the NUL, so the separator that follows it reaches
    // SafeName.
    QTest::newRow("nul") << QByteArray("..\0/x", 5);
    QTest::newRow("line break") << QByteArray("a\n/../b");
    QTest::newRow("long") << QByteArray(5000, 'x');
    // 300 repetitions give 900 bytes of climbing, far past the name limit, so cutting and escaping
    // must work together.
    QTest::newRow("long climb") << QByteArray("../").repeated(300);
    QTest::newRow("only dots") << QByteArray(255, '.');
    QTest::newRow("backslashes") << QByteArray("..\\..\\x");
}

void TestChatLog::hostileNamesStayInside()
{
    QFETCH(QByteArray, name);
    const std::string hostile = name.toStdString();
    {
        CChatLog log(folder_);
        // The same string is used as both the name and the sender, so it also goes through the
        // sender formatting.
        log.Add(Kind::Room, hostile, At("2026-12-13 10:00:00"), hostile, "salon");
        log.Add(Kind::Private, hostile, At("2026-12-13 10:00:01"), hostile, "pv");
        QVERIFY(log.Flush());
    }
    // canonicalFilePath resolves links and "..", so the prefix test compares real locations. The
    // trailing slash stops a sibling folder whose name merely starts the same way from matching.
    const QString inside = QFileInfo(folder_).canonicalFilePath() + u'/';
    const QStringList files = AllUnder(dir_->path());
    // Exactly four entries: any extra file or folder made by a bad name fails here.
    QCOMPARE(files.size(), 4);  // logs, the identity's folder, two files
    int logs = 0;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (info.isDir())
            continue;
        QVERIFY2(info.canonicalFilePath().startsWith(inside), qPrintable(file));
        // The parent must be the identity folder itself, not a folder inside it.
        QCOMPARE(info.canonicalPath() + u'/', inside);
        QVERIFY(!info.fileName().startsWith(u'.'));
        QVERIFY(info.fileName().toUtf8().size() <= CChatLog::kMaxNameBytes + 21);  // "Salon " and " 2026-12-13.txt"
        QVERIFY(ReadText(file).endsWith(info.fileName().startsWith("PV") ? "pv\n" : "salon\n"));
        ++logs;
    }
    QCOMPARE(logs, 2);
}

void TestChatLog::namesDoNotMeet()
{
    // Pairs that a plain character swap would merge: separators against "_", dot-only and blank
    // names against "_", and 300 "x" with or without "y", which differ only past the cut.
    const std::vector<std::string> names{"a/b",      "a\\b",     "a:b",       "a_b",   "a\nb", "..",
                                         "...",      ".",        "",          " ",     "_",    ".a",
                                         "a",        "a.",       std::string("a\0", 2),
                                         std::string(300, 'x'),  std::string(300, 'x') + "y",
                                         std::string(150, 'x') + "/" + std::string(150, 'y'),
                                         std::string(150, 'x') + "\\" + std::string(150, 'y')};
    QSet<QString> seen;
    for (const std::string& name : names)
        seen.insert(CChatLog::SafeName(name));
    // Every name must give a distinct safe name, so the set is as large as the list.
    QCOMPARE(seen.size(), qsizetype(names.size()));
}

void TestChatLog::writtenByTimer()
{
    CChatLog log(folder_);
    // A 20 ms interval. QTRY_COMPARE keeps running the event loop and reading the file again until
    // it matches or its default wait runs out.
    log.SetFlushInterval(20);
    log.Add(Kind::Room, "France", At("2026-12-13 14:05:09"), "Toto", "bonjour");
    const QString file = folder_ + "/Salon France 2026-12-13.txt";
    QTRY_COMPARE(ReadText(file), QString("[2026-12-13 14:05:09] <Toto> bonjour\n"));
    log.Add(Kind::Room, "France", At("2026-12-13 14:05:10"), "Toto", "encore");
    // The second line also arrives without a Flush call, so the timer writes again after its first
    // write.
    QTRY_COMPARE(ReadText(file),
                 QString("[2026-12-13 14:05:09] <Toto> bonjour\n[2026-12-13 14:05:10] <Toto> encore\n"));
}

void TestChatLog::writtenOnDestruction()
{
    const QString file = folder_ + "/PV Titi 2026-12-13.txt";
    {
        CChatLog log(folder_);
        // An hour-long interval, so any write in this test cannot come from the timer.
        log.SetFlushInterval(3600 * 1000);
        log.Add(Kind::Private, "Titi", At("2026-12-13 14:05:09"), "Titi", "au revoir");
        QVERIFY(!QFile::exists(file));  // nothing waits on the disk for a line
    }
    // The destructor wrote the pending line.
    QCOMPARE(ReadText(file), QString("[2026-12-13 14:05:09] <Titi> au revoir\n"));
}

void TestChatLog::floodWrittenAtOnce()
{
    // Memory does not grow with a flood between two flushes.
    CChatLog log(folder_);
    // With the timer out of play, only the limit on pending bytes can write the file.
    log.SetFlushInterval(3600 * 1000);
    const std::string text(1000, 'x');
    const QString file = folder_ + "/Salon France 2026-12-13.txt";
    int lines = 0;
    while (!QFile::exists(file)) {
        log.Add(Kind::Room, "France", At("2026-12-13 14:05:09"), "Toto", text);
        // Each line adds 1000 text bytes. If the file has not appeared by twice kMaxPendingBytes
        // of text, the test fails.
        QVERIFY(++lines * 1000 <= 2 * CChatLog::kMaxPendingBytes);
    }
    // When the file appears, it holds every line added so far; none is left waiting.
    QCOMPARE(ReadBytes(file).count('\n'), lines);
}

void TestChatLog::failureToldOnce_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("folder cannot be made") << "read-only parent";
    QTest::newRow("file cannot be written") << "read-only folder";
    QTest::newRow("a folder where the file goes") << "folder in the way";
    QTest::newRow("full disk") << "full disk";
}

void TestChatLog::failureToldOnce()
{
    QFETCH(QString, setup);
    // Root ignores permission bits, so those setups chown to kUnprivileged and run the attempt as
    // that user.
    const bool root = ::geteuid() == 0;
    const std::string top = Path(dir_->path());
    const std::string logs = top + "/logs";
    const std::string folder = Path(folder_);
    QCOMPARE(::chmod(top.c_str(), 0755), 0);  // the unprivileged user may enter
    QCOMPARE(::mkdir(logs.c_str(), 0755), 0);
    // Gives back write access to logs and the folder on every exit, so cleanup can delete them.
    auto restore = qScopeGuard([&] {
        ::chmod(logs.c_str(), 0755);
        ::chmod(folder.c_str(), 0755);
    });
    bool unprivileged = true;
    if (setup == "read-only parent") {
        // Chown happens only as root; otherwise 0 keeps the check passing. Mode 0500 allows
        // reading and entering but not creating the identity folder.
        QCOMPARE(root ? ::chown(logs.c_str(), kUnprivileged, kUnprivileged) : 0, 0);
        QCOMPARE(::chmod(logs.c_str(), 0500), 0);
    } else if (setup == "read-only folder") {
        QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
        QCOMPARE(root ? ::chown(folder.c_str(), kUnprivileged, kUnprivileged) : 0, 0);
        QCOMPARE(::chmod(folder.c_str(), 0500), 0);
    } else {
        // These two setups need no permission tricks, so the attempt runs in this process.
        unprivileged = false;
        QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
        if (setup == "folder in the way")
            QCOMPARE(::mkdir((folder + "/Salon France 2026-12-13.txt").c_str(), 0755), 0);
    }

    // The child's result: 0 when the failure was told once, else what went wrong.
    auto attempt = [&] {
        // The limit is made only for the full-disk case and lasts for the whole lambda, so the
        // log's writes happen while it holds.
        std::unique_ptr<FileSizeLimit> limit;
        if (setup == "full disk")
            limit = std::make_unique<FileSizeLimit>(10);
        int told = 0;
        QString where;
        {
            CChatLog log(folder_);
            // told counts the signals. An empty reason adds 100, so a signal without a reason can
            // never pass as exactly one.
            QObject::connect(&log, &CChatLog::writeFailed, [&](const QString& path, const QString& reason) {
                ++told;
                where = path;
                if (reason.isEmpty())
                    told += 100;
            });
            log.Add(Kind::Room, "France", At("2026-12-13 14:05:09"), "Toto", "bonjour tout le monde");
            // Each failed step returns its own code, from 10 to 13, so the final compare shows
            // where it went wrong.
            if (log.Flush())
                return 10;
            if (!log.HasFailed())
                return 11;
            log.Add(Kind::Room, "France", At("2026-12-13 14:05:10"), "Toto", "encore");
            if (log.Flush())
                return 12;
            log.Add(Kind::Room, "France", At("2026-12-13 14:05:11"), "Toto", "au revoir");
        }  // and a third time on destruction
        // Three failed writes, one of them in the destructor, must give exactly one signal. Two
        // signals return 22; one signal with an empty reason gives told 101, capped to 70.
        if (told != 1)
            return 20 + std::min(told, 50);
        return where.startsWith(folder_) ? 0 : 13;
    };
    // A negative result means the switch to the other user failed, as the message below says.
    const int result = unprivileged ? AsUnprivilegedUser(attempt) : attempt();
    QVERIFY2(result >= 0, "could not switch to an unprivileged user");
    QCOMPARE(result, 0);
    // Nothing was written anywhere else.
    for (const QString& file : AllUnder(dir_->path()))
        QVERIFY2(file.startsWith(folder_) || file == QString::fromStdString(logs), qPrintable(file));
}

// Uses QCoreApplication, which gives the event loop that the flush timer needs.
QTEST_GUILESS_MAIN(TestChatLog)
#include "tst_chatlog.moc"
