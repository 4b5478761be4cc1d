/*
 * Finds a French Hunspell dictionary on disk, loads it on a worker thread, and answers which words
 * of a line are misspelled and what could replace them. Words splits a line into ranges worth
 * checking, and Misspelled calls Load, runs IsCorrect on each range, then drops ranges that match
 * a supplied name. IsCorrect and Suggestions encode each word into the dictionary's own encoding,
 * which Adopt learns once loading ends, and keep their answers in capped caches. Personal words
 * are read from their file at construction, added to the dictionary when it is adopted, and
 * appended to the file by AddWord.
 */
#include "spell/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringEncoder>

#include <hunspell.hxx>

namespace {

// Longer "words" are pasted data, not typing; Hunspell itself stops at 100 bytes.
constexpr int kMaxWordLength = 60;
// Capitals up to this length are acronyms or shorthand ("MDR", "PTDR").
constexpr int kAcronymLength = 5;
// Checked words remembered; past it the memory starts again.
constexpr int kMaxKnown = 20000;

// Marks count as letters, so a word written with combining accents (e followed by U+0301) stays
// one word.
bool Letter(QChar c)
{
    return c.isLetter() || c.isMark();
}

bool Joiner(QChar c)
{
    // The apostrophe, the typographic apostrophe and the hyphen can join two parts into one word.
    // Words lets them through only when a letter or digit follows.
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-');
}

// Chunks of text that are not prose: addresses, mail, commands.
bool NotProse(QStringView chunk, bool first)
{
    // first is true only for the chunk that opens the text, so a command such as "/me" is skipped
    // there, while a later chunk such as "/etc" is still checked.
    return chunk.contains(QLatin1String("://")) || chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
           chunk.contains(QLatin1Char('@')) || (first && chunk.startsWith(QLatin1Char('/')));
}

bool Worth(QStringView word)
{
    if (word.size() > kMaxWordLength)
        return false;
    // "abc1" fails on its digit. "MDR" (three capitals, no lower case) fails as an acronym.
    // "BONJOUR" passes because its seven letters exceed kAcronymLength.
    bool lower = false;
    for (QChar c : word) {
        if (c.isDigit())
            return false;
        lower = lower || c.isLower();
    }
    return lower || word.size() > kAcronymLength;
}

// A word that is a whole chunk, give or take the punctuation around it
// ("Marie," "Marie>"): how a name is written in a line.
QStringView Trimmed(QStringView chunk)
{
    // Strips anything that is not a letter or digit from both ends: "<Marie>," gives "Marie", and
    // a chunk made only of punctuation gives an empty view.
    while (!chunk.isEmpty() && !chunk.front().isLetterOrNumber())
        chunk = chunk.mid(1);
    while (!chunk.isEmpty() && !chunk.back().isLetterOrNumber())
        chunk.chop(1);
    return chunk;
}

bool Readable(const QString& word)
{
    // Screens words from the user, the personal file or Hunspell. Empty or overlong words are
    // refused, as are words holding whitespace, control characters or U+FFFD (what invalid UTF-8
    // becomes); whitespace would break the one-word-per-line file.
    if (word.isEmpty() || word.size() > kMaxWordLength)
        return false;
    for (QChar c : word)
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

std::unique_ptr<Hunspell> LoadDictionary(const QString& aff, const QString& dic)
{
    // Hunspell takes 8-bit file names, so both paths go through the local file-name encoding.
    return std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
}

} // namespace

QStringList CSpellChecker::DefaultFolders()
{
    QStringList folders;
    // A non-empty variable replaces the system folders entirely. "a::b" gives the two folders a
    // and b, because empty parts are skipped.
    const QString own = qEnvironmentVariable("VURO_DICTIONARY_PATH");
    if (!own.isEmpty())
        return own.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell")
            << QStringLiteral("/usr/share/myspell/dicts") << QStringLiteral("/usr/local/share/hunspell");
    return folders;
}

QString CSpellChecker::FindDictionary(const QStringList& folders)
{
    // Every name is tried in one folder before moving to the next, so fr_CA in the first folder
    // wins over fr_FR in the second.
    static const char* const names[] = {"fr_FR", "fr", "fr_BE", "fr_CH", "fr_CA"};
    for (const QString& folder : folders) {
        for (const char* name : names) {
            const QString base = QDir(folder).filePath(QString::fromLatin1(name));
            const QFileInfo aff(base + QStringLiteral(".aff"));
            const QFileInfo dic(base + QStringLiteral(".dic"));
            // Both halves must be readable files; an .aff without its .dic is passed over.
            if (aff.isFile() && aff.isReadable() && dic.isFile() && dic.isReadable())
                return aff.filePath();
        }
    }
    return {};
}

QString CSpellChecker::DefaultPersonalFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("dictionnaire-personnel.txt"));
}

CSpellChecker& CSpellChecker::Shared()
{
    // Built on the first call and kept until the program ends; the folders and personal file are
    // fixed at that moment.
    static CSpellChecker shared(DefaultFolders(), DefaultPersonalFile());
    return shared;
}

