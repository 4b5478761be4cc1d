#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <array>
#include <vector>

class QMdiSubWindow;

namespace framework {
class Document;
}

// The tab strip of the window tab bar: one flat button per child window,
// drawn by this class with the window kind's icon and the title. The
// selected tab reads blue on the button face; a tab whose document has
// unseen activity reads grey on gold; one with only unseen new text reads
// black in italics on the face. It never takes the focus.
class CViewTabCtrl : public QTabBar {
    Q_OBJECT
public:
    explicit CViewTabCtrl(QWidget* parent);

    // The tab items: title, window kind (the image number) and child window.
    void InsertItem(int index, const QString& title, int kind, QMdiSubWindow* frame);
    void RemoveItem(int index);
    void SetItemTitle(int index, const QString& title);
    QString ItemTitle(int index) const;
    int ItemKind(int index) const;
    QMdiSubWindow* ItemFrame(int index) const;

    // The tab drawn as selected (the active window's), or -1 for none.
    void SetSelected(int index);
    int Selected() const { return m_selected; }

    // Repaints the strip at the next pass of the event loop; a request
    // while one is pending adds nothing (a busy room asks for every line).
    void RequestRedraw();

    // The tool tip of a tab: its document's title, "Sans titre" when empty,
    // at most 79 characters.
    QString ToolTipText(int index) const;

    QColor SelectedTextColor() const { return m_selectedText; }
    QColor OtherTextColor() const { return m_otherText; }
    QColor ActivityColor() const { return m_activity; }
    QColor NewTextColor() const { return m_newText; }

signals:
    // The right button went down on a tab.
    void tabContextMenu(int index, const QPoint& globalPos);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Item {
        QString title;
        int kind;
        QPointer<QMdiSubWindow> frame;
    };

    int TabHeight() const;
    framework::Document* DocumentOf(int index) const;
    const QPixmap& KindPixmap(int kind) const;
    void DrawTab(QPainter& painter, int index);

    std::vector<Item> m_items;
    QColor m_selectedText;
    QColor m_otherText;
    QColor m_activity;
    QColor m_newText;
    int m_selected = -1;
    int m_hotIndex = -1;
    bool m_redrawPending = false;
    // Icons of kinds 0 to 6 and, last, of any other kind; drawn on first use.
    mutable std::array<QPixmap, 8> m_kindPixmaps;
};
