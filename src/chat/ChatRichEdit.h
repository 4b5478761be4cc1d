#pragma once

#include "chat/ChatLine.h"
#include "controls/InfoTip.h"

#include <QBasicTimer>
#include <QTextCursor>
#include <QTextEdit>

#include <string>
#include <vector>

// The read-only text of a chat window. It appends Windows-1252 text in the
// chat palette's colours, in sizes that stand for the speaking modes, with
// the rainbow colour and the wave mode formatted character by character, and
// bold for highlighted lines. Text is always inserted as plain characters
// with a format, never read as markup. Hovering over a line shows a tip
// about its sender when the window's document gives one.
//
// Character positions count every character once and every line break once,
// so a "\r\n" that ends a line is one position.
//
// At the end of the text the view follows new lines; scrolled up, it stays
// on the text the user reads, whatever is added or removed around it.
class CChatRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit CChatRichEdit(QWidget* parent = nullptr);

    // Edits made while one of these is alive are one change of the text,
    // laid out once; the view then stays on the same text or, at the end,
    // follows it.
    class EditBatch {
    public:
        explicit EditBatch(CChatRichEdit& edit);
        ~EditBatch();
        EditBatch(const EditBatch&) = delete;
        EditBatch& operator=(const EditBatch&) = delete;

    private:
        CChatRichEdit& m_edit;
        QTextCursor m_batch;
        QTextCursor m_top; // the character at the top of the view
        int m_topY = 0;    // and where it was shown
    };

    // Appends text at the end: colour is a palette index (11 the rainbow),
    // mode a speaking mode (3 the wave). The rainbow and the wave format the
    // first 4 096 characters one by one; the rest keeps the last format.
    void Append(const std::string& text, int colour, int mode, bool bold);
    // Append with "\r\n" after the text; a view at the end follows the new line.
    void AppendLine(const std::string& text, int colour, int mode, bool bold);
    // Gives the characters from first up to (not including) last the palette colour.
    void ColourRange(int first, int last, int colour);
    // Gives each line's pseudonym and its "> " the colour of the line's
    // category, all in one edit.
    void RecolourPseudonyms(const ChatLineRefs& lines);
    // Back to the end of the text, following new lines from there.
    void ScrollToEnd();
    bool FollowsEnd() const { return m_followEnd; }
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
    // What comes before a line's text: its pseudonym and "> ", or nothing for a notice.
    static int PrefixLength(const ChatLine& line);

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
    int m_batchDepth = 0;
    QBasicTimer m_tipTimer;
};
