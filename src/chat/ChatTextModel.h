#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <deque>
#include <vector>

// How a run of characters of a chat text is drawn. The rainbow and the wave
// are patterns: the character of pattern index i takes the palette colour
// i modulo 11, and the wave's i-th size, so that a rainbow or wave line is
// one run whatever its length.
struct ChatTextStyle {
    int colour = 0;       // palette index (unused for the rainbow)
    int twips = 190;      // character height (unused for the wave)
    bool rainbow = false;
    bool wave = false;
    bool bold = false;

    bool IsPattern() const { return rainbow || wave; }
    bool operator==(const ChatTextStyle&) const = default;
};

// What one character looks like once its pattern is applied.
struct ChatCharFormat {
    QColor colour;
    int twips = 0;
    bool bold = false;
    bool operator==(const ChatCharFormat&) const = default;
};

// Characters [start, start + length) of a line in one style; in a pattern
// the first of them has pattern index `index`.
struct ChatTextRun {
    int start = 0;
    int length = 0;
    ChatTextStyle style;
    int index = 0;

    ChatCharFormat FormatAt(int offset) const;
    bool operator==(const ChatTextRun&) const = default;
};

// One shown line: its characters without the line break, and the runs that
// cover them and, when the line is ended, its break (one more character).
struct ChatTextLine {
    QString text;
    std::vector<ChatTextRun> runs;
    bool ended = false;
    std::uint64_t id = 0;     // changes whenever the line does (the key of its layout)
    mutable std::int64_t origin = 0; // where the line starts, counted from the first character ever held
    QColor background;        // drawn behind the whole line when valid (a mention's soft highlight)

    int Length() const { return int(text.size()) + (ended ? 1 : 0); }
    ChatCharFormat FormatAt(int offset) const;
};

// The lines of a chat text with their character runs. Positions count every
// character once and every line break once, as the text shows them; the
// text is plain characters only (no markup is ever read). Operations clip
// positions to the text.
class CChatTextModel {
public:
    // Characters that mark a dropped CR: it counts for the pattern index of
    // the characters after it but is never shown.
    static constexpr QChar kDropped = QChar(0);

    int Length() const { return m_length; }
    bool IsEmpty() const { return m_lines.empty(); }
    int LineCount() const { return int(m_lines.size()); }
    const ChatTextLine& Line(int index) const { return m_lines[std::size_t(index)]; }
    // The position of a line's first character.
    int LineStart(int index) const;
    // The line that holds a position (the last line for the end of the
    // text); -1 when the text is empty.
    int LineAt(int position) const;

    // Appends characters in one style; an LF ends the line (its break takes
    // the style), a kDropped character is skipped. In a pattern the k-th
    // character has pattern index firstIndex + k.
    void Append(QStringView chars, const ChatTextStyle& style, int firstIndex = 0);
    // Inserts characters (LF: a line break) in one plain style at a position.
    void Insert(int position, QStringView chars, const ChatTextStyle& style);
    // Removes count characters from a position; a removed break joins its
    // line with the next. Returns how many lines went.
    int Remove(int position, int count);
    // Gives characters [first, last) the palette colour (a rainbow stops being one).
    void SetColour(int first, int last, int colour);
    // The colour drawn behind the line that holds a position (invalid: none).
    void SetBackground(int position, const QColor& colour);
    void Clear();

    ChatCharFormat FormatAt(int position) const;
    // The characters [first, last), a line break as "\n".
    QString Text(int first, int last) const;
    QString PlainText() const { return Text(0, m_length); }

private:
    ChatTextLine& NewLine();
    void Touch(ChatTextLine& line);
    void Dirty(int fromLine) const;
    void AppendToLast(QStringView chars, const ChatTextStyle& style, int index);
    void EndLast(const ChatTextStyle& style, int index);
    void SplitLine(int lineIndex, int offset);
    void JoinWithNext(int lineIndex);

    std::deque<ChatTextLine> m_lines;
    int m_length = 0;
    std::int64_t m_base = 0;      // origin of the first character held
    std::uint64_t m_nextId = 1;
    // Lines [0, m_validOrigins) have their origin right; later ones are
    // worked out when asked, so that many edits in a row cost one pass.
    mutable int m_validOrigins = 0;
};
