// The French spell checker: which words of a line are looked at, what the
// dictionary marks and suggests, the personal word list on disk, and a
// machine without a dictionary.
#include "spell/SpellChecker.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Maps each range (a start and a length into text) back to the word it covers, in range order, so
// tests can compare plain strings. For example, "salut tout" with ranges {0,5} and {6,4} gives
// "salut" and "tout", and no ranges give an empty list.
QStringList WordsOf(const QString& text, const std::vector<CSpellChecker::Range>& ranges)
{
    QStringList words;
    for (const CSpellChecker::Range& range : ranges)
        words << text.mid(range.start, range.length);
    return words;
}

// Reads the file's raw bytes so tests check the exact encoding and line ends on disk. A file that
// cannot be opened yields the bytes "<unreadable>" instead of nothing, so a missing file fails
// every comparison except one against that marker.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces the whole file. QVERIFY returns from this helper only, so a failed open is recorded but
// the calling test goes on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Runs checks on the spell checker's word splitting, its verdicts and suggestions, and its
// personal word list. All tests share one temporary folder. The personal file inside it is deleted
// before each test, so lists written by one test never reach the next.
class TestSpellChecker : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase. Tests that need real French verdicts skip when it is false.
    bool m_dictionary = false;

    // Same path for every test. init() removes the file, so each test starts with no personal
    // list.
    QString PersonalFile() const { return m_dir.filePath(QStringLiteral("dictionnaire-personnel.txt")); }

    // A checker over the system's dictionary, loaded.
    std::unique_ptr<CSpellChecker> Loaded(const QString& personal)
    {
        // Starts loading and then waits up to 60 s for IsLoaded.
        auto checker = std::make_unique<CSpellChecker>(CSpellChecker::DefaultFolders(), personal);
        checker->Load();
        // QTRY_VERIFY_WITH_TIMEOUT returns on failure, which cannot compile in a function
        // returning a pointer, so it runs inside a lambda that is called at once. On a timeout the
        // failure is recorded and the unloaded checker is still returned.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(checker->IsLoaded(), 60000); }();
        return checker;
    }

