/*
 * A read-only chat view drawn by hand on a scroll area: m_model holds the lines, their text and
 * styles, m_layouts lays them out lazily, and painting starts at m_top, a line index plus a pixel
 * offset into that line. Text edits call Changed, which posts one geometry event per burst; that
 * event reruns a stale find and recomputes the scroll range, and Repaint limits floods to one
 * frame per kFrameMilliseconds. EditBatch merges the edits made while it lives into one
 * contentsChange signal. Positions kept outside the model (selection, unread marker, unread start,
 * current match) are shifted by Moved on each insertion and removal, and m_followEnd keeps the
 * view on the newest text until the user scrolls away.
 */
#include "chat/ChatRichEdit.h"

#include "chat/ChatFindBar.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/Prompts.h"
#include "net/WebPageOpener.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The colour number that asks for a rainbow line; AppendShown compares colour against it.
constexpr int kRainbow = 11;
// The mode that asks for a wave, also the highest mode accepted; larger or negative modes become
// 1.
constexpr int kWave = 3;
// Length of the rainbow's colour cycle; the unstyled tail of a line takes colour last %
// kRainbowColours.
constexpr int kRainbowColours = 11;
// How long mouse tracking pauses after a tip is shown; OnTipTimer then runs at this interval.
constexpr int kTipMilliseconds = 100;
// Auto-scroll interval while a selection drag is outside the view.
constexpr int kDragMilliseconds = 50;
// A flood is shown at most this often: more frames would cost time and
// show nothing anyone can read.
constexpr int kFrameMilliseconds = 25;
// Characters of one line formatted one by one; the rest of a longer line
// (only a hostile server sends one) keeps the last format.
constexpr qsizetype kMaxStyledCharacters = 4096;
// Space around the text, as a rich text document leaves.
constexpr int kMargin = 4;

// The unread marker: a thin soft red line.
constexpr int kMarkerPixels = 2;
const QColor kMarkerColour(220, 90, 90);
// Find: every match on a soft yellow, the current one on orange.
const QColor kMatchColour(255, 236, 140);
const QColor kCurrentMatchColour(255, 160, 60);

// Identifiers returned by the popup menu for its two commands.
constexpr int kCopy = 1;
constexpr int kSelectAll = 2;

// The text as it is shown, one character for each character of the text:
// a CR before an LF is marked dropped, other control characters become blanks.
QString Displayed(const std::string& text)
{
    QString chars = framework::FromCp1252(text);
    const qsizetype n = chars.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars.at(i).unicode();
        // Example: "a\r\nb" becomes "a", kDropped, "\n", "b": the CR keeps its slot so offsets
        // match the raw text, while ShownLength counts 3.
        if (c == u'\r' && i + 1 < n && chars.at(i + 1) == QLatin1Char('\n'))
            chars[i] = CChatTextModel::kDropped;
        else if (c < 0x20 && c != u'\n' && c != u'\t')
            chars[i] = QLatin1Char(' ');
    }
    return chars;
}

// Characters actually shown: the length minus the dropped CR marks.
int ShownLength(const QString& chars)
{
    return int(chars.size() - chars.count(CChatTextModel::kDropped));
}

// A position after an edit that turned [position, position + removed) into
// [position, position + added).
int Moved(int at, int position, int removed, int added)
{
    // Example, an edit at 10 removing 5 and adding 2: 8 stays 8, 12 becomes 10 + min(2, 2) = 12,
    // 13 becomes 10 + min(2, 3) = 12, and 20 becomes 20 - 5 + 2 = 17.
    if (at < position)
        return at;
    if (at < position + removed)
        return position + std::min(added, at - position);
    return at - removed + added;
}

// Event type Schedule posts to this widget, so many edits in one pass of the event loop cost one
// layout.
const QEvent::Type kGeometryEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

CChatRichEdit::CChatRichEdit(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_tip(new CInfoTip(this))
{
    // The bar is always shown, so the viewport width does not change when the text first
    // overflows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::WheelFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Tracking lets mouseMoveEvent switch to a hand over links and look up line tips without a
    // button held.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    // The layouts need the background and the font before the first line is laid out.
    m_layouts.SetBackground(viewport()->palette().color(QPalette::Base));
    m_layouts.SetFont(font());
    ApplyOptions();
    // Readable colours are re-applied whenever the shared chat options change.
    connect(&framework::ChatOptions::Instance(), &framework::ChatOptions::changed, this, &CChatRichEdit::ApplyOptions);

    m_findBar = new CChatFindBar(this);
    m_findBar->hide();
    connect(m_findBar, &CChatFindBar::textChanged, this, &CChatRichEdit::SetFindText);
    connect(m_findBar, &CChatFindBar::next, this, &CChatRichEdit::FindNext);
    connect(m_findBar, &CChatFindBar::previous, this, &CChatRichEdit::FindPrevious);
    connect(m_findBar, &CChatFindBar::closeRequested, this, &CChatRichEdit::CloseFind);
    // The keys work anywhere in the window that holds the text (its input
    // line above all); Escape only while the bar is open, so that otherwise
    // it does what it always did.
    QWidget* scope = parent ? parent : this;
    auto* find = new QShortcut(QKeySequence::Find, scope, this, &CChatRichEdit::OpenFind, Qt::WidgetWithChildrenShortcut);
    Q_UNUSED(find);
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), scope, this, &CChatRichEdit::CloseFind,
                             Qt::WidgetWithChildrenShortcut);
    m_escape->setEnabled(false);

    QScrollBar* bar = verticalScrollBar();
    // An empty range until the first UpdateGeometry sets it from EndPos.
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    // The bar counts lines: its value is the first line in view. Moved by
    // the user, it decides: at its end the view follows new lines, anywhere
    // else it stays on its text.
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        // UpdateGeometry sets the bar itself; without this guard its own setValue would reset
        // m_top's pixel offset and the follow state.
        if (m_settingBar)
            return;
        const ScrollPos end = EndPos();
        // Reaching the last value pins the view to the exact end position, offset included, and
        // resumes following.
        if (value >= end.line) {
            m_top = end;
            m_followEnd = true;
        } else {
            m_top = {value, 0};
            m_followEnd = false;
        }
        viewport()->update();
    });
}

