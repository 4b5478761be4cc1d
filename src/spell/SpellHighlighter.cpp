/*
 * Underlines the misspelled words of one QLineEdit and offers fixes from its context menu. It is a
 * child and an event filter of the line. Text, cursor, option and checker signals all lead to
 * Recheck, which asks the checker for ranges and repaints only when they change. On a paint event
 * the line draws first and the marks go over it; a right-click on a mark shows suggestions plus
 * add and ignore entries. A word whose end the cursor stands at while the user types stays
 * unmarked until the cursor moves or the focus goes.
 */
#include "spell/SpellHighlighter.h"

#include "framework/ChatOptions.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

namespace {

// The red of spelling marks in word processors.
const QColor kMarkColour(220, 30, 30);

} // namespace

CSpellHighlighter::CSpellHighlighter(QLineEdit* line)
    : QObject(line)
    , m_line(line)
{
    line->installEventFilter(this);
    // The user's own edits come with textEdited as well, before or after.
    connect(line, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A change that is not the text the user last edited, such as a setText from code, clears
        // the typing exemption, so every word is marked at once.
        if (text != m_edited)
            m_typingAt = -1;
        Recheck();
    });
    connect(line, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_edited = text;
        // Typing "bonjuor" leaves the cursor at 7, and the mark {0,7} ends there, so it stays
        // hidden. A space moves the cursor to 8, and the mark shows.
        m_typingAt = m_line->cursorPosition();
        Recheck();
    });
    connect(line, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
        // Moving the cursor elsewhere ends the exemption and shows the word just left.
        if (m_typingAt >= 0 && now != m_typingAt) {
            m_typingAt = -1;
            Recheck();
        }
    });
    connect(&framework::ChatOptions::Instance(), &framework::ChatOptions::changed, this,
            &CSpellHighlighter::Recheck);
    // SetChecker runs Recheck, so the line is checked as soon as the highlighter is built.
    SetChecker(&CSpellChecker::Shared());
}

void CSpellHighlighter::SetChecker(CSpellChecker* checker)
{
    // The old checker's connections are cut first, so its signals stop reaching this object.
    for (const QMetaObject::Connection& link : m_checkerLinks)
        disconnect(link);
    m_checkerLinks.clear();
    m_checker = checker;
    if (checker) {
        m_checkerLinks.push_back(connect(checker, &CSpellChecker::loaded, this, &CSpellHighlighter::Recheck));
        m_checkerLinks.push_back(connect(checker, &CSpellChecker::wordsChanged, this, &CSpellHighlighter::Recheck));
    }
    Recheck();
}

void CSpellHighlighter::SetNameProvider(CSpellChecker::NameProvider names)
{
    m_names = std::move(names);
    Recheck();
}

bool CSpellHighlighter::Enabled() const
{
    // Lines in password or no-echo mode are never checked. Nothing is checked while the option is
    // off or no dictionary exists.
    return m_checker && m_checker->HasDictionary() && m_line->echoMode() == QLineEdit::Normal &&
           framework::ChatOptions::Instance().Get(framework::ChatOptions::SpellCheckOption);
}

void CSpellHighlighter::Recheck()
{
    std::vector<CSpellChecker::Range> marks;
    if (Enabled() && !m_line->text().isEmpty()) {
        marks = m_checker->Misspelled(m_line->text(), m_names);
        std::erase_if(marks, [this](const CSpellChecker::Range& mark) { return mark.end() == m_typingAt; });
    }
    // Comparing the ranges avoids a repaint on each keystroke that leaves the marks as they were.
    if (marks != m_marks) {
        m_marks = std::move(marks);
        m_line->update();
    }
}

QStringList CSpellHighlighter::MarkedWords() const
{
    QStringList words;
    for (const CSpellChecker::Range& mark : m_marks)
        words << m_line->text().mid(mark.start, mark.length);
    return words;
}

std::vector<QRect> CSpellHighlighter::UnderlineRects() const
{
    std::vector<QRect> rects;
    if (m_marks.empty())
        return rects;
    // The line lays its text out the same way; its cursor tells where that
    // layout stands once scrolled.
    QTextLayout layout(m_line->text(), m_line->font());
    layout.beginLayout();
    const QTextLine text = layout.createLine();
    layout.endLayout();
    // The cursor's rectangle is wider than the cursor, which stands in its middle.
    const QRect cursor = m_line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorWidth = m_line->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, m_line);
    // A cursor rectangle at x 100 and 5 wide, with a 1-pixel cursor, gives 100 + (5 - 1 + 1) / 2 =
    // 102. If the layout puts the cursor at 80, origin is 22, and a mark spanning 10 to 40 in the
    // layout is drawn from 32 to 62.
    const int cursorX = cursor.x() + (cursor.width() - cursorWidth + 1) / 2;
    const int origin = cursorX - qRound(text.cursorToX(m_line->cursorPosition()));
    const QFontMetrics metrics = m_line->fontMetrics();
    const int baseline = cursor.y() + metrics.ascent();
    // The underline is 3 or 4 pixels tall: the font's descent, clamped to that range.
    const int height = qMax(3, qMin(metrics.descent(), 4));
    for (const CSpellChecker::Range& mark : m_marks) {
        const int left = origin + qRound(text.cursorToX(mark.start));
        const int right = origin + qRound(text.cursorToX(mark.end()));
        rects.emplace_back(left, baseline + 1, right - left, height);
    }
    return rects;
}

