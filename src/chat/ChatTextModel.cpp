/*
 * Keeps chat text as lines, each holding its characters and a sorted list of style runs, and maps
 * character positions onto those lines. Each line's origin is an absolute count that starts from
 * m_base, and m_base grows when head lines are dropped, so the remaining origins stay correct
 * without being rewritten. m_validOrigins counts the leading lines whose origins are known, and
 * LineStart extends that prefix only when asked. A line's break counts as one position: it has no
 * character in the text, only a one-character run just past it. Append, Insert and Remove split,
 * join and merge runs so that equal text ends with equal runs, and Touch gives each changed line a
 * fresh id.
 */
#include "chat/ChatTextModel.h"

#include "res/ChatPalette.h"

#include <algorithm>

namespace {

// The rainbow takes palette index (pattern position % 11), so it cycles through indices 0 to 10.
constexpr int kRainbowColours = 11;
// The wave takes its height from the pattern position % 3: position 4 gets 190.
constexpr int kWaveTwips[3] = {160, 190, 220};

// For a rainbow or wave style the pattern must also carry on without a jump. For example, {start
// 0, length 3, index 5} continues into {start 3, index 8}; merging across a jump would restart the
// cycle.
bool Continues(const ChatTextRun& a, const ChatTextRun& b)
{
    return a.style == b.style && a.start + a.length == b.start &&
           (!a.style.IsPattern() || a.index + a.length == b.index);
}

// Merges neighbours that draw as one run, so that equal text always has
// equal runs.
void Normalise(std::vector<ChatTextRun>& runs)
{
    // Compacts in place: kept is the write index, and runs of zero length are dropped.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].length <= 0)
            continue;
        if (kept > 0 && Continues(runs[kept - 1], runs[i]))
            runs[kept - 1].length += runs[i].length;
        else
            runs[kept++] = runs[i];
    }
    runs.resize(kept);
}

// Makes a run start at offset; answers the index of that run (runs.size()
// when offset is at or past the end).
std::size_t SplitAt(std::vector<ChatTextRun>& runs, int offset)
{
    // Runs must be sorted by start. For example, splitting {start 2, length 5} at 4 leaves a head
    // of length 2 and a tail {start 4, length 3}, and the answer is the tail's index. An offset at
    // the end of the last run answers runs.size().
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ChatTextRun& run = runs[i];
        if (run.start == offset)
            return i;
        if (run.start < offset && offset < run.start + run.length) {
            ChatTextRun tail = run;
            const int head = offset - run.start;
            run.length = head;
            tail.start = offset;
            tail.length -= head;
            // The tail's pattern position moves on by the head's length, so its colours and
            // heights keep their place in the cycle.
            if (tail.style.IsPattern())
                tail.index += head;
            runs.insert(runs.begin() + std::ptrdiff_t(i) + 1, tail);
            return i + 1;
        }
    }
    return runs.size();
}

// Runs without a pattern always get index 0, so their index never makes equal runs look different.
ChatTextRun RunOf(int start, int length, const ChatTextStyle& style, int index)
{
    return {start, length, style, style.IsPattern() ? index : 0};
}

} // namespace

// Worked example: index 9 at offset 4 gives i = 13, so rainbow colour 13 % 11 = 2 and wave height
// kWaveTwips[1] = 190. The rainbow overrides style.colour and the wave overrides style.twips.
ChatCharFormat ChatTextRun::FormatAt(int offset) const
{
    const int i = index + offset;
    ChatCharFormat format;
    format.colour = CChatPalette::ChatColor(style.rainbow ? i % kRainbowColours : style.colour);
    format.twips = style.wave ? kWaveTwips[i % 3] : style.twips;
    format.bold = style.bold;
    return format;
}

ChatCharFormat ChatTextLine::FormatAt(int offset) const
{
    for (const ChatTextRun& run : runs)
        if (offset >= run.start && offset < run.start + run.length)
            return run.FormatAt(offset - run.start);
    // An offset outside every run gets a default format.
    return {};
}

namespace {
// Characters a new line has room for: a pseudonym, a stamp and most texts.
constexpr qsizetype kLineReserve = 112;
} // namespace

ChatTextLine& CChatTextModel::NewLine()
{
    // The new line's origin can be set at once only if every earlier origin is known; otherwise
    // LineStart computes it later.
    const bool allValid = m_validOrigins == int(m_lines.size());
    ChatTextLine& line = m_lines.emplace_back();
    // A chat line is a pseudonym, perhaps a stamp, the text and its break:
    // room for them at once rather than growing run by run.
    line.runs.reserve(4);
    line.text.reserve(kLineReserve);
    if (allValid) {
        line.origin = m_lines.size() == 1 ? m_base : m_lines[m_lines.size() - 2].origin + m_lines[m_lines.size() - 2].Length();
        ++m_validOrigins;
    }
    Touch(line);
    return line;
}

