#include "chat/ChatLineLayouts.h"

#include "res/ChatPalette.h"

#include <QTextOption>
#include <QtMath>

namespace {

// Layouts kept beyond those in view: a few screens' worth, so that
// scrolling back and forth does not lay the same lines out again, and few
// enough that a flood of rainbow lines does not grow the memory.
constexpr std::size_t kKeptLayouts = 150;
// Text that stands out less than this from what is behind it cannot be read:
// whatever it says, it is no link.
constexpr double kHiddenContrast = 1.5;

} // namespace

void CChatLineLayouts::SetFont(const QFont& font)
{
    if (font == m_font)
        return;
    m_font = font;
    m_entries.clear();
}

void CChatLineLayouts::SetWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    m_entries.clear();
}

void CChatLineLayouts::SetBackground(const QColor& colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    m_entries.clear();
}

void CChatLineLayouts::SetReadable(bool readable)
{
    if (readable == m_readable)
        return;
    m_readable = readable;
    m_entries.clear();
    m_formats.clear();
}

std::vector<CChatLinks::Link> CChatLineLayouts::LinksOf(const ChatTextLine& line) const
{
    std::vector<CChatLinks::Link> links = CChatLinks::Find(line.text);
    if (links.empty())
        return links;
    const QColor behind = line.background.isValid() ? line.background : m_background;
    std::erase_if(links, [&](const CChatLinks::Link& link) {
        for (int i = link.start; i < link.start + link.length; ++i)
            if (CChatPalette::Contrast(line.FormatAt(i).colour, behind) < kHiddenContrast)
                return true;
        return false;
    });
    return links;
}

const QTextCharFormat& CChatLineLayouts::CharFormat(const ChatCharFormat& format)
{
    const std::uint64_t key = std::uint64_t(format.colour.rgba()) << 32 | std::uint64_t(format.twips) << 1 | format.bold;
    auto [it, added] = m_formats.try_emplace(key);
    if (added) {
        it->second.setForeground(m_readable ? CChatPalette::Readable(format.colour, m_background) : format.colour);
        it->second.setFontPointSize(format.twips / 20.0);
        it->second.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    }
    return it->second;
}

CChatLineLayouts::Entry& CChatLineLayouts::Of(const ChatTextLine& line)
{
    if (auto found = m_entries.find(line.id); found != m_entries.end()) {
        found->second->lastUse = m_round;
        return *found->second;
    }
    auto entry = std::make_unique<Entry>();
    entry->lastUse = m_round;
    QTextLayout& layout = entry->layout;
    const int length = int(line.text.size());
    // An empty line is as high as its break.
    QFont font = m_font;
    if (!line.runs.empty()) {
        const ChatCharFormat first = line.runs.front().FormatAt(0);
        font.setPointSizeF(first.twips / 20.0);
        font.setBold(first.bold);
    }
    layout.setFont(font);
    layout.setText(line.text);
    QList<QTextLayout::FormatRange> ranges;
    for (const ChatTextRun& run : line.runs) {
        const int end = std::min(length, run.start + run.length);
        if (run.start >= end)
            continue;
        if (!run.style.IsPattern()) {
            ranges.append({run.start, end - run.start, CharFormat(run.FormatAt(0))});
            continue;
        }
        for (int i = run.start; i < end; ++i)
            ranges.append({i, 1, CharFormat(run.FormatAt(i - run.start))});
    }
    // A link keeps the colours of its text, underlined.
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    for (const CChatLinks::Link& link : LinksOf(line))
        ranges.append({link.start, link.length, underline});
    layout.setFormats(ranges);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        row.setLineWidth(std::max(1, m_width));
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout.endLayout();
    entry->height = std::max(1, qCeil(y));
    Entry& result = *entry;
    m_entries.emplace(line.id, std::move(entry));
    return result;
}

void CChatLineLayouts::NextRound()
{
    ++m_round;
    Trim();
}

void CChatLineLayouts::Trim()
{
    if (m_entries.size() <= kKeptLayouts)
        return;
    // Those of the last round stay: they are the lines in view.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second->lastUse + 1 < m_round)
            it = m_entries.erase(it);
        else
            ++it;
    }
}
