#include "chat/ChatRichEdit.h"

#include "framework/Cp1252.h"
#include "res/ChatPalette.h"

#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimerEvent>

namespace {

constexpr int kRainbow = 11;
constexpr int kWave = 3;
constexpr int kRainbowColours = 11;
constexpr int kTipMilliseconds = 100;
// Characters of one line formatted one by one; the rest of a longer line
// (only a hostile server sends one) keeps the last format, so that a huge
// rainbow line costs no more than a plain one.
constexpr qsizetype kMaxStyledCharacters = 4096;

// Marks the CR of a CR LF pair: the pair is one line break.
constexpr QChar kDropped = QChar(0);

// The text as it is shown, one character for each character of the text:
// a CR before an LF is dropped, other control characters become blanks.
QString Displayed(const std::string& text)
{
    QString chars = framework::FromCp1252(text);
    const qsizetype n = chars.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars.at(i).unicode();
        if (c == u'\r' && i + 1 < n && chars.at(i + 1) == QLatin1Char('\n'))
            chars[i] = kDropped;
        else if (c < 0x20 && c != u'\n' && c != u'\t')
            chars[i] = QLatin1Char(' ');
    }
    return chars;
}

// Inserts characters with one format; an LF starts a new paragraph whose
// break carries the same format.
void Insert(QTextCursor& cursor, QStringView chars, const QTextCharFormat& format)
{
    qsizetype begin = 0;
    const qsizetype n = chars.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        const QChar c = end ? QChar() : chars.at(i);
        if (!end && c != QLatin1Char('\n') && c != kDropped)
            continue;
        if (i > begin)
            cursor.insertText(chars.mid(begin, i - begin).toString(), format);
        if (!end && c == QLatin1Char('\n'))
            cursor.insertBlock(QTextBlockFormat(), format);
        begin = i + 1;
    }
}

double PointSize(int twips)
{
    return twips / 20.0;
}

} // namespace

CChatRichEdit::CChatRichEdit(QWidget* parent)
    : QTextEdit(parent),
      m_tip(new CInfoTip(this))
{
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] { FollowEnd(); });
    // Wherever the view is left decides: at the end it follows new lines,
    // anywhere else it stays on its text. Inside an edit the bar only moves
    // because the text did (a shorter text clamps it to its new end).
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (m_batchDepth == 0)
            m_followEnd = value >= bar->maximum();
    });
}

CChatRichEdit::EditBatch::EditBatch(CChatRichEdit& edit)
    : m_edit(edit),
      m_batch(edit.document())
{
    if (edit.m_batchDepth++ == 0 && !edit.m_followEnd) {
        m_top = edit.cursorForPosition(QPoint(0, 0));
        m_topY = edit.cursorRect(m_top).top();
    }
    m_batch.beginEditBlock();
}

CChatRichEdit::EditBatch::~EditBatch()
{
    m_batch.endEditBlock();
    if (--m_edit.m_batchDepth > 0)
        return;
    m_edit.m_rememberedLine = -1;
    if (m_edit.m_followEnd) {
        m_edit.FollowEnd();
    } else if (!m_top.isNull()) {
        // The cursor has moved with its character through the edits: put
        // that character back where the user saw it.
        QScrollBar* bar = m_edit.verticalScrollBar();
        bar->setValue(bar->value() + m_edit.cursorRect(m_top).top() - m_topY);
    }
}

int CChatRichEdit::DisplayedLength(const std::string& text)
{
    const QString chars = Displayed(text);
    return int(chars.size() - chars.count(kDropped));
}

int CChatRichEdit::PrefixLength(const ChatLine& line)
{
    return line.senderPseudo.empty() ? 0 : DisplayedLength(line.senderPseudo) + 2;
}

int CChatRichEdit::ModeTwips(int mode)
{
    return mode * 30 + 160;
}