CChatRichEdit::~CChatRichEdit() = default;

CChatRichEdit::EditBatch::EditBatch(CChatRichEdit& edit)
    : m_edit(edit)
{
    // Batches nest; only the outermost one reports the merged change when it ends.
    ++edit.m_batchDepth;
}

CChatRichEdit::EditBatch::~EditBatch()
{
    if (--m_edit.m_batchDepth > 0)
        return;
    // Line numbers may have changed in the batch, so the next mouse move looks the tip line up
    // again.
    m_edit.m_rememberedLine = -1;
    if (m_edit.m_changed) {
        m_edit.m_changed = false;
        emit m_edit.contentsChange(m_edit.m_changePosition, m_edit.m_changeRemoved, m_edit.m_changeAdded);
    }
}

int CChatRichEdit::DisplayedLength(const std::string& text)
{
    return ShownLength(Displayed(text));
}

int CChatRichEdit::PrefixLength(const ChatLine& line)
{
    // The pseudonym's shown length plus two; for a sender "Ana" the prefix is 5, and a line with
    // no sender has none.
    return line.senderPseudo.empty() ? 0 : DisplayedLength(line.senderPseudo) + 2;
}

int CChatRichEdit::ModeTwips(int mode)
{
    // Mode 0 gives 160, mode 1 gives 190, and mode 3 (kWave) gives 250.
    return mode * 30 + 160;
}

void CChatRichEdit::Changed(int position, int removed, int added)
{
    // Layout and scroll range are refreshed later, once, by the posted geometry event.
    Schedule();
    // Matches are rebuilt lazily by the next reader, the paint or the geometry event.
    if (IsFindOpen() && !m_findText.isEmpty())
        m_findDirty = true;
    if (m_batchDepth == 0) {
        emit contentsChange(position, removed, added);
        return;
    }
    if (!m_changed) {
        m_changed = true;
        m_changePosition = position;
        m_changeRemoved = removed;
        m_changeAdded = added;
        return;
    }
    // The union of both changes, in the text before the first and after the second.
    const int first = std::min(m_changePosition, position);
    const int last = std::max(m_changePosition + m_changeAdded, position + removed);
    m_changeRemoved = last - (m_changeAdded - m_changeRemoved) - first;
    m_changeAdded = last + added - removed - first;
    m_changePosition = first;
}

void CChatRichEdit::Schedule()
{
    m_geometryDirty = true;
    // At most one event is posted at a time; further edits only set m_geometryDirty.
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    QCoreApplication::postEvent(this, new QEvent(kGeometryEvent));
}