// A macro rather than a helper, because QSKIP has to return from the test function itself to end
// it.
#define NEEDS_DICTIONARY()                                                                                           \
    if (!m_dictionary)                                                                                                 \
    QSKIP("No French Hunspell dictionary installed (the hunspell-fr package, see scripts/setup.sh)")

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, so nothing the checker finds or writes there
        // touches the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // An empty path from FindDictionary means no dictionary was found in any default folder.
        m_dictionary = !CSpellChecker::FindDictionary(CSpellChecker::DefaultFolders()).isEmpty();
    }

    // Runs before every test.
    void init() { QFile::remove(PersonalFile()); }

    // The rows pin down what Words keeps. Apostrophes of either kind and hyphens inside a word
    // keep it whole, while quotes, dashes and guillemets around a word are dropped. Tokens holding
    // digits, web and mail addresses, a leading /command and short all-capital tokens are skipped,
    // but a long all-capital word is kept.
    void wordsLookedAt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << "salut tout le monde" << QStringList{"salut", "tout", "le", "monde"};
        QTest::newRow("elisions and compounds") << "l'été, qu'il vienne aujourd'hui peut-être !"
                                                << QStringList{"l'été", "qu'il", "vienne", "aujourd'hui", "peut-être"};
        QTest::newRow("typographic apostrophe") << "l’école" << QStringList{"l’école"};
        QTest::newRow("quotes and dashes around")
            << "'bonjour' -salut- «ça» a--b" << QStringList{"bonjour", "salut", "ça", "a", "b"};
        QTest::newRow("numbers and words with digits") << "j'ai 42 ans, 3e fois, mp3 h24"
                                                       << QStringList{"j'ai", "ans", "fois"};
        QTest::newRow("addresses") << "va sur http://exemple.fr/pagee ou www.sitte.fr ou toto@mael.fr voila"
                                   << QStringList{"va", "sur", "ou", "ou", "voila"};
        QTest::newRow("a command's name") << "/join salonn" << QStringList{"salonn"};
        QTest::newRow("short capitals") << "MDR PTDR OK mais ANTICONSTITUTIONNELLEMENT"
                                        << QStringList{"mais", "ANTICONSTITUTIONNELLEMENT"};
        QTest::newRow("nothing") << "  !!! ... 123 :) " << QStringList{};
    }

    void wordsLookedAt()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        // Words is static and needs no dictionary, so this test runs even where none is installed.
        QCOMPARE(WordsOf(text, CSpellChecker::Words(text)), words);
    }

    // "names" is what the name provider returns. The rows show that a listed name is accepted
    // whatever its case, and that a different name leaves the word marked.
    void misspelled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("a typo") << "bonjoure tout le monde" << QStringList{} << QStringList{"bonjoure"};
        QTest::newRow("accents") << "été déjà château où ça" << QStringList{} << QStringList{};
        QTest::newRow("a missing accent") << "un chateau" << QStringList{} << QStringList{"chateau"};
        QTest::newRow("elisions") << "aujourd'hui l'école qu'il jusqu'à" << QStringList{} << QStringList{};
        QTest::newRow("typographic elisions") << "aujourd’hui l’école" << QStringList{} << QStringList{};
        QTest::newRow("compounds") << "c'est-à-dire peut-être rendez-vous va-t-il" << QStringList{} << QStringList{};
        QTest::newRow("capitals") << "Bonjour BONJOUR Paris" << QStringList{} << QStringList{};
        QTest::newRow("two typos") << "qu'il fautte et chateau" << QStringList{} << QStringList{"fautte", "chateau"};
        QTest::newRow("a member's name") << "salut Zorglubette, ça va" << QStringList{"zorglubette"}
                                         << QStringList{};
        // A name joined by an underscore and followed by '>' is still matched as one name against
        // the lower-case entry.
        QTest::newRow("a name with a joiner") << "Bobette_Lafolle> coucou" << QStringList{"bobette_lafolle"}
                                              << QStringList{};
        QTest::newRow("another name") << "salut Zorglubette" << QStringList{"Marie"} << QStringList{"Zorglubette"};
    }

    void misspelled()
    {
        NEEDS_DICTIONARY();
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QStringList, marked);
        auto checker = Loaded(PersonalFile());
        // The lambda captures names by reference, which is fine because Misspelled uses it before
        // this function returns.
        const CSpellChecker::NameProvider provider = [&] { return names; };
        QCOMPARE(WordsOf(text, checker->Misspelled(text, provider)), marked);
    }

    // Load is never called here, yet the loaded signal is awaited. A Misspelled call on an
    // unloaded checker must return nothing rather than wait, and the same word is marked once
    // loading ends.
    void nothingMarkedBeforeLoading()
    {
        NEEDS_DICTIONARY();
        CSpellChecker checker(CSpellChecker::DefaultFolders(), PersonalFile());
        QSignalSpy loaded(&checker, &CSpellChecker::loaded);
        QVERIFY(checker.Misspelled(QStringLiteral("bonjoure")).empty());
        QVERIFY(loaded.wait(60000));
        QCOMPARE(WordsOf(QStringLiteral("bonjoure"), checker.Misspelled(QStringLiteral("bonjoure"))),
                 QStringList{"bonjoure"});
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an extra letter") << "bonjoure" << "bonjour";
        QTest::newRow("a missing accent") << "chateau" << "château";
        QTest::newRow("a doubled letter") << "fautte" << "faute";
    }

    void suggestions()
    {
        NEEDS_DICTIONARY();
        QFETCH(QString, word);
        QFETCH(QString, expected);
        auto checker = Loaded(PersonalFile());
        const QStringList suggestions = checker->Suggestions(word);
        // On failure the suggestions are printed, comma-joined, so the actual list shows in the
        // log.
        QVERIFY2(suggestions.contains(expected), qPrintable(suggestions.join(QLatin1Char(','))));
        QVERIFY(suggestions.size() <= CSpellChecker::kMaxSuggestions);
    }

    // AddWord emits wordsChanged once and clears that word's mark at once. It writes the file
    // right away as UTF-8 with one word per line. A new checker reads the list before loading, and
    // a loaded one honours it.
    void personalWords()
    {
        NEEDS_DICTIONARY();
        const QString text = QStringLiteral("Zébulonnette et Vurotte");
        {
            auto checker = Loaded(PersonalFile());
            QCOMPARE(WordsOf(text, checker->Misspelled(text)), (QStringList{"Zébulonnette", "Vurotte"}));
            QSignalSpy changed(checker.get(), &CSpellChecker::wordsChanged);
            checker->AddWord(QStringLiteral("Zébulonnette"));
            QCOMPARE(changed.size(), 1);
            QCOMPARE(WordsOf(text, checker->Misspelled(text)), QStringList{"Vurotte"});
            // Written at once, in UTF-8.
            QCOMPARE(Contents(PersonalFile()), QStringLiteral("Zébulonnette\n").toUtf8());
        }
        // Read back by the next checker, before and after it loads.
        CSpellChecker next(CSpellChecker::DefaultFolders(), PersonalFile());
        QCOMPARE(next.PersonalWords(), QStringList{"Zébulonnette"});
        auto loaded = Loaded(PersonalFile());
        QCOMPARE(WordsOf(text, loaded->Misspelled(text)), QStringList{"Vurotte"});
    }

    // IgnoreWord also emits wordsChanged and clears the mark, but it writes no file. A fresh
    // checker therefore marks the word again.
    void ignoredForTheSessionOnly()
    {
        NEEDS_DICTIONARY();
        const QString text = QStringLiteral("Vurotte");
        auto checker = Loaded(PersonalFile());
        QSignalSpy changed(checker.get(), &CSpellChecker::wordsChanged);
        checker->IgnoreWord(text);
        QCOMPARE(changed.size(), 1);
        QVERIFY(checker->Misspelled(text).empty());
        QVERIFY(!QFile::exists(PersonalFile()));
        auto next = Loaded(PersonalFile());
        QCOMPARE(WordsOf(text, next->Misspelled(text)), QStringList{"Vurotte"});
    }

    // The rows show the reading rules: a missing final newline is tolerated, CR LF ends are
    // stripped, and lines that are not single valid words, or are too long, are skipped. The
    // afterAdding column shows the file keeps its old bytes untouched. A newline is inserted only
    // when the last one is missing, e.g. "un\ndeux" becomes "un\ndeux\nVurotte\n".
    void damagedPersonalFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("words");     // read from it
        QTest::addColumn<QByteArray>("afterAdding"); // "Vurotte"
        QTest::newRow("no last newline") << QByteArray("un\ndeux") << QStringList{"un", "deux"}
                                         << QByteArray("un\ndeux\nVurotte\n");
        QTest::newRow("Windows line ends") << QByteArray("un\r\ndeux\r\n") << QStringList{"un", "deux"}
                                           << QByteArray("un\r\ndeux\r\nVurotte\n");
        const QByteArray damaged =
            QByteArray("\xff\xfe") + QByteArray(1, '\0') + QByteArray("z\n\n  \nmot perso\nbon\xe9\nmotperso\n");
        QTest::newRow("not UTF-8, blanks, two words on a line")
            << damaged << QStringList{"motperso"} << damaged + "Vurotte\n";
        QTest::newRow("a line too long") << QByteArray(5000, 'a') + "\nmotperso\n" << QStringList{"motperso"}
                                         << QByteArray(5000, 'a') + "\nmotperso\nVurotte\n";
    }

    // The checker is never loaded, so the personal list is read and written without any
    // dictionary.
    void damagedPersonalFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, words);
        QFETCH(QByteArray, afterAdding);
        Write(PersonalFile(), contents);
        CSpellChecker checker(CSpellChecker::DefaultFolders(), PersonalFile());
        QCOMPARE(checker.PersonalWords(), words);
        checker.AddWord(QStringLiteral("Vurotte"));
        // What was there is kept.
        QCOMPARE(Contents(PersonalFile()), afterAdding);
    }

    // When the personal path is a folder, nothing is read and the added word lives in memory only.
    // The folder itself is left in place.
    void personalFileNotAFile()
    {
        const QString folder = m_dir.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(folder));
        CSpellChecker checker(CSpellChecker::DefaultFolders(), folder);
        QVERIFY(checker.PersonalWords().isEmpty());
        checker.AddWord(QStringLiteral("Vurotte"));
        QCOMPARE(checker.PersonalWords(), QStringList{"Vurotte"});
        QVERIFY(QFileInfo(folder).isDir());
    }

    // Empty words, words containing a space or line break, and a 200-letter word are refused. Each
    // row checks that the list stays empty and no file is created.
    void wordsNotWorthKeeping_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("empty") << "";
        QTest::newRow("two words") << "deux mots";
        QTest::newRow("a line break") << "un\ndeux";
        QTest::newRow("too long") << QString(200, QLatin1Char('a'));
    }

    void wordsNotWorthKeeping()
    {
        QFETCH(QString, word);
        CSpellChecker checker(CSpellChecker::DefaultFolders(), PersonalFile());
        checker.AddWord(word);
        QVERIFY(checker.PersonalWords().isEmpty());
        QVERIFY(!QFile::exists(PersonalFile()));
    }

    // With no dictionary, Load leaves the checker unloaded and every word counts as correct with
    // no suggestions. The personal list is still written to disk.
    void noDictionary()
    {
        QTemporaryDir empty;
        CSpellChecker checker({empty.path()}, PersonalFile());
        QVERIFY(!checker.HasDictionary());
        QVERIFY(CSpellChecker::FindDictionary({empty.path()}).isEmpty());
        checker.Load();
        QVERIFY(!checker.IsLoaded());
        QVERIFY(checker.Misspelled(QStringLiteral("bonjoure fautte chateau")).empty());
        QVERIFY(checker.IsCorrect(QStringLiteral("bonjoure")));
        QVERIFY(checker.Suggestions(QStringLiteral("bonjoure")).isEmpty());
        // The list is still kept for when a dictionary comes.
        checker.AddWord(QStringLiteral("Vurotte"));
        QCOMPARE(Contents(PersonalFile()), QByteArray("Vurotte\n"));
    }

    // Files that are not a dictionary: loaded without harm, nothing accepted.
    void damagedDictionary()
    {
        QTemporaryDir folder;
        QByteArray noise;
        // Fills 4000 bytes by a fixed formula, so every run loads the same content.
        for (int i = 0; i < 4000; ++i)
            noise += char((i * 7919 + 13) % 256);
        Write(folder.filePath(QStringLiteral("fr.aff")), noise);
        // Named fr.aff and fr.dic so the search in HasDictionary finds them as a dictionary.
        Write(folder.filePath(QStringLiteral("fr.dic")), "3\nabc\n\xff\xfe/ZZ\n" + noise);
        CSpellChecker checker({folder.path()}, PersonalFile());
        QVERIFY(checker.HasDictionary());
        checker.Load();
        QTRY_VERIFY_WITH_TIMEOUT(checker.IsLoaded(), 60000);
        const QString text = QStringLiteral("bonjour l'été 🙂 abc");
        // Only bounds are checked: no more marks than words and no more suggestions than the cap.
        // The test mostly shows that loading and checking finish.
        QVERIFY(checker.Misspelled(text).size() <= CSpellChecker::Words(text).size());
        QVERIFY(checker.Suggestions(QStringLiteral("bonjoure")).size() <= CSpellChecker::kMaxSuggestions);
    }

    void dictionaryFromTheEnvironment()
    {
        QTemporaryDir empty;
        // DefaultFolders rereads the variable on each call. While it is set, it replaces the
        // system folders entirely; once unset, the list includes /usr/share/hunspell again.
        qputenv("VURO_DICTIONARY_PATH", empty.path().toUtf8());
        QCOMPARE(CSpellChecker::DefaultFolders(), QStringList{empty.path()});
        QVERIFY(CSpellChecker::FindDictionary(CSpellChecker::DefaultFolders()).isEmpty());
        qunsetenv("VURO_DICTIONARY_PATH");
        QVERIFY(CSpellChecker::DefaultFolders().contains(QStringLiteral("/usr/share/hunspell")));
    }
};

// Creates the application object and runs each private slot as a test, calling init() before each
// one.
QTEST_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
