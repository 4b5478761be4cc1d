#pragma once

#include "chat/ChatLine.h"
#include "chat/ChatLineLayouts.h"
#include "chat/ChatTextModel.h"
#include "controls/InfoTip.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <string>
#include <vector>

class CChatFindBar;
class QShortcut;

// The read-only text of a chat window. It appends Windows-1252 text in the
// chat palette's colours, in sizes that stand for the speaking modes, with
// the rainbow colour and the wave mode formatted character by character, and
// bold for highlighted lines. Text is always kept as plain characters with
// their runs of style, never read as markup. Hovering over a line shows a tip
// about its sender when the window's document gives one; the mouse selects
// text, which Ctrl+C and the context menu copy.
//
// The lines live in a model (CChatTextModel); only the lines in view are
// laid out and painted, each once until it changes, so a flood of lines
// costs little more than keeping their text. The view's geometry (the
// scroll bar, the end of the text) is brought up to date once per pass of
// the event loop, or at once when a caller asks where things are.
//
// Character positions count every character once and every line break once,
// so a "\r\n" that ends a line is one position.
//
// At the end of the text the view follows new lines; scrolled up, it stays
// on the text the user reads, whatever is added or removed around it.
//
// Web addresses are underlined and open in the browser on a click. Ctrl+F
// (anywhere in the window that holds the control) opens a find bar under
// the text. A thin line marks where the text that arrived while the window
// was not active begins.
class CChatRichEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CChatRichEdit(QWidget* parent = nullptr);
    ~CChatRichEdit() override;

    // Edits made while one of these is alive are one change of the text
    // (one contentsChange); the view then stays on the same text or, at the
    // end, follows it.
    class EditBatch {
    public:
        explicit EditBatch(CChatRichEdit& edit);
        ~EditBatch();
        EditBatch(const EditBatch&) = delete;
        EditBatch& operator=(const EditBatch&) = delete;

    private:
        CChatRichEdit& m_edit;
    };

    // Appends text at the end: colour is a palette index (11 the rainbow),
    // mode a speaking mode (3 the wave). The rainbow and the wave format the
    // first 4 096 characters one by one; the rest keeps the last format.
    void Append(const std::string& text, int colour, int mode, bool bold);
    // Append for text already in the form it is shown in (no control
    // characters but LF, a CR before an LF as kDropped).
    void AppendShown(const QString& chars, int colour, int mode, bool bold);
    // Append with "\r\n" after the text; a view at the end follows the new line.
    void AppendLine(const std::string& text, int colour, int mode, bool bold);
    // Gives the characters from first up to (not including) last the palette colour.
    void ColourRange(int first, int last, int colour);
    // Draws a colour behind the whole line that holds a position (an invalid
    // colour: none); it stays with the line's text.
    void SetLineBackground(int position, const QColor& colour);
    QColor LineBackground(int position) const;
    // Gives each line's pseudonym and its "> " the colour of the line's
    // category, all in one edit.
    void RecolourPseudonyms(const ChatLineRefs& lines);
    // Back to the end of the text, following new lines from there.
    void ScrollToEnd();
    bool FollowsEnd() const { return m_followEnd; }
    // Erases the whole text.
    void Clear();
    // The number of characters of the text: where the next line starts.
    int TextLength() const { return m_model.Length(); }
    // Removes the first count characters (the oldest lines) in one edit.
    void RemoveHead(int count);
    // Inserts text at a character position with a colour, mode and weight
    // (no rainbow or wave: a stamp is one run).
    void InsertAt(int position, const std::string& text, int colour, int mode, bool bold);
    // Removes count characters from a character position.
    void RemoveAt(int position, int count);

    // The whole text, each line break as "\n".
    QString toPlainText() const { return m_model.PlainText(); }
    bool isReadOnly() const { return true; }
    const CChatTextModel& Model() const { return m_model; }
    // What the character at a position looks like.
    ChatCharFormat FormatAt(int position) const { return m_model.FormatAt(position); }

    // The selection: [SelectionStart(), SelectionEnd()); empty when equal.
    bool HasSelection() const { return m_anchor != m_cursor; }
    int SelectionStart() const { return std::min(m_anchor, m_cursor); }
    int SelectionEnd() const { return std::max(m_anchor, m_cursor); }
    QString SelectedText() const { return m_model.Text(SelectionStart(), SelectionEnd()); }
    void Select(int anchor, int cursor);
    void SelectAll() { Select(0, TextLength()); }
    // Puts the selected text on the clipboard.
    void Copy() const;

    // The window that holds the control became active (true) or stopped
    // being so: on each return the unread marker moves to the first line
    // that arrived while it was away, or goes when none did.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    // The position of the first unread line (the marker is drawn at its
    // top); -1 when there is no marker.
    int UnreadMarker() const { return m_marker; }

    // The colour the character at a position is drawn in (FormatAt tells the
    // colour it has).
    QColor DrawnColourAt(int position);

    // The address a click at a character position opens, empty when the
    // character is not part of a link.
    QString LinkAt(int position);

    // The find bar: Ctrl+F opens it, Escape closes it (the focus going back
    // where it was). Matches ignore case but not accents.
    void OpenFind();
    void CloseFind();
    bool IsFindOpen() const;
    CChatFindBar* FindBar() const { return m_findBar; }
    void SetFindText(const QString& text);
    void FindNext();
    void FindPrevious();
    // The character positions of the matches, in order, and the index of the
    // current one (-1 when none).
    const std::vector<int>& FindMatches();
    int CurrentMatch();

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
    int PositionAt(const QPoint& viewportPoint);
    // Where the character at a position is drawn, in viewport coordinates
    // (its line's row: the character's left edge, one pixel wide).
    QRect CharRect(int position);
    // Scrolls, if needed, so that the character at a position is in view.
    void EnsureVisible(int position);
    // The first line in view, and the top of a line in viewport coordinates.
    int TopLine();
    int LineTop(int line);