bool CChatRichEdit::event(QEvent* event)
{
    if (event->type() == kGeometryEvent) {
        // Cleared first, so a Schedule made while this event is handled posts a new one.
        m_updatePosted = false;
        // Matches follow new text here too, without waiting for a reader.
        if (m_findDirty)
            RunFind();
        if (m_geometryDirty)
            UpdateGeometry();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void CChatRichEdit::Append(const std::string& text, int colour, int mode, bool bold)
{
    AppendShown(Displayed(text), colour, mode, bold);
}

void CChatRichEdit::AppendShown(const QString& chars, int colour, int mode, bool bold)
{
    // A mode the windows never send (only a server could) is shown as
    // "Parler" rather than at a size that breaks the window.
    if (mode < 0 || mode > kWave)
        mode = 1;
    const int before = m_model.Length();
    ChatTextStyle style;
    style.bold = bold;
    style.colour = colour;
    style.twips = ModeTwips(mode);
    if (colour == kRainbow || mode == kWave) {
        style.rainbow = colour == kRainbow;
        style.wave = mode == kWave;
        // One format per character; the last two (the line break) keep the
        // format of the character before them.
        const qsizetype styled = std::clamp<qsizetype>(chars.size() - 2, 0, kMaxStyledCharacters);
        m_model.Append(QStringView(chars).left(styled), style);
        ChatTextStyle rest = style;
        rest.rainbow = rest.wave = false;
        // last is the last styled character's index: with 8 styled, the tail gets colour 7 % 11 =
        // 7 and wave size kWaveTwips[1]; with none styled it gets index 0.
        const int last = int(styled) - 1;
        if (style.rainbow)
            rest.colour = last < 0 ? 0 : last % kRainbowColours;
        if (style.wave)
            rest.twips = kWaveTwips[last < 0 ? 0 : last % 3];
        m_model.Append(QStringView(chars).mid(styled), rest);
    } else {
        m_model.Append(chars, style);
    }
    // The added count comes from the model's length, so it is in the model's own positions.
    Changed(before, 0, m_model.Length() - before);
}

void CChatRichEdit::AppendLine(const std::string& text, int colour, int mode, bool bold)
{
    // CR LF is appended, so Displayed marks the CR dropped and the LF ends the line.
    Append(text + "\r\n", colour, mode, bold);
}

void CChatRichEdit::ScrollToEnd()
{
    // Following the end makes UpdateGeometry place m_top at EndPos.
    m_followEnd = true;
    UpdateGeometry();
}

void CChatRichEdit::ColourRange(int first, int last, int colour)
{
    const int length = TextLength();
    // Clamped into the text: with length 50, ColourRange(40, 80, c) colours [40, 50), and a
    // reversed range is empty.
    first = std::clamp(first, 0, length);
    last = std::clamp(last, first, length);
    if (first == last)
        return;
    m_model.SetColour(first, last, colour);
    // Reported as a same-size replacement: listeners repaint, and no position shifts.
    Changed(first, last - first, last - first);
}

void CChatRichEdit::SetLineBackground(int position, const QColor& colour)
{
    m_model.SetBackground(position, colour);
    // Inside a batch the change of the text repaints what is in view.
    if (m_batchDepth == 0)
        viewport()->update();
}

QColor CChatRichEdit::LineBackground(int position) const
{
    const int line = m_model.LineAt(position);
    // An invalid colour when the position lies on no line.
    return line < 0 ? QColor() : m_model.Line(line).background;
}

void CChatRichEdit::RecolourPseudonyms(const ChatLineRefs& lines)
{
    if (lines.empty())
        return;
    // All the recolourings reach listeners as one contentsChange.
    EditBatch batch(*this);
    for (const ChatLine* line : lines)
        if (line && !line->senderPseudo.empty())
            ColourRange(line->start, line->start + PrefixLength(*line), line->category);
}

void CChatRichEdit::Clear()
{
    const int length = TextLength();
    m_model.Clear();
    m_layouts.Clear();
    m_anchor = m_cursor = 0;
    m_top = {};
    m_rememberedLine = -1;
    m_followEnd = true;
    m_marker = -1;
    // An inactive view counts everything added from now on as unread; an active one keeps no
    // unread start.
    m_unreadFrom = m_active ? -1 : 0;
    m_currentPosition = -1;
    // Reported as the removal of the whole old text.
    Changed(0, length, 0);
}

void CChatRichEdit::MoveMarks(int position, int removed, int added)
{
    // The marker stands at the start of a line: text put in at that very
    // place (a stamp) belongs to the line.
    if (m_marker >= 0 && !(removed == 0 && m_marker == position))
        m_marker = Moved(m_marker, position, removed, added);
    // Where the unread text will begin: at the first line left when the
    // lines before it went.
    if (m_unreadFrom > position || (m_unreadFrom == position && removed > 0))
        m_unreadFrom = Moved(m_unreadFrom, position, removed, added);
    // The current match moves with its text, so the next RunFind resumes at the same place.
    if (m_currentPosition >= 0)
        m_currentPosition = Moved(m_currentPosition, position, removed, added);
}

// --- Activity, links, find --------------------------------------------------------

void CChatRichEdit::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        // Leaving: the text added from now on is unread.
        m_unreadFrom = TextLength();
        return;
    }
    // Coming back: the marker goes where the unread text began, or nowhere if nothing was added
    // since.
    m_marker = m_unreadFrom >= 0 && m_unreadFrom < TextLength() ? m_unreadFrom : -1;
    m_unreadFrom = -1;
    viewport()->update();
}

void CChatRichEdit::ApplyOptions()
{
    m_layouts.SetReadable(framework::ChatOptions::Instance().ReadableColours());
    viewport()->update();
}

QString CChatRichEdit::LinkAt(int position)
{
    const int index = m_model.LineAt(position);
    // Only positions on a character of the text can carry a link.
    if (index < 0 || position < 0 || position >= TextLength())
        return {};
    const ChatTextLine& line = m_model.Line(index);
    const int offset = position - m_model.LineStart(index);
    // Links come per line from the layout cache and are matched by offset within the line; the URL
    // is built from the line's own text.
    for (const CChatLinks::Link& link : m_layouts.LinksOf(line))
        if (offset >= link.start && offset < link.start + link.length)
            return CChatLinks::Url(QStringView(line.text).mid(link.start, link.length));
    return {};
}

