#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QStringConverter>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class Hunspell;

// French spell checking of typed text, over Hunspell. The dictionary is
// loaded on a worker thread the first time it is needed (it takes a good
// part of a second), and until then nothing counts as misspelled. Words the
// user adds are kept, one per line in UTF-8, in a file of their own that is
// read back at the next start. Without a dictionary every word is correct.
class CSpellChecker : public QObject {
    Q_OBJECT
public:
    // A word of a text, in QString positions.
    struct Range {
        int start = 0;
        int length = 0;
        int end() const { return start + length; }
        bool operator==(const Range&) const = default;
    };
    // The names not to mark (the members of a room), asked for only when
    // a text has unknown words.
    using NameProvider = std::function<QStringList()>;

    static constexpr int kMaxSuggestions = 6;

    // Where dictionaries are looked for: the folders of VURO_DICTIONARY_PATH
    // (separated by ':'), then the system's.
    static QStringList DefaultFolders();
    // The French dictionary's .aff file in the first folder that has one, or "".
    static QString FindDictionary(const QStringList& folders);
    static QString DefaultPersonalFile();
    // The checker every input line shares.
    static CSpellChecker& Shared();

    CSpellChecker(const QStringList& folders, QString personalFile, QObject* parent = nullptr);
    ~CSpellChecker() override;

    // A dictionary was found (nothing has to be loaded to know it).
    bool HasDictionary() const { return !m_affFile.isEmpty(); }
    // Starts loading the dictionary, once; loaded() tells when it is ready.
    void Load();
    bool IsLoaded() const { return m_hunspell != nullptr; }
    bool LoadStarted() const { return m_loading.valid() || m_hunspell; }

    // The words of a text worth checking: no numbers, addresses, commands
    // or short words in capitals (acronyms, chat shorthand).
    static std::vector<Range> Words(const QString& text);
    // The misspelled words of a text (none until the dictionary is loaded).
    std::vector<Range> Misspelled(const QString& text, const NameProvider& names = {});
    bool IsCorrect(const QString& word);
    QStringList Suggestions(const QString& word);

    // Adds the word to the personal list, written to its file at once.
    void AddWord(const QString& word);
    // Accepts the word until the program ends.
    void IgnoreWord(const QString& word);
    QStringList PersonalWords() const { return m_personalOrder; }

signals:
    void loaded();
    // A word was added or ignored: the marks may have to go.
    void wordsChanged();

private:
    void Adopt();
    bool Encode(const QString& word, std::string& out) const;
    void ReadPersonalWords();

    QString m_affFile;
    QString m_dicFile;
    QString m_personalFile;
    std::future<std::unique_ptr<Hunspell>> m_loading;
    std::unique_ptr<Hunspell> m_hunspell;
    std::optional<QStringConverter::Encoding> m_encoding; // set once loaded; none: not one Qt converts
    QStringList m_personalOrder;
    QSet<QString> m_accepted; // personal and ignored words
    QHash<QString, bool> m_known; // words already checked
    QHash<QString, QStringList> m_suggested;
};
