#pragma once

#include "chat/ChatLinks.h"
#include "chat/ChatTextModel.h"

#include <QFont>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <unordered_map>

// The laid-out lines of a chat text at one width: a QTextLayout for each
// line that has been shown or measured (its web addresses underlined), kept by the line's id (which
// changes with the line) and dropped once many lines have gone out of view.
class CChatLineLayouts {
public:
    struct Entry {
        QTextLayout layout;
        int height = 0;
        std::uint64_t lastUse = 0;
    };

    // The font lines are drawn in (each run sets its size and weight); drops every layout.
    void SetFont(const QFont& font);
    // The width lines wrap at; drops every layout when it changes.
    void SetWidth(int width);
    int Width() const { return m_width; }
    // The colour behind the text: what text may not be drawn in to be a link.
    void SetBackground(const QColor& colour);
    // Colours too pale on the background drawn darker (CChatPalette::Readable);
    // drops every layout when it changes.
    void SetReadable(bool readable);
    bool Readable() const { return m_readable; }

    // The web addresses of a line that can be seen: one drawn in (nearly)
    // the colour behind it is hidden text, never a link.
    std::vector<CChatLinks::Link> LinksOf(const ChatTextLine& line) const;

    // The layout of a line, made if needed.
    Entry& Of(const ChatTextLine& line);
    int HeightOf(const ChatTextLine& line) { return Of(line).height; }

    // A new round of use: layouts not used since the round before last may
    // go once there are more than the cache keeps.
    void NextRound();
    void Clear() { m_entries.clear(); }

    // A character's format as QTextLayout takes it (a rainbow line asks for
    // one per character: the few there are are made once).
    const QTextCharFormat& CharFormat(const ChatCharFormat& format);

private:
    void Trim();

    QFont m_font;
    int m_width = 0;
    QColor m_background = Qt::white;
    bool m_readable = false;
    std::uint64_t m_round = 1;
    std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> m_entries;
    std::unordered_map<std::uint64_t, QTextCharFormat> m_formats;
};
