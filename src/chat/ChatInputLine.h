#pragma once

#include <QLineEdit>
#include <QStringList>

#include <deque>
#include <functional>

class CSpellHighlighter;

// The input line of a chat window. Up and Down walk through the lines sent
// from it (newest first) and bring back the line being typed after the
// newest; Tab completes the word before the cursor from the names a provider
// gives, repeated Tab cycling through them. Without a provider, or with
// nothing to complete, Tab moves the focus as in any other field. Words are
// spell checked as they are typed, the provider's names counting as words.
class CChatInputLine : public QLineEdit {
    Q_OBJECT
public:
    // The names that may be completed, in the order they are offered.
    using NameProvider = std::function<QStringList()>;

    static constexpr int kHistorySize = 100;

    explicit CChatInputLine(QWidget* parent = nullptr);

    // Records the line as sent (its history keeps it) and empties it.
    void MarkSent();
    // The remembered lines, newest first.
    QStringList History() const { return {m_history.begin(), m_history.end()}; }

    void SetNameProvider(NameProvider provider);

    CSpellHighlighter& Spelling() const { return *m_spelling; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Steps by one line: +1 to older lines, -1 to newer ones. False when
    // there is nowhere to go.
    bool Walk(int step);
    // Completes the word before the cursor, or the next candidate of the
    // cycle under way. False when there is nothing to complete.
    bool Complete();
    // Writes the cycle's current candidate into the line.
    void WriteCandidate();
    bool InCycle() const;

    std::deque<QString> m_history; // newest first
    int m_walk = -1;               // index in m_history; -1: the draft
    QString m_draft;

    NameProvider m_names;
    CSpellHighlighter* m_spelling; // child
    // A completion under way: the line around the word, the names that
    // match it, and the line as the last Tab left it (any change ends it).
    struct Cycle {
        QString before;
        QString after;
        QStringList candidates;
        int index = -1;
        QString shown;
        int cursor = 0;
    } m_cycle;
};
