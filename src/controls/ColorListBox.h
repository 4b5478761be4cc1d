#pragma once

#include "controls/InfoTip.h"

#include <QBasicTimer>
#include <QColor>
#include <QListView>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One coloured part of an entry's text: byte offset and length in the
// Windows-1252 text, and its colour.
struct ColorRun {
    std::size_t start = 0;
    std::size_t length = 0;
    QColor colour;
};

// One entry of a coloured-run list: its text (Windows-1252), the key of what
// it stands for, a value for lists that sort by number, and its runs.
struct ColorEntry {
    std::string text;
    std::string key;
    int sortValue = 0;
    std::vector<ColorRun> runs;
};

// A list box whose entries are texts made of coloured runs, each with a key.
// A sorted list places every new entry by comparing the entry itself with the
// stored ones (Compare), so subclasses choose their order. Every list owns an
// info tip; the lists that describe users drive it on hover.
class CColorListBox : public QListView {
    Q_OBJECT
public:
    explicit CColorListBox(QWidget* parent = nullptr, bool sorted = true);
    ~CColorListBox() override;

    // Adds the entry at its sorted place (at the end when the list does not
    // sort); the list owns it from then on. -1 for a missing entry or one
    // without runs.
    int AddEntry(std::unique_ptr<ColorEntry> entry);
    // An entry of one run covering the whole text, with an empty key.
    int AddText(const std::string& text, const QColor& colour);
    // Replaces every entry at once, in the order AddEntry one by one would
    // give (sorted lists sort, equal entries keep their order; missing
    // entries and entries without runs are left out), at the cost of one
    // sort: a list of thousands fills without a quadratic insertion.
    void SetEntries(std::vector<std::unique_ptr<ColorEntry>> entries);

    int GetCount() const;
    const ColorEntry* GetEntry(int index) const;
    std::string GetText(int index) const;
    std::string GetKey(int index) const;
    // The first item whose key equals key (exact bytes), or -1.
    int FindKey(const std::string& key) const;
    // Frees the entry at index; false when there is none.
    bool DeleteString(int index);
    // Empties the list, freeing every entry.
    void ResetContent();

    int GetCurSel() const;
    // Selects without telling the owner (as a program does).
    void SetCurSel(int index);
    // The item under a point of the list's viewport, or -1.
    int ItemFromPoint(const QPoint& viewportPoint) const;
    // The item's rectangle in the viewport.
    QRect ItemRect(int index) const;

    // The colour a run of that colour is drawn in: darker when the colour
    // option asks for readable colours and it is too pale on the list.
    QColor DrawnColour(const QColor& colour) const;

    CInfoTip& Tip() { return *m_tip; }
    bool IsSorted() const { return m_sorted; }

    // Hover tips: while the mouse is over an entry, the provider is asked for
    // the tip of the entry's key (false: no tip). Without a provider the list
    // shows none.
    using TipProvider = std::function<bool(const std::string& key, InfoTipText& tip)>;
    void SetTipProvider(TipProvider provider);
    bool IsTracking() const { return m_tracking; }
    int RememberedItem() const { return m_rememberedItem; }
    // One tick of the tip's 100 ms timer: mouse moves count again, and the
    // tip goes once the cursor has left the list.
    void OnTipTimer();
    // Hides the tip and forgets the entry it was for.
    void HideTip();

signals:
    // The user moved the selection (mouse or keyboard); not sent for SetCurSel.
    void selChange();
    void dblClk(int index);

protected:
    // Negative when a goes before b, positive when after, 0 when equal. The
    // default orders by text, ignoring case, as a sorted list of strings does.
    virtual int Compare(const ColorEntry& a, const ColorEntry& b) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    class Model;
    class Delegate;

    Model* m_model;
    CInfoTip* m_tip;
    bool m_sorted;
    bool m_programmatic = false;
    TipProvider m_tipProvider;
    bool m_tracking = true;
    int m_rememberedItem = -1;
    QBasicTimer m_tipTimer;
};