CSpellChecker::CSpellChecker(const QStringList& folders, QString personalFile, QObject* parent)
    : QObject(parent)
    , m_affFile(FindDictionary(folders))
    , m_personalFile(std::move(personalFile))
{
    if (!m_affFile.isEmpty()) {
        m_dicFile = m_affFile;
        // FindDictionary returns a path ending in ".aff", so replacing the last three characters
        // turns ".../fr_FR.aff" into ".../fr_FR.dic".
        m_dicFile.replace(m_dicFile.size() - 3, 3, QStringLiteral("dic"));
    }
    // Personal words are in m_accepted from the start, before any dictionary is loaded.
    ReadPersonalWords();
}

// The loading thread is waited for by the future's destructor; what it
// posted to this object goes with the object.
CSpellChecker::~CSpellChecker() = default;

void CSpellChecker::Load()
{
    // Returns at once when there is no dictionary, while a load is running, or after it is
    // adopted, so Misspelled can call this on every check.
    if (m_affFile.isEmpty() || m_loading.valid() || m_hunspell)
        return;
    // The lambda takes copies of the paths, so the worker reads no member while the GUI thread
    // goes on.
    m_loading = std::async(std::launch::async, [this, aff = m_affFile, dic = m_dicFile] {
        auto hunspell = LoadDictionary(aff, dic);
        // Queued to this object's thread, so Adopt runs there after the worker has built the
        // dictionary; the future is read only then.
        QMetaObject::invokeMethod(this, [this] { Adopt(); }, Qt::QueuedConnection);
        return hunspell;
    });
}

void CSpellChecker::Adopt()
{
    // get() leaves the future invalid, so this returns when there is no result waiting.
    if (!m_loading.valid())
        return;
    m_hunspell = m_loading.get();
    const QString encoding = QString::fromStdString(m_hunspell->get_dict_encoding()).toUpper();
    // The dictionary's encoding is compared upper-cased. Any encoding other than UTF-8 or ISO
    // 8859-1 leaves m_encoding empty, and then every word passes and no suggestion is made.
    if (encoding == QLatin1String("UTF-8"))
        m_encoding = QStringConverter::Utf8;
    else if (encoding == QLatin1String("ISO8859-1") || encoding == QLatin1String("ISO-8859-1"))
        m_encoding = QStringConverter::Latin1;
    std::string encoded;
    // Personal words read before the load go into the dictionary now. A word its encoding cannot
    // hold stays accepted through m_accepted.
    for (const QString& word : std::as_const(m_personalOrder))
        if (Encode(word, encoded))
            m_hunspell->add(encoded);
    m_known.clear();
    emit loaded();
}