QColor CChatRichEdit::DrawnColourAt(int position)
{
    const int index = m_model.LineAt(position);
    if (index < 0)
        return {};
    const int offset = position - m_model.LineStart(index);
    // The first format range that covers the character and sets a foreground gives the colour; an
    // invalid colour if none does.
    const QList<QTextLayout::FormatRange> ranges = m_layouts.Of(m_model.Line(index)).layout.formats();
    for (const QTextLayout::FormatRange& range : ranges)
        if (offset >= range.start && offset < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
            return range.format.foreground().color();
    return {};
}

QString CChatRichEdit::LinkUnder(const QPoint& viewportPoint)
{
    const int position = CharacterAt(viewportPoint);
    return position < 0 ? QString() : LinkAt(position);
}

bool CChatRichEdit::IsFindOpen() const
{
    return !m_findBar->isHidden();
}

void CChatRichEdit::OpenFind()
{
    QWidget* focus = QApplication::focusWidget();
    // Remembers where focus goes back on close, unless focus is already in the bar.
    if (focus && !m_findBar->isAncestorOf(focus))
        m_findReturn = focus;
    if (!IsFindOpen()) {
        m_findBar->show();
        m_escape->setEnabled(true);
        PlaceFindBar();
        // Reopening with a remembered text shows its matches at once.
        if (!m_findText.isEmpty())
            RunFind();
    }
    // The text is selected, so typing replaces the previous search.
    m_findBar->Edit()->setFocus(Qt::ShortcutFocusReason);
    m_findBar->Edit()->selectAll();
}

void CChatRichEdit::CloseFind()
{
    if (!IsFindOpen())
        return;
    // Read before hiding, since hiding the bar moves focus away from it.
    const bool hadFocus = m_findBar->isAncestorOf(QApplication::focusWidget());
    m_findBar->hide();
    m_escape->setEnabled(false);
    m_matches.clear();
    m_current = -1;
    m_findDirty = false;
    PlaceFindBar();
    // Focus returns only if it was in the bar or went nowhere; closing from elsewhere leaves focus
    // alone.
    if (hadFocus || QApplication::focusWidget() == nullptr) {
        if (m_findReturn && m_findReturn->isVisible())
            m_findReturn->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
    viewport()->update();
}

void CChatRichEdit::PlaceFindBar()
{
    const int height = IsFindOpen() ? m_findBar->sizeHint().height() : 0;
    // The bar sits in a bottom margin under the viewport, which shrinks by the bar's height;
    // closed, the margin is 0.
    setViewportMargins(0, 0, 0, height);
    if (height > 0) {
        const QRect view = viewport()->geometry();
        m_findBar->setGeometry(view.left(), view.bottom() + 1, view.width(), height);
    }
    // The view height changed, so the end position and scroll range are recomputed.
    UpdateGeometry();
}

void CChatRichEdit::SetFindText(const QString& text)
{
    if (m_findBar->Text() != text)
        m_findBar->Edit()->setText(text); // comes back here through textChanged
    // The same text does nothing unless the text changed since the last run.
    if (text == m_findText && !m_findDirty)
        return;
    m_findText = text;
    // A new text starts from what the user is looking at.
    m_currentPosition = m_model.IsEmpty() ? 0 : m_model.LineStart(TopLine());
    RunFind();
    // RunFind only picks the current match; GoToMatch also scrolls it into view.
    if (m_current >= 0)
        GoToMatch(m_current);
}

void CChatRichEdit::RunFind()
{
    m_findDirty = false;
    m_matches.clear();
    m_current = -1;
    if (!m_findText.isEmpty()) {
        const qsizetype size = m_findText.size();
        for (int i = 0; i < m_model.LineCount(); ++i) {
            const QString& text = m_model.Line(i).text;
            const int start = m_model.LineStart(i);
            // Case-insensitive and without overlap, since the next search starts after the whole
            // match: "aa" in "aaaa" gives 0 and 2. Lines are scanned in order, so m_matches stays
            // sorted for lower_bound.
            for (qsizetype at = text.indexOf(m_findText, 0, Qt::CaseInsensitive); at >= 0;
                 at = text.indexOf(m_findText, at + size, Qt::CaseInsensitive))
                m_matches.push_back(start + int(at));
        }
        if (!m_matches.empty()) {
            // The match the view stood on, or the first after it (the first of all past the end).
            const auto at = std::lower_bound(m_matches.begin(), m_matches.end(), m_currentPosition);
            // Example: matches {5, 40, 90} and position 41 give 90, index 2; position 95 is past
            // them all and gives index 0.
            m_current = at == m_matches.end() ? 0 : int(at - m_matches.begin());
            m_currentPosition = m_matches[std::size_t(m_current)];
        }
    }
    // With no match m_current is -1, so the bar shows 0 of 0.
    m_findBar->ShowCount(m_current + 1, int(m_matches.size()));
    viewport()->update();
}

void CChatRichEdit::GoToMatch(int index)
{
    if (m_matches.empty())
        return;
    const int count = int(m_matches.size());
    // Wraps both ways: with 3 matches, index -1 becomes 2 and index 3 becomes 0.
    m_current = ((index % count) + count) % count;
    m_currentPosition = m_matches[std::size_t(m_current)];
    EnsureVisible(m_currentPosition);
    m_findBar->ShowCount(m_current + 1, count);
    viewport()->update();
}

void CChatRichEdit::FindNext()
{
    // Rebuilt first, so the step starts from matches for the current text.
    if (m_findDirty)
        RunFind();
    GoToMatch(m_current + 1);
}

void CChatRichEdit::FindPrevious()
{
    if (m_findDirty)
        RunFind();
    GoToMatch(m_current - 1);
}

const std::vector<int>& CChatRichEdit::FindMatches()
{
    if (m_findDirty)
        RunFind();
    return m_matches;
}

int CChatRichEdit::CurrentMatch()
{
    if (m_findDirty)
        RunFind();
    return m_current;
}

void CChatRichEdit::LinesGone(int first, int count)
{
    // The view stays on its line; if that line went, on the line that took its place.
    if (count > 0 && m_top.line >= first + count)
        m_top.line -= count;
    else if (count > 0 && m_top.line >= first)
        m_top = {std::max(0, first - 1), 0};
    // The remembered line number refers to the old numbering.
    m_rememberedLine = -1;
}

void CChatRichEdit::RemoveHead(int count)
{
    RemoveAt(0, count);
}

void CChatRichEdit::RemoveAt(int position, int count)
{
    const int length = TextLength();
    position = std::clamp(position, 0, length);
    // Clamped, so a count past the end removes only up to it.
    count = std::clamp(count, 0, length - position);
    if (count == 0)
        return;
    // The line is taken before the removal, for LinesGone.
    const int line = m_model.LineAt(position);
    if (m_marker >= 0 && position <= m_marker) {
        // The marker goes with its line.
        const int marked = m_model.LineAt(m_marker);
        // Example: with the marked line on [20, 35), removing [0, 35) drops the marker, while
        // removing [0, 30) keeps it and MoveMarks brings it to 0.
        if (position + count >= m_model.LineStart(marked) + m_model.Line(marked).Length())
            m_marker = -1;
    }
    // Remove returns how many lines disappeared.
    const int gone = m_model.Remove(position, count);
    // From the head whole lines go; further in, the lines after a removed break join it.
    LinesGone(position == 0 ? 0 : line + 1, gone);
    // Selection ends inside the removed span collapse to its start.
    m_anchor = Moved(m_anchor, position, count, 0);
    m_cursor = Moved(m_cursor, position, count, 0);
    MoveMarks(position, count, 0);
    Changed(position, count, 0);
}

void CChatRichEdit::InsertAt(int position, const std::string& text, int colour, int mode, bool bold)
{
    if (mode < 0 || mode > kWave)
        mode = 1;
    position = std::clamp(position, 0, TextLength());
    QString chars = Displayed(text);
    // An inserted CR LF loses its CR outright instead of keeping a dropped mark.
    chars.remove(CChatTextModel::kDropped);
    if (chars.isEmpty())
        return;
    ChatTextStyle style;
    // Inserted text is never animated: a rainbow colour becomes colour 0, and a wave takes the
    // size of mode 0.
    style.colour = colour == kRainbow ? 0 : colour;
    style.twips = ModeTwips(mode == kWave ? 0 : mode);
    style.bold = bold;
    const int line = m_model.LineAt(position);
    const int linesBefore = m_model.LineCount();
    m_model.Insert(position, chars, style);
    // Lines added above the view shift m_top, so the same text stays in view.
    if (line >= 0 && m_top.line > line)
        m_top.line += m_model.LineCount() - linesBefore;
    const int added = int(chars.size());
    // A selection end at or after the insertion point moves past the new text.
    if (m_anchor >= position)
        m_anchor += added;
    if (m_cursor >= position)
        m_cursor += added;
    MoveMarks(position, 0, added);
    Changed(position, 0, added);
}

// --- Geometry ------------------------------------------------------------------

int CChatRichEdit::AvailableHeight() const
{
    // At least 1, even when the viewport is smaller than its margins.
    return std::max(1, viewport()->height() - 2 * kMargin);
}

CChatRichEdit::ScrollPos CChatRichEdit::EndPos()
{
    // The width is set first, so the heights are for the current viewport.
    m_layouts.SetWidth(viewport()->width() - 2 * kMargin);
    const int available = AvailableHeight();
    int height = 0;
    for (int line = m_model.LineCount() - 1; line >= 0; --line) {
        height += m_layouts.HeightOf(m_model.Line(line));
        if (height >= available)
            return {line, height - available};
    }
    return {};
}

void CChatRichEdit::UpdateGeometry(bool repaint)
{
    m_geometryDirty = false;
    const ScrollPos end = EndPos();
    // Following, or a top past the end (text removed, window grown), snaps to the end.
    if (m_followEnd || m_top.line > end.line || (m_top.line == end.line && m_top.offset > end.offset))
        m_top = end;
    // The offset stays inside its line's height; an empty model resets to {}.
    if (m_top.line < m_model.LineCount())
        m_top.offset = std::clamp(m_top.offset, 0, m_layouts.HeightOf(m_model.Line(m_top.line)) - 1);
    else
        m_top = {};
    QScrollBar* bar = verticalScrollBar();
    m_settingBar = true;
    bar->setRange(0, end.line);
    // The page step is the whole lines that fit: 200 px with 16 px rows gives 12.
    bar->setPageStep(std::max(1, AvailableHeight() / std::max(1, fontMetrics().height())));
    bar->setValue(m_top.line);
    m_settingBar = false;
    if (repaint)
        Repaint();
}

void CChatRichEdit::Repaint()
{
    // Paints at once if the last paint is at least 25 ms old, else one timer fires for the rest:
    // 10 ms after a paint, it is set for 15 ms.
    if (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= kFrameMilliseconds)
        viewport()->update();
    else if (!m_frameTimer.isActive())
        m_frameTimer.start(int(kFrameMilliseconds - m_sincePaint.elapsed()), this);
}

void CChatRichEdit::ScrollTo(ScrollPos pos)
{
    const ScrollPos end = EndPos();
    if (pos.line < 0)
        pos = {};
    // Any position at or past the end becomes the end itself, which turns following back on.
    if (pos.line > end.line || (pos.line == end.line && pos.offset >= end.offset))
        pos = end;
    m_top = pos;
    m_followEnd = m_top == end;
    UpdateGeometry();
}

void CChatRichEdit::ScrollBy(int pixels)
{
    if (m_geometryDirty)
        UpdateGeometry();
    ScrollPos pos = m_top;
    const int last = m_model.LineCount() - 1;
    if (last < 0)
        return;
    // Carries the offset across lines: with 30 px lines, {5, 10} scrolled by -25 becomes {4, 15},
    // and by +45 becomes {6, 25}.
    pos.offset += pixels;
    while (pos.offset < 0 && pos.line > 0)
        pos.offset += m_layouts.HeightOf(m_model.Line(--pos.line));
    while (pos.line < last && pos.offset >= m_layouts.HeightOf(m_model.Line(pos.line)))
        pos.offset -= m_layouts.HeightOf(m_model.Line(pos.line++));
    // Above the first line the offset stops at 0; ScrollTo clamps the other end.
    pos.offset = std::max(0, pos.offset);
    ScrollTo(pos);
}

int CChatRichEdit::TopLine()
{
    if (m_geometryDirty)
        UpdateGeometry();
    return m_top.line;
}

int CChatRichEdit::LineTop(int line)
{
    if (m_geometryDirty)
        UpdateGeometry();
    // The viewport y of a line's top, summed from m_top down or up; a line above the view gives a
    // negative y.
    int top = kMargin - m_top.offset;
    for (int i = m_top.line; i < line; ++i)
        top += m_layouts.HeightOf(m_model.Line(i));
    for (int i = m_top.line - 1; i >= line && i >= 0; --i)
        top -= m_layouts.HeightOf(m_model.Line(i));
    return top;
}

int CChatRichEdit::LineAtY(int y, int& top)
{
    // Walks from the top line up or down until y falls inside a line; points above the first or
    // below the last line land on those lines.
    int line = std::min(m_top.line, m_model.LineCount() - 1);
    top = kMargin - m_top.offset;
    while (y < top && line > 0)
        top -= m_layouts.HeightOf(m_model.Line(--line));
    for (int height = m_layouts.HeightOf(m_model.Line(line)); y >= top + height && line + 1 < m_model.LineCount();
         height = m_layouts.HeightOf(m_model.Line(++line)))
        top += height;
    return line;
}

int CChatRichEdit::PositionAt(const QPoint& viewportPoint)
{
    if (m_geometryDirty)
        UpdateGeometry();
    if (m_model.IsEmpty())
        return 0;
    int top = 0;
    const int line = LineAtY(viewportPoint.y(), top);
    const QTextLayout& layout = m_layouts.Of(m_model.Line(line)).layout;
    const qreal y = viewportPoint.y() - top;
    QTextLine row = layout.lineAt(0);
    // In a wrapped line, the row is the last one starting at or above y.
    for (int i = 1; i < layout.lineCount() && y >= layout.lineAt(i).y(); ++i)
        row = layout.lineAt(i);
    // xToCursor gives the nearest cursor position, so a click past a row's end lands at its end.
    const int offset = row.isValid() ? row.xToCursor(viewportPoint.x() - kMargin) : 0;
    return m_model.LineStart(line) + offset;
}

int CChatRichEdit::CharacterAt(const QPoint& viewportPoint)
{
    if (m_geometryDirty)
        UpdateGeometry();
    if (m_model.IsEmpty())
        return -1;
    int top = 0;
    const int line = LineAtY(viewportPoint.y(), top);
    const QTextLayout& layout = m_layouts.Of(m_model.Line(line)).layout;
    const qreal y = viewportPoint.y() - top;
    const qreal x = viewportPoint.x() - kMargin;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine row = layout.lineAt(i);
        // Unlike PositionAt, only a point on a character counts: the margin, the space past a
        // row's text or a gap gives -1, so the blank after a link is not the link.
        if (y < row.y() || y >= row.y() + row.height())
            continue;
        if (x < 0 || x >= row.naturalTextWidth())
            return -1;
        const int offset = row.xToCursor(x, QTextLine::CursorOnCharacter);
        return offset < row.textStart() + row.textLength() ? m_model.LineStart(line) + offset : -1;
    }
    return -1;
}

QRect CChatRichEdit::CharRect(int position)
{
    if (m_geometryDirty)
        UpdateGeometry();
    const int line = m_model.LineAt(position);
    // No line: a caret-sized rectangle at the text's top-left.
    if (line < 0)
        return QRect(kMargin, kMargin, 1, fontMetrics().height());
    const ChatTextLine& text = m_model.Line(line);
    const int offset = std::clamp(position - m_model.LineStart(line), 0, int(text.text.size()));
    const QTextLayout& layout = m_layouts.Of(text).layout;
    QTextLine row = layout.lineForTextPosition(offset);
    // A position past every row uses the last row.
    if (!row.isValid())
        row = layout.lineAt(layout.lineCount() - 1);
    const int top = LineTop(line);
    if (!row.isValid())
        return QRect(kMargin, top, 1, m_layouts.HeightOf(text));
    return QRect(kMargin + qRound(row.cursorToX(offset)), top + qRound(row.y()), 1, qRound(row.height()));
}

void CChatRichEdit::EnsureVisible(int position)
{
    const int line = m_model.LineAt(position);
    if (line < 0)
        return;
    const int top = LineTop(line);
    const int height = m_layouts.HeightOf(m_model.Line(line));
    // A line above the view is scrolled to its top; one below is scrolled just enough to show its
    // bottom.
    if (top < kMargin)
        ScrollTo({line, 0});
    else if (top + height > viewport()->height() - kMargin)
        ScrollBy(top + height - (viewport()->height() - kMargin));
}

void CChatRichEdit::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // PlaceFindBar also runs UpdateGeometry.
    if (IsFindOpen())
        PlaceFindBar();
    else
        UpdateGeometry();
}