void CSpellHighlighter::Paint()
{
    const std::vector<QRect> rects = UnderlineRects();
    if (rects.empty())
        return;
    QPainter painter(m_line);
    // Clipping to the text area less the frame keeps marks of words scrolled out of view from
    // drawing over the frame.
    QRect contents = m_line->contentsRect().marginsRemoved(m_line->textMargins());
    if (m_line->hasFrame()) {
        const int frame = m_line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_line);
        contents.adjust(frame, 0, -frame, 0);
    }
    painter.setClipRect(contents);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kMarkColour, 1.0));
    for (const QRect& rect : rects) {
        if (!rect.intersects(contents))
            continue;
        // A wave two pixels high, a period of four.
        QPainterPath wave;
        // The half pixel puts the 1-pixel pen on a pixel row's centre.
        const qreal top = rect.top() + 0.5;
        const qreal bottom = top + 2;
        wave.moveTo(rect.left(), bottom);
        for (int x = rect.left(); x < rect.right(); x += 2)
            wave.lineTo(x + 2, ((x - rect.left()) / 2) % 2 ? bottom : top);
        painter.drawPath(wave);
    }
}

std::optional<CSpellChecker::Range> CSpellHighlighter::MarkAt(const QPoint& pos) const
{
    // The end is inclusive, so a right-click just after the last letter still finds the word.
    const int at = m_line->cursorPositionAt(pos);
    for (const CSpellChecker::Range& mark : m_marks)
        if (at >= mark.start && at <= mark.end())
            return mark;
    return std::nullopt;
}

std::unique_ptr<QMenu> CSpellHighlighter::CreateContextMenu(const QPoint& pos)
{
    std::unique_ptr<QMenu> menu(m_line->createStandardContextMenu());
    const std::optional<CSpellChecker::Range> mark = Enabled() ? MarkAt(pos) : std::nullopt;
    if (!mark)
        return menu;
    const QString word = m_line->text().mid(mark->start, mark->length);
    // Spelling entries go before the first standard action. value(0) gives null for an empty menu,
    // and insertActions then appends them.
    QAction* standard = menu->actions().value(0);
    QList<QAction*> entries;
    const QStringList suggestions = m_checker->Suggestions(word);
    for (const QString& suggestion : suggestions) {
        auto* replace = new QAction(suggestion, menu.get());
        QFont bold = replace->font();
        bold.setBold(true);
        replace->setFont(bold);
        connect(replace, &QAction::triggered, this,
                [this, range = *mark, word, suggestion] { Replace(range, word, suggestion); });
        entries << replace;
    }
    if (suggestions.isEmpty()) {
        auto* none = new QAction(QStringLiteral("(aucune suggestion)"), menu.get());
        none->setEnabled(false);
        entries << none;
    }
    auto* separator = new QAction(menu.get());
    separator->setSeparator(true);
    entries << separator;
    auto* add = new QAction(QStringLiteral("Ajouter au dictionnaire"), menu.get());
    connect(add, &QAction::triggered, this, [this, word] {
        if (m_checker)
            m_checker->AddWord(word);
    });
    auto* ignore = new QAction(QStringLiteral("Ignorer"), menu.get());
    connect(ignore, &QAction::triggered, this, [this, word] {
        if (m_checker)
            m_checker->IgnoreWord(word);
    });
    entries << add << ignore;
    auto* last = new QAction(menu.get());
    last->setSeparator(true);
    entries << last;
    menu->insertActions(standard, entries);
    return menu;
}

void CSpellHighlighter::Replace(const CSpellChecker::Range& range, const QString& word, const QString& by)
{
    // The text may have changed since the menu was made.
    if (m_line->text().mid(range.start, range.length) != word || m_line->isReadOnly())
        return;
    // One edit, undone in one step.
    m_line->setSelection(range.start, range.length);
    m_line->insert(by);
}

bool CSpellHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    // A line being destroyed is only a QWidget by now (it loses the focus
    // on the way out).
    if (watched != m_line || !qobject_cast<QLineEdit*>(watched))
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (m_marks.empty())
            return false;
        // The line first, then the marks over its text.
        static_cast<QObject*>(m_line)->event(event);
        Paint();
        return true;
    case QEvent::ContextMenu: {
        auto* request = static_cast<QContextMenuEvent*>(event);
        // Without a mark under the pointer, the line shows its standard menu as usual.
        if (!Enabled() || !MarkAt(request->pos()))
            return false;
        // Not exec'd: the line may go while the menu is open (its window closed).
        QMenu* menu = CreateContextMenu(request->pos()).release();
        // The menu deletes itself when closed, so releasing it from the unique_ptr leaks nothing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(request->globalPos());
        return true;
    }
    case QEvent::FocusOut:
        // Leaving the line marks the word that was being typed.
        if (m_typingAt >= 0) {
            m_typingAt = -1;
            Recheck();
        }
        return false;
    default:
        return false;
    }
}