// Ids come from a counter that Clear does not reset, so each change gives the line an id it has
// not had before.
void CChatTextModel::Touch(ChatTextLine& line)
{
    line.id = m_nextId++;
}

// Only ever lowers the count of known origins; a fromLine past it changes nothing.
void CChatTextModel::Dirty(int fromLine) const
{
    m_validOrigins = std::clamp(fromLine, 0, m_validOrigins);
}

// An index before the first line answers 0 and one past the last answers m_length. Otherwise the
// missing origins up to index are filled in, each from the line before it.
int CChatTextModel::LineStart(int index) const
{
    if (index < 0 || index >= int(m_lines.size()))
        return index < 0 ? 0 : m_length;
    for (; m_validOrigins <= index; ++m_validOrigins) {
        const std::size_t j = std::size_t(m_validOrigins);
        m_lines[j].origin = j == 0 ? m_base : m_lines[j - 1].origin + m_lines[j - 1].Length();
    }
    return int(m_lines[std::size_t(index)].origin - m_base);
}

// A position at or past the end answers the last line, and a negative one is treated as 0.
int CChatTextModel::LineAt(int position) const
{
    if (m_lines.empty())
        return -1;
    const int last = int(m_lines.size()) - 1;
    if (position >= m_length)
        return last;
    position = std::max(0, position);
    // Extend the known starts until one line holds the position, then search them.
    int known = m_validOrigins;
    while (known <= last &&
           (known == 0 || LineStart(known - 1) + m_lines[std::size_t(known - 1)].Length() <= position)) {
        LineStart(known);
        known = m_validOrigins;
    }
    const std::int64_t target = m_base + position;
    const auto end = m_lines.begin() + known;
    const auto after = std::upper_bound(m_lines.begin(), end, target,
                                        [](std::int64_t t, const ChatTextLine& line) { return t < line.origin; });
    return std::max(0, int(after - m_lines.begin()) - 1);
}

void CChatTextModel::AppendToLast(QStringView chars, const ChatTextStyle& style, int index)
{
    // A line that already has its break is closed, so the text starts a new line.
    ChatTextLine& line = m_lines.empty() || m_lines.back().ended ? NewLine() : m_lines.back();
    const int start = int(line.text.size());
    line.text.append(chars);
    line.runs.push_back(RunOf(start, int(chars.size()), style, index));
    // Only the last two runs can merge here, which is cheaper than a full Normalise.
    if (line.runs.size() > 1 && Continues(line.runs[line.runs.size() - 2], line.runs.back())) {
        line.runs[line.runs.size() - 2].length += line.runs.back().length;
        line.runs.pop_back();
    }
    m_length += int(chars.size());
    Touch(line);
}

void CChatTextModel::EndLast(const ChatTextStyle& style, int index)
{
    ChatTextLine& line = m_lines.empty() || m_lines.back().ended ? NewLine() : m_lines.back();
    // The break takes the style and pattern position of the place where it falls, as a run just
    // past the text.
    line.runs.push_back(RunOf(int(line.text.size()), 1, style, index));
    Normalise(line.runs);
    line.ended = true;
    ++m_length;
    Touch(line);
}

void CChatTextModel::Append(QStringView chars, const ChatTextStyle& style, int firstIndex)
{
    const qsizetype n = chars.size();
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        // kDropped characters are not stored, but they still advance the pattern position. In
        // "ab", CR, LF, the break gets index 3, so the colours of later characters stay in step
        // with the text given.
        if (!end && chars[i] != QLatin1Char('\n') && chars[i] != kDropped)
            continue;
        if (i > begin)
            AppendToLast(chars.mid(begin, i - begin), style, firstIndex + int(begin));
        if (!end && chars[i] == QLatin1Char('\n'))
            EndLast(style, firstIndex + int(i));
        begin = i + 1;
    }
}