void CChatRichEdit::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font changes every height, so layout is scheduled.
        m_layouts.SetFont(font());
        Schedule();
    } else if (event->type() == QEvent::PaletteChange) {
        m_layouts.SetBackground(viewport()->palette().color(QPalette::Base));
        viewport()->update();
    }
}

void CChatRichEdit::paintEvent(QPaintEvent* event)
{
    if (m_findDirty)
        RunFind();
    if (m_geometryDirty) {
        // Laid out now: this paint shows the result.
        UpdateGeometry(false);
    }
    // This paint makes a pending frame redundant; the timestamp starts the next interval.
    m_frameTimer.stop();
    m_sincePaint.start();
    m_layouts.NextRound();
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int first = SelectionStart();
    const int last = SelectionEnd();
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    QTextCharFormat match;
    match.setBackground(kMatchColour);
    QTextCharFormat currentMatch;
    currentMatch.setBackground(kCurrentMatchColour);
    const int matchLength = int(m_findText.size());
    int markerY = -1;
    int y = kMargin - m_top.offset;
    // Lines are walked from m_top until past the repainted area; lines wholly above it only add
    // their height.
    for (int i = m_top.line; i < m_model.LineCount() && y < area.bottom() + 1; ++i) {
        const ChatTextLine& line = m_model.Line(i);
        CChatLineLayouts::Entry& entry = m_layouts.Of(line);
        if (y + entry.height > area.top()) {
            if (line.background.isValid())
                painter.fillRect(QRect(0, y, viewport()->width(), entry.height), line.background);
            QList<QTextLayout::FormatRange> selections;
            const int start = m_model.LineStart(i);
            if (!m_matches.empty()) {
                const int end = start + int(line.text.size());
                // Starts at matches that could reach into this line: with the line at 100 and a
                // 4-character text, from 97.
                for (auto at = std::lower_bound(m_matches.begin(), m_matches.end(), start - matchLength + 1);
                     at != m_matches.end() && *at < end; ++at) {
                    const bool current = m_current >= 0 && at - m_matches.begin() == m_current;
                    selections.append({*at - start, matchLength, current ? currentMatch : match});
                }
            }
            if (first < last) {
                // The selection is clipped to this line's characters.
                const int from = std::max(0, first - start);
                const int to = std::min(int(line.text.size()), last - start);
                if (from < to)
                    selections.append({from, to - from, selected});
            }
            entry.layout.draw(&painter, QPointF(kMargin, y), selections);
        }
        // The marker line gets a thin bar centred on its top edge, drawn after the text.
        if (m_marker >= 0 && m_model.LineAt(m_marker) == i)
            markerY = y;
        y += entry.height;
    }
    if (markerY >= 0)
        painter.fillRect(QRect(0, std::max(0, markerY - kMarkerPixels / 2), viewport()->width(), kMarkerPixels),
                         kMarkerColour);
}

