#include "chat/ChatInputLine.h"

#include "spell/SpellHighlighter.h"

#include <QKeyEvent>

namespace {

// Keys typed on the keypad count as the plain ones.
bool Plain(const QKeyEvent& key)
{
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

CChatInputLine::CChatInputLine(QWidget* parent)
    : QLineEdit(parent)
    , m_spelling(new CSpellHighlighter(this))
{
}

void CChatInputLine::SetNameProvider(NameProvider provider)
{
    m_names = std::move(provider);
    m_spelling->SetNameProvider(m_names);
}

void CChatInputLine::MarkSent()
{
    const QString line = text();
    // Blank lines are not worth recalling; a line sent twice in a row is kept once.
    if (!line.trimmed().isEmpty() && (m_history.empty() || m_history.front() != line)) {
        m_history.push_front(line);
        if (int(m_history.size()) > kHistorySize)
            m_history.pop_back();
    }
    m_walk = -1;
    m_draft.clear();
    m_cycle.index = -1;
    clear();
}

bool CChatInputLine::Walk(int step)
{
    const int next = m_walk + step;
    if (next < -1 || next >= int(m_history.size()))
        return false;
    if (m_walk == -1)
        m_draft = text();
    m_walk = next;
    setText(next == -1 ? m_draft : m_history[std::size_t(next)]);
    end(false);
    return true;
}

bool CChatInputLine::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && Plain(*key)) {
            if (m_names && Complete())
                return true;
        }
        else
            m_cycle.index = -1;
    }
    // Tab with nothing to complete moves the focus, as in any field.
    return QLineEdit::event(event);
}

void CChatInputLine::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && Plain(*event)) {
        Walk(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CChatInputLine::focusOutEvent(QFocusEvent* event)
{
    m_cycle.index = -1;
    QLineEdit::focusOutEvent(event);
}

bool CChatInputLine::InCycle() const
{
    return m_cycle.index >= 0 && text() == m_cycle.shown && cursorPosition() == m_cycle.cursor;
}

bool CChatInputLine::Complete()
{
    if (InCycle()) {
        m_cycle.index = (m_cycle.index + 1) % int(m_cycle.candidates.size());
        WriteCandidate();
        return true;
    }
    m_cycle.index = -1;
    const QString line = text();
    const int cursor = cursorPosition();
    int start = cursor;
    while (start > 0 && !line[start - 1].isSpace())
        --start;
    const QString word = line.mid(start, cursor - start);
    if (word.isEmpty())
        return false;
    // Letter case aside, the word is matched as typed: an accent is a
    // different letter.
    QStringList candidates;
    for (const QString& name : m_names())
        if (name.startsWith(word, Qt::CaseInsensitive))
            candidates << name;
    if (candidates.isEmpty())
        return false;
    m_cycle.before = line.left(start);
    m_cycle.after = line.mid(cursor);
    m_cycle.candidates = std::move(candidates);
    m_cycle.index = 0;
    WriteCandidate();
    return true;
}

void CChatInputLine::WriteCandidate()
{
    // At the start of the line the name addresses its owner, as a click on
    // a member does; elsewhere it is a word of the sentence.
    QString written = m_cycle.candidates[m_cycle.index] +
                      (m_cycle.before.isEmpty() ? QStringLiteral("> ") : QStringLiteral(" "));
    int cursor = int(m_cycle.before.size() + written.size());
    // A blank already after the cursor serves as the name's own.
    if (m_cycle.after.startsWith(QLatin1Char(' ')))
        written.chop(1);
    m_cycle.shown = m_cycle.before + written + m_cycle.after;
    m_cycle.cursor = cursor;
    setText(m_cycle.shown);
    setCursorPosition(cursor);
}