// The tail takes the text and runs from offset on, with their starts moved back by offset; the
// tail also takes the break, if there was one. The head is left without a break, and the caller
// decides whether it gets one.
void CChatTextModel::SplitLine(int lineIndex, int offset)
{
    ChatTextLine& line = m_lines[std::size_t(lineIndex)];
    ChatTextLine tail;
    tail.text = line.text.mid(offset);
    tail.ended = line.ended;
    const std::size_t from = SplitAt(line.runs, offset);
    for (std::size_t i = from; i < line.runs.size(); ++i) {
        ChatTextRun run = line.runs[i];
        run.start -= offset;
        tail.runs.push_back(run);
    }
    line.runs.resize(from);
    line.text.truncate(offset);
    line.ended = false;
    Touch(tail);
    Touch(line);
    m_lines.insert(m_lines.begin() + lineIndex + 1, std::move(tail));
    Dirty(lineIndex + 1);
}

// The line must have no break run of its own, because next's runs are shifted to follow the line's
// text directly.
void CChatTextModel::JoinWithNext(int lineIndex)
{
    ChatTextLine& line = m_lines[std::size_t(lineIndex)];
    ChatTextLine& next = m_lines[std::size_t(lineIndex) + 1];
    const int shift = int(line.text.size());
    line.text += next.text;
    for (ChatTextRun run : next.runs) {
        run.start += shift;
        line.runs.push_back(run);
    }
    Normalise(line.runs);
    line.ended = next.ended;
    Touch(line);
    m_lines.erase(m_lines.begin() + lineIndex + 1);
    Dirty(lineIndex + 1);
}

void CChatTextModel::Insert(int position, QStringView chars, const ChatTextStyle& style)
{
    position = std::clamp(position, 0, m_length);
    if (chars.isEmpty())
        return;
    int lineIndex = LineAt(position);
    // At the end, or into an empty model, insertion is an append, which creates lines as needed.
    if (lineIndex < 0 || position == m_length) {
        Append(chars, style);
        return;
    }
    int offset = position - LineStart(lineIndex);
    // This line grows, so every later origin becomes stale.
    Dirty(lineIndex + 1);
    qsizetype begin = 0;
    const qsizetype n = chars.size();
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && chars[i] != QLatin1Char('\n'))
            continue;
        ChatTextLine& line = m_lines[std::size_t(lineIndex)];
        const int length = int(i - begin);
        if (length > 0) {
            line.text.insert(offset, chars.mid(begin, length));
            // Example: runs {0, 5} and a break {5, 1}, with 2 characters inserted at offset 5.
            // SplitAt answers 1, the break moves to start 7, and the new run {5, 2} goes in before
            // it.
            const std::size_t at = SplitAt(line.runs, offset);
            for (std::size_t r = at; r < line.runs.size(); ++r)
                line.runs[r].start += length;
            line.runs.insert(line.runs.begin() + std::ptrdiff_t(at), RunOf(offset, length, style, 0));
            Normalise(line.runs);
            offset += length;
            m_length += length;
            Touch(line);
        }
        // Each LF in the inserted text splits the line at the insert point. The head gets a break
        // in the inserted style, and the next piece goes at offset 0 of the tail.
        if (!end) {
            // The break goes between the two halves of the line.
            const bool wasEnded = line.ended;
            SplitLine(lineIndex, offset);
            // The line is fetched again because inserting the tail may have moved the lines.
            ChatTextLine& head = m_lines[std::size_t(lineIndex)];
            head.ended = true;
            head.runs.push_back(RunOf(offset, 1, style, 0));
            Normalise(head.runs);
            m_lines[std::size_t(lineIndex) + 1].ended = wasEnded;
            ++m_length;
            ++lineIndex;
            offset = 0;
        }
        begin = i + 1;
    }
}