bool CSpellChecker::Encode(const QString& word, std::string& out) const
{
    if (!m_encoding)
        return false;
    QStringEncoder encoder(*m_encoding);
    // Composing to NFC makes "é" written as e plus an accent a single character before encoding.
    const QByteArray bytes = encoder.encode(word.normalized(QString::NormalizationForm_C));
    if (encoder.hasError() || bytes.isEmpty())
        return false;
    // Latin-1 has no error of its own: a character it cannot hold becomes '?'.
    if (*m_encoding == QStringConverter::Latin1 && bytes.contains('?'))
        return false;
    out.assign(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

std::vector<CSpellChecker::Range> CSpellChecker::Words(const QString& text)
{
    std::vector<Range> words;
    const int size = int(text.size());
    bool first = true;
    int at = 0;
    // Each pass takes one chunk between spaces. "Salut, l'été !" gives the chunk "Salut," with
    // word {0,5} and the chunk "l'été" with word {7,5}; "!" yields none.
    while (at < size) {
        while (at < size && text[at].isSpace())
            ++at;
        int chunkEnd = at;
        while (chunkEnd < size && !text[chunkEnd].isSpace())
            ++chunkEnd;
        // Only trailing spaces were left, so the text is done.
        if (at == chunkEnd)
            break;
        if (!NotProse(QStringView(text).mid(at, chunkEnd - at), first)) {
            int i = at;
            while (i < chunkEnd) {
                if (!Letter(text[i]) && !text[i].isDigit()) {
                    ++i;
                    continue;
                }
                const int start = i;
                // Elisions and compounds ("l'été", "peut-être") are one word
                // for the dictionary: a joiner counts between two letters.
                while (i < chunkEnd && (Letter(text[i]) || text[i].isDigit() ||
                                        (Joiner(text[i]) && i + 1 < chunkEnd &&
                                         (Letter(text[i + 1]) || text[i + 1].isDigit()))))
                    ++i;
                if (Worth(QStringView(text).mid(start, i - start)))
                    words.push_back({start, i - start});
            }
        }
        // Only the first chunk can be a command, whether or not it was skipped.
        first = false;
        at = chunkEnd;
    }
    return words;
}

bool CSpellChecker::IsCorrect(const QString& word)
{
    // Words the user accepted win even over the cache. Without a dictionary or a known encoding
    // every word is correct, and nothing is cached.
    if (!m_hunspell || !m_encoding || m_accepted.contains(word))
        return true;
    const auto known = m_known.constFind(word);
    if (known != m_known.cend())
        return *known;
    std::string encoded;
    // A character the dictionary cannot even write is not the user's fault.
    const bool correct = !Encode(word, encoded) || m_hunspell->spell(encoded);
    // At kMaxKnown entries the whole cache is dropped rather than trimmed, which bounds memory at
    // the cost of checking words again.
    if (m_known.size() >= kMaxKnown)
        m_known.clear();
    m_known.insert(word, correct);
    return correct;
}

std::vector<CSpellChecker::Range> CSpellChecker::Misspelled(const QString& text, const NameProvider& names)
{
    // Starts the background load on the first check; until Adopt has run, this returns no marks.
    Load();
    std::vector<Range> wrong;
    if (!m_hunspell)
        return wrong;
    for (const Range& word : Words(text))
        if (!IsCorrect(text.mid(word.start, word.length)))
            wrong.push_back(word);
    // The name list is asked for only when there is something to excuse.
    if (wrong.empty() || !names)
        return wrong;

    QSet<QString> members;
    // Names and words are compared case-folded, so "marie" is excused by a member called "Marie".
    for (const QString& name : names())
        members.insert(name.toCaseFolded());
    if (members.isEmpty())
        return wrong;
    std::erase_if(wrong, [&](const Range& word) {
        if (members.contains(text.mid(word.start, word.length).toCaseFolded()))
            return true;
        // The whole chunk around the word: "bob_92," is one name.
        int start = word.start;
        int end = word.end();
        // In "salut bob_92, ça va", the mark "bob" widens to "bob_92,", which Trimmed turns into
        // "bob_92".
        while (start > 0 && !text[start - 1].isSpace())
            --start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        return members.contains(Trimmed(QStringView(text).mid(start, end - start)).toString().toCaseFolded());
    });
    return wrong;
}

QStringList CSpellChecker::Suggestions(const QString& word)
{
    std::string encoded;
    // Encode succeeds only when m_encoding is set, so the dereference below has a value.
    if (!m_hunspell || !Encode(word, encoded))
        return {};
    const auto cached = m_suggested.constFind(word);
    if (cached != m_suggested.cend())
        return *cached;
    QStringList suggestions;
    // Each suggestion is decoded from the dictionary's encoding, filtered by Readable and
    // deduplicated. The list is cut at kMaxSuggestions (6).
    for (const std::string& suggestion : m_hunspell->suggest(encoded)) {
        const QString decoded = *m_encoding == QStringConverter::Utf8 ? QString::fromStdString(suggestion)
                                                                      : QString::fromLatin1(suggestion);
        if (Readable(decoded) && !suggestions.contains(decoded))
            suggestions << decoded;
        if (suggestions.size() == kMaxSuggestions)
            break;
    }
    if (m_suggested.size() >= kMaxKnown)
        m_suggested.clear();
    // Empty lists are cached too, so a word with no suggestions is not looked up again.
    m_suggested.insert(word, suggestions);
    return suggestions;
}

void CSpellChecker::IgnoreWord(const QString& word)
{
    // An ignored word lives only in m_accepted, so it is gone at the next start. Unreadable or
    // repeated words change nothing and emit nothing.
    if (!Readable(word) || m_accepted.contains(word))
        return;
    m_accepted.insert(word);
    emit wordsChanged();
}

void CSpellChecker::AddWord(const QString& word)
{
    // Duplicates are judged against the personal list, so a word that was first ignored can still
    // be added and written.
    if (!Readable(word) || m_personalOrder.contains(word))
        return;
    m_personalOrder << word;
    m_accepted.insert(word);
    std::string encoded;
    if (m_hunspell && Encode(word, encoded))
        m_hunspell->add(encoded);

    // Appended rather than rewritten: a list that could not be read is kept.
    if (!m_personalFile.isEmpty()) {
        QDir().mkpath(QFileInfo(m_personalFile).absolutePath());
        QFile file(m_personalFile);
        QByteArray line = word.toUtf8() + '\n';
        if (file.open(QIODevice::ReadOnly)) {
            // If the file does not end in a newline, one goes before the word: a file holding
            // "salut" becomes "salut\nmot\n".
            if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
                line.prepend('\n');
            file.close();
        }
        // If this open fails, the word stays accepted for this run only.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line);
    }
    emit wordsChanged();
}

void CSpellChecker::ReadPersonalWords()
{
    QFile file(m_personalFile);
    if (m_personalFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // A list of words is small; anything much bigger is not one.
    constexpr qint64 kMaxFile = 1 << 20;
    // Each line is trimmed and taken once, in file order, which is the order PersonalWords
    // returns.
    for (const QByteArray& raw : file.read(kMaxFile).split('\n')) {
        const QString word = QString::fromUtf8(raw.trimmed());
        if (Readable(word) && !m_accepted.contains(word)) {
            m_personalOrder << word;
            m_accepted.insert(word);
        }
    }
}