// --- Selection -------------------------------------------------------------------

void CChatRichEdit::Select(int anchor, int cursor)
{
    const int length = TextLength();
    // Both ends are clamped into the text; the anchor may lie after the cursor.
    m_anchor = std::clamp(anchor, 0, length);
    m_cursor = std::clamp(cursor, 0, length);
    viewport()->update();
}

void CChatRichEdit::Copy() const
{
    if (HasSelection())
        QApplication::clipboard()->setText(SelectedText());
}

void CChatRichEdit::CopyToSelectionClipboard() const
{
    QClipboard* clipboard = QApplication::clipboard();
    // Only on platforms that have a selection clipboard.
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void CChatRichEdit::ExtendSelectionTo(const QPoint& viewportPoint)
{
    const int position = PositionAt(viewportPoint);
    if (position != m_cursor) {
        m_cursor = position;
        viewport()->update();
    }
}

void CChatRichEdit::SelectWordAt(int position)
{
    const int line = m_model.LineAt(position);
    if (line < 0)
        return;
    const QString& text = m_model.Line(line).text;
    const int start = m_model.LineStart(line);
    auto inWord = [&](int i) { return i >= 0 && i < int(text.size()) && (text[i].isLetterOrNumber() || text[i] == u'_'); };
    int from = position - start;
    int to = from;
    // A click just after a word selects it: in "hi there", offset 2 (the space) selects "hi".
    if (!inWord(from) && inWord(from - 1))
        --from, --to;
    // Not on a word: the selection collapses at the click.
    if (!inWord(from)) {
        Select(position, position);
        return;
    }
    while (inWord(from - 1))
        --from;
    while (inWord(to))
        ++to;
    Select(start + from, start + to);
}

// --- Mouse and keyboard --------------------------------------------------------

bool CChatRichEdit::LineInfoAt(int, InfoTipText&)
{
    // No line has extra information here, so mouseMoveEvent hides the tip.
    return false;
}

void CChatRichEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int position = PositionAt(event->position().toPoint());
        // Shift-click extends the selection from the existing anchor.
        if (event->modifiers() & Qt::ShiftModifier)
            Select(m_anchor, position);
        else
            Select(position, position);
        // Marks a selection begun in this view; only such a press is finished on release.
        m_selecting = true;
    }
    event->accept();
}

void CChatRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The hand shows only while the left button is up.
    const bool overLink = !(event->buttons() & Qt::LeftButton) && !LinkUnder(point).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // m_tracking is off for kTipMilliseconds after a tip appears; m_rememberedLine keeps the same
    // line from being looked up on every move.
    if (m_tracking) {
        const int position = PositionAt(point);
        const int line = m_model.LineAt(position);
        if (line != m_rememberedLine) {
            m_rememberedLine = line;
            InfoTipText tip;
            if (LineInfoAt(position, tip)) {
                QPoint global = viewport()->mapToGlobal(CharRect(position).topLeft());
                // The tip goes 10 px right of the widget's left edge, at the hovered character's
                // height.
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
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        ExtendSelectionTo(point);
        m_dragPoint = point;
        // Inside the view no scrolling is needed; outside, the timer keeps scrolling and extending
        // even while the mouse rests.
        if (viewport()->rect().contains(point))
            m_dragTimer.stop();
        else if (!m_dragTimer.isActive())
            m_dragTimer.start(kDragMilliseconds, this);
    }
    event->accept();
}

void CChatRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        m_dragTimer.stop();
        CopyToSelectionClipboard();
        // A click, not a drag, on a link opens it.
        if (!HasSelection()) {
            const QString url = LinkUnder(event->position().toPoint());
            IWebBrowserService* browser = CWebPageOpener::GetDefaultService();
            if (!url.isEmpty() && browser)
                browser->OpenUrl(framework::ToCp1252(url));
        }
    }
    event->accept();
}

void CChatRichEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        SelectWordAt(PositionAt(event->position().toPoint()));
        CopyToSelectionClipboard();
    }
    event->accept();
}

void CChatRichEdit::wheelEvent(QWheelEvent* event)
{
    const int row = fontMetrics().height();
    // Pixel deltas are used as they are; otherwise a 120-unit notch scrolls wheelScrollLines rows:
    // 3 lines of 16 px make 48 px per notch.
    int pixels = -event->pixelDelta().y();
    if (pixels == 0)
        pixels = -event->angleDelta().y() * QApplication::wheelScrollLines() * row / 120;
    if (pixels != 0)
        ScrollBy(pixels);
    event->accept();
}

void CChatRichEdit::keyPressEvent(QKeyEvent* event)
{
    const int row = fontMetrics().height();
    // A page keeps one row of overlap: a 200 px view with 16 px rows scrolls 184 px, and never
    // less than one row.
    const int page = std::max(row, AvailableHeight() - row);
    if (event->matches(QKeySequence::Copy))
        Copy();
    else if (event->matches(QKeySequence::SelectAll))
        SelectAll();
    else if (event->key() == Qt::Key_PageUp)
        ScrollBy(-page);
    else if (event->key() == Qt::Key_PageDown)
        ScrollBy(page);
    else if (event->key() == Qt::Key_Up)
        ScrollBy(-row);
    else if (event->key() == Qt::Key_Down)
        ScrollBy(row);
    else if (event->key() == Qt::Key_Home && (event->modifiers() & Qt::ControlModifier))
        ScrollTo({});
    else if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier))
        ScrollToEnd();
    else {
        // Unhandled keys go to the scroll area and are not accepted here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CChatRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const std::vector<framework::PopupItem> items = {
        {kCopy, QStringLiteral("Copier"), HasSelection()},
        {0, {}},
        {kSelectAll, QStringLiteral("Sélectionner tout"), TextLength() > 0},
    };
    // The chosen item's id comes back; any other result does nothing.
    switch (framework::prompts().PopupMenu(items, event->globalPos())) {
    case kCopy:
        Copy();
        break;
    case kSelectAll:
        SelectAll();
        break;
    default:
        break;
    }
    event->accept();
}

void CChatRichEdit::OnTipTimer()
{
    // Tracking resumes; with the pointer still over the widget the tip stays and the check repeats
    // each tick, otherwise the tip is hidden and the timer stops.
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
    if (event->timerId() == m_frameTimer.timerId()) {
        m_frameTimer.stop();
        viewport()->update();
        return;
    }
    if (event->timerId() == m_dragTimer.timerId()) {
        // Dragged out of the view: the text scrolls under the selection.
        const int row = fontMetrics().height();
        // Each tick scrolls one row toward where the pointer left the view, then extends the
        // selection there.
        if (m_dragPoint.y() < 0)
            ScrollBy(-row);
        else if (m_dragPoint.y() >= viewport()->height())
            ScrollBy(row);
        ExtendSelectionTo(m_dragPoint);
        return;
    }
    // Other timers go to the scroll area.
    QAbstractScrollArea::timerEvent(event);
}