// Answers how many lines went, whether dropped or joined into the line before.
int CChatTextModel::Remove(int position, int count)
{
    position = std::clamp(position, 0, m_length);
    count = std::clamp(count, 0, m_length - position);
    if (count == 0)
        return 0;
    int lineIndex = LineAt(position);
    int offset = position - LineStart(lineIndex);
    int linesGone = 0;
    // Whole lines at the head go at once (the oldest lines of a full window).
    if (position == 0) {
        while (!m_lines.empty() && m_lines.front().Length() <= count) {
            const int length = m_lines.front().Length();
            count -= length;
            m_length -= length;
            m_base += length;
            m_lines.pop_front();
            // Lines shift down by one, so one fewer leading origin is known; the origins
            // themselves are absolute and stay correct.
            m_validOrigins = std::max(0, m_validOrigins - 1);
            ++linesGone;
        }
        if (m_lines.empty()) {
            // Everything went, and Clear sets the base back to 0.
            Clear();
            return linesGone;
        }
        lineIndex = 0;
        offset = 0;
    }
    Dirty(lineIndex + 1);
    while (count > 0) {
        ChatTextLine& line = m_lines[std::size_t(lineIndex)];
        // Only the text part of this line is removed here; the break is handled after it.
        const int within = std::min(count, int(line.text.size()) - offset);
        if (within > 0) {
            line.text.remove(offset, within);
            const std::size_t first = SplitAt(line.runs, offset);
            // The two splits isolate exactly the runs inside the removed range; the runs after it
            // then move left by within.
            const std::size_t last = SplitAt(line.runs, offset + within);
            line.runs.erase(line.runs.begin() + std::ptrdiff_t(first), line.runs.begin() + std::ptrdiff_t(last));
            for (std::size_t r = first; r < line.runs.size(); ++r)
                line.runs[r].start -= within;
            Normalise(line.runs);
            count -= within;
            m_length -= within;
            Touch(line);
        }
        if (count == 0 || !line.ended)
            break;
        // The break goes: the next line joins this one.
        line.ended = false;
        // The break's run starts at the text's end, so cutting the runs at that index drops it.
        line.runs.resize(SplitAt(line.runs, int(line.text.size())));
        --count;
        --m_length;
        Touch(line);
        // Without a next line, the last line only loses its break.
        if (lineIndex + 1 < int(m_lines.size())) {
            JoinWithNext(lineIndex);
            ++linesGone;
        }
    }
    // A last line left with nothing in it is no line.
    if (m_lines.back().text.isEmpty() && !m_lines.back().ended) {
        m_lines.pop_back();
        Dirty(int(m_lines.size()));
        ++linesGone;
    }
    if (m_lines.empty())
        Clear();
    return linesGone;
}

void CChatTextModel::SetColour(int first, int last, int colour)
{
    first = std::clamp(first, 0, m_length);
    last = std::clamp(last, first, m_length);
    if (first == last)
        return;
    // Each line is recoloured over [from, to) of its own length, break included. Rainbow is
    // cleared, while a wave keeps its pattern position so its heights stay in step.
    for (int index = LineAt(first); index >= 0 && index < int(m_lines.size()); ++index) {
        const int start = LineStart(index);
        if (start >= last)
            break;
        ChatTextLine& line = m_lines[std::size_t(index)];
        const int from = std::max(0, first - start);
        const int to = std::min(line.Length(), last - start);
        const std::size_t a = SplitAt(line.runs, from);
        const std::size_t b = SplitAt(line.runs, to);
        for (std::size_t r = a; r < b; ++r) {
            ChatTextRun& run = line.runs[r];
            run.style.colour = colour;
            run.style.rainbow = false;
            if (!run.style.IsPattern())
                run.index = 0;
        }
        Normalise(line.runs);
        Touch(line);
    }
}

void CChatTextModel::SetBackground(int position, const QColor& colour)
{
    // Usually the line just added: the last one, found without its start.
    const int index = !m_lines.empty() && position >= m_length - m_lines.back().Length() ? LineCount() - 1
                                                                                          : LineAt(position);
    if (index >= 0)
        m_lines[std::size_t(index)].background = colour;
}

void CChatTextModel::Clear()
{
    m_lines.clear();
    m_length = 0;
    m_base = 0;
    m_validOrigins = 0;
}

// Out of range gives a default format, and the position of a break gives its run's format.
ChatCharFormat CChatTextModel::FormatAt(int position) const
{
    const int index = LineAt(position);
    if (index < 0 || position < 0 || position >= m_length)
        return {};
    return m_lines[std::size_t(index)].FormatAt(position - LineStart(index));
}

// Slices each line in turn. Text(0, 3) on an ended "hi" gives "hi\n", while Text(0, 2) gives "hi".
// A slice that starts on the break has from equal to the text size, hence the clamps.
QString CChatTextModel::Text(int first, int last) const
{
    first = std::clamp(first, 0, m_length);
    last = std::clamp(last, first, m_length);
    QString text;
    text.reserve(last - first);
    for (int index = LineAt(first); index >= 0 && index < int(m_lines.size()); ++index) {
        const int start = LineStart(index);
        if (start >= last)
            break;
        const ChatTextLine& line = m_lines[std::size_t(index)];
        const int from = std::max(0, first - start);
        const int to = std::min(line.Length(), last - start);
        const int size = int(line.text.size());
        text += QStringView(line.text).mid(std::min(from, size), std::min(to, size) - std::min(from, size));
        if (line.ended && to > int(line.text.size()))
            text += QLatin1Char('\n');
    }
    return text;
}
