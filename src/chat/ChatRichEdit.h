#pragma once

#include "controls/InfoTip.h"

#include <QBasicTimer>
#include <QTextEdit>

#include <string>

// The read-only text of a chat window. It appends Windows-1252 text in the
// chat palette's colours, in sizes that stand for the speaking modes, with
// the rainbow colour and the wave mode formatted character by character, and
// bold for highlighted lines. Text is always inserted as plain characters
// with a format, never read as markup. Hovering over a line shows a tip
// about its sender when the window's document gives one.
//
// Character positions count every character once and every line break once,
// so a "\r\n" that ends a line is one position.
class CChatRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CChatRichEdit(QWidget* parent = nullptr);

    // Appends text at the end: colour is a palette index (11 the rainbow),
    // mode a speaking mode (3 the wave). The rainbow and the wave format the
    // first 4 096 characters one by one; the rest keeps the last format.
    void Append(const std::string& text, int colour, int mode, bool bold);
    // Append with "\r\n" after the text, then follows the new line.
    void AppendLine(const std::string& text, int colour, int mode, bool bold);
    // Gives the characters from first up to (not including) last the palette colour.
    void ColourRange(int first, int last, int colour);
    // Erases the whole text.
    void Clear();
    // The number of characters of the text: where the next line starts.
    int TextLength() const;
    // Removes the first count characters (the oldest lines) in one edit.
    void RemoveHead(int count);
    // Inserts text at a character position with a colour, mode and weight
    // (no rainbow or wave: a stamp is one run).
    void InsertAt(int position, const std::string& text, int colour, int mode, bool bold);
    // Removes count characters from a character position.
    void RemoveAt(int position, int count);

    // The number of characters a text takes once shown.
    static int DisplayedLength(const std::string& text);

    // The character height of a speaking mode, in twips; the wave's cycle.
    static int ModeTwips(int mode);
    static constexpr int kWaveTwips[3] = {160, 190, 220};

    CInfoTip& Tip() { return *m_tip; }
    int RememberedLine() const { return m_rememberedLine; }
    bool IsTracking() const { return m_tracking; }
    // One tick of the tip's 100 ms timer: mouse moves count again, and the
    // tip goes once the cursor has left the control.
    void OnTipTimer();

    // The character position under a point of the viewport.
    int PositionAt(const QPoint& viewportPoint) const;

protected:
    // The tip of the line at a character position; false hides the tip.
    virtual bool LineInfoAt(int position, InfoTipText& tip);

    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void FollowEnd();

    CInfoTip* m_tip;
    int m_rememberedLine = -1;
    bool m_tracking = true;
    bool m_followEnd = true;
    QBasicTimer m_tipTimer;
};
