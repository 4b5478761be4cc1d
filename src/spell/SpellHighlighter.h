#pragma once

#include "spell/SpellChecker.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QMenu;

// Spell checking of one line edit: the misspelled words are underlined as
// the user types (the word being typed waits until it is left), and the
// context menu on one of them offers the dictionary's suggestions, "Ajouter
// au dictionnaire" and "Ignorer" above the line's own entries. Follows the
// spell checking option at once; with it off, or without a dictionary, the
// line is left entirely to itself.
class CSpellHighlighter : public QObject {
    Q_OBJECT
public:
    // Child of the line; checks with the shared checker unless told otherwise.
    explicit CSpellHighlighter(QLineEdit* line);

    void SetChecker(CSpellChecker* checker);
    void SetNameProvider(CSpellChecker::NameProvider names);

    // The words underlined now.
    const std::vector<CSpellChecker::Range>& Marks() const { return m_marks; }
    QStringList MarkedWords() const;
    // Where each mark is drawn, in the line's coordinates (outside its
    // contents when the text is scrolled away), as of the line's last paint.
    std::vector<QRect> UnderlineRects() const;
    // The menu shown on a right click at the point: the line's standard one,
    // with the spelling entries first on a marked word.
    std::unique_ptr<QMenu> CreateContextMenu(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Enabled() const;
    void Recheck();
    std::optional<CSpellChecker::Range> MarkAt(const QPoint& pos) const;
    void Replace(const CSpellChecker::Range& range, const QString& word, const QString& by);
    void Paint();

    QLineEdit* m_line;
    QPointer<CSpellChecker> m_checker;
    std::vector<QMetaObject::Connection> m_checkerLinks;
    CSpellChecker::NameProvider m_names;
    std::vector<CSpellChecker::Range> m_marks;
    int m_typingAt = -1; // the end of the word being typed, not marked yet
    QString m_edited;    // the text as the user's last edit left it
};