void CChatRichEdit::Append(const std::string& text, int colour, int mode, bool bold)
{
    // A mode the windows never send (only a server could) is shown as
    // "Parler" rather than at a size that breaks the window.
    if (mode < 0 || mode > kWave)
        mode = 1;
    const QString chars = Displayed(text);
    const qsizetype n = chars.size();

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    const bool rainbow = colour == kRainbow;
    const bool wave = mode == kWave;
    format.setForeground(CChatPalette::ChatColor(rainbow ? 0 : colour));
    format.setFontPointSize(PointSize(wave ? kWaveTwips[0] : ModeTwips(mode)));
    if (rainbow || wave) {
        // One format per character; the last two (the line break) keep the
        // format of the character before them.
        const qsizetype styled = qMin(n - 2, kMaxStyledCharacters);
        for (qsizetype i = 0; i < styled; ++i) {
            if (rainbow)
                format.setForeground(CChatPalette::ChatColor(int(i % kRainbowColours)));
            if (wave)
                format.setFontPointSize(PointSize(kWaveTwips[i % 3]));
            Insert(cursor, QStringView(chars).mid(i, 1), format);
        }
        Insert(cursor, QStringView(chars).mid(qMax<qsizetype>(0, styled)), format);
    } else {
        Insert(cursor, chars, format);
    }
    cursor.endEditBlock();
}

void CChatRichEdit::AppendLine(const std::string& text, int colour, int mode, bool bold)
{
    // Text added below the view leaves it where it is.
    Append(text + "\r\n", colour, mode, bold);
    FollowEnd();
}

void CChatRichEdit::FollowEnd()
{
    if (m_followEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CChatRichEdit::ScrollToEnd()
{
    m_followEnd = true;
    FollowEnd();
}

void CChatRichEdit::ColourRange(int first, int last, int colour)
{
    const int length = TextLength();
    first = qBound(0, first, length);
    last = qBound(first, last, length);
    if (first == last)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(first);
    cursor.setPosition(last, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(CChatPalette::ChatColor(colour));
    cursor.mergeCharFormat(format);
}

void CChatRichEdit::RecolourPseudonyms(const ChatLineRefs& lines)
{
    if (lines.empty())
        return;
    EditBatch batch(*this);
    for (const ChatLine* line : lines)
        if (line && !line->senderPseudo.empty())
            ColourRange(line->start, line->start + PrefixLength(*line), line->category);
}

void CChatRichEdit::Clear()
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(QTextCharFormat());
    setTextCursor(QTextCursor(document()));
    m_rememberedLine = -1;
    m_followEnd = true;
}

int CChatRichEdit::TextLength() const
{
    return document()->characterCount() - 1;
}

void CChatRichEdit::RemoveHead(int count)
{
    count = qBound(0, count, TextLength());
    if (count == 0)
        return;
    EditBatch batch(*this);
    QTextCursor cursor(document());
    cursor.setPosition(count, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void CChatRichEdit::InsertAt(int position, const std::string& text, int colour, int mode, bool bold)
{
    if (mode < 0 || mode > kWave)
        mode = 1;
    QTextCursor cursor(document());
    cursor.setPosition(qBound(0, position, TextLength()));
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(CChatPalette::ChatColor(colour == kRainbow ? 0 : colour));
    format.setFontPointSize(PointSize(ModeTwips(mode == kWave ? 0 : mode)));
    EditBatch batch(*this);
    Insert(cursor, Displayed(text), format);
}

void CChatRichEdit::RemoveAt(int position, int count)
{
    const int length = TextLength();
    position = qBound(0, position, length);
    count = qBound(0, count, length - position);
    if (count == 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + count, QTextCursor::KeepAnchor);
    EditBatch batch(*this);
    cursor.removeSelectedText();
}

int CChatRichEdit::PositionAt(const QPoint& viewportPoint) const
{
    return cursorForPosition(viewportPoint).position();
}

bool CChatRichEdit::LineInfoAt(int, InfoTipText&)
{
    return false;
}

void CChatRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking) {
        const QPoint point = event->position().toPoint();
        const int position = PositionAt(point);
        const int line = document()->findBlock(position).blockNumber();
        if (line != m_rememberedLine) {
            m_rememberedLine = line;
            InfoTipText tip;
            if (LineInfoAt(position, tip)) {
                QTextCursor at(document());
                at.setPosition(position);
                QPoint global = viewport()->mapToGlobal(cursorRect(at).topLeft());
                global.setX(mapToGlobal(QPoint(0, 0)).x() + 10);
                m_tip->ShowFor(tip, global);
                m_tracking = false;
                m_tipTimer.start(kTipMilliseconds, this);
            } else {
                m_tip->Hide();
                m_rememberedLine = -1;
            }
        }
    }
    QTextEdit::mouseMoveEvent(event);
}

void CChatRichEdit::OnTipTimer()
{
    m_tracking = true;
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos()))
        return;
    m_tip->Hide();
    m_rememberedLine = -1;
    m_tipTimer.stop();
}

void CChatRichEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_tipTimer.timerId()) {
        OnTipTimer();
        return;
    }
    QTextEdit::timerEvent(event);
}