signals:
    // Characters [position, position + removed) became [position, position + added);
    // a change of format only has removed == added.
    void contentsChange(int position, int removed, int added);

protected:
    // The tip of the line at a character position; false hides the tip.
    virtual bool LineInfoAt(int position, InfoTipText& tip);

    // The character position under a point of the viewport when the point
    // is on a character, else -1.
    int CharacterAt(const QPoint& viewportPoint);
    // The address of the link under a point of the viewport (empty: none).
    QString LinkUnder(const QPoint& viewportPoint);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Where the view stands: its first line and how far that line is
    // scrolled up out of view.
    struct ScrollPos {
        int line = 0;
        int offset = 0;
        bool operator==(const ScrollPos&) const = default;
    };

    void Changed(int position, int removed, int added);
    // Lines [first, first + count) went; the view stays on its text.
    void LinesGone(int first, int count);
    void Schedule();
    // Repaints the view, at most once a frame while lines keep coming.
    void Repaint();
    // Brings the scroll bar and the followed end up to date.
    void UpdateGeometry(bool repaint = true);
    ScrollPos EndPos();
    void ScrollTo(ScrollPos pos);
    void ScrollBy(int pixels);
    int AvailableHeight() const;
    // The line at a viewport height and the top of that line.
    int LineAtY(int y, int& top);
    void ExtendSelectionTo(const QPoint& viewportPoint);
    void SelectWordAt(int position);
    void CopyToSelectionClipboard() const;
    // An edit turned [position, position + removed) into [position, position + added).
    void MoveMarks(int position, int removed, int added);
    void RunFind();
    void GoToMatch(int index);
    void PlaceFindBar();
    void ApplyOptions();

    CChatTextModel m_model;
    CChatLineLayouts m_layouts;
    CInfoTip* m_tip;
    ScrollPos m_top;
    int m_anchor = 0;
    int m_cursor = 0;
    bool m_selecting = false;
    int m_rememberedLine = -1;
    bool m_tracking = true;
    bool m_followEnd = true;
    bool m_geometryDirty = false;
    bool m_updatePosted = false;
    bool m_settingBar = false;
    int m_batchDepth = 0;
    // The change made in the current batch, merged: old [position, +removed) became new [position, +added).
    bool m_changed = false;
    int m_changePosition = 0;
    int m_changeRemoved = 0;
    int m_changeAdded = 0;
    QBasicTimer m_tipTimer;
    QBasicTimer m_dragTimer;
    QBasicTimer m_frameTimer;
    QElapsedTimer m_sincePaint;
    QPoint m_dragPoint;
    bool m_active = true;
    int m_unreadFrom = -1; // where the text stood when the window stopped being active
    int m_marker = -1;
    CChatFindBar* m_findBar = nullptr;
    QShortcut* m_escape = nullptr;
    QPointer<QWidget> m_findReturn;
    QString m_findText;
    std::vector<int> m_matches;
    int m_current = -1;
    int m_currentPosition = -1; // kept across edits: the match to stay on
    bool m_findDirty = false;
};
