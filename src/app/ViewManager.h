#pragma once

#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <vector>

class CViewTabCtrl;
class QMdiSubWindow;

namespace framework {
class MdiMainFrame;
struct PopupItem;
}

// The window tab bar: a tool bar of the main frame, docked at the top or the
// bottom or floating, with one tab per child window. Tabs are grouped by
// window kind (debug, room directory, connected users, friends, rooms,
// private dialogues, file transfers) and keep their creation order within a
// kind. Its menus send their commands through the main frame.
class CViewManager : public QToolBar {
    Q_OBJECT
public:
    CViewManager(framework::MdiMainFrame& mainFrame, int id);

    // A new child window and its window kind; it gets its place in the tab order.
    void AddTab(QMdiSubWindow* frame, int kind);
    // Removes the child window's tab. Only the pointer's identity is used,
    // so a window being destroyed can be passed.
    void RemoveTab(const QObject* frame);

    int TabCount() const { return int(m_tabs.size()); }
    QMdiSubWindow* TabFrame(int index) const;
    // The tab of a child window (compared by identity only), or -1.
    int TabIndex(const QObject* frame) const;
    // The number of tabs of each window kind, indexed by kind.
    const std::vector<int>& KindCounts() const { return m_kindCounts; }
    CViewTabCtrl* TabCtrl() const { return m_strip; }

    // Titles follow the windows' captions and the selection follows the
    // active window; the strip is hidden while no child window is active.
    // Runs when the program is idle after a change.
    void OnIdleUpdate();
    // Repaints the tabs, so that activity marks show.
    void RedrawTabs();

    // Shows a pop-up menu whose entries take their state from the main
    // frame's command routing, and runs the command chosen there.
    static void RunCommandMenu(framework::MdiMainFrame& mainFrame, std::vector<framework::PopupItem> items,
                               const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Tab {
        const QObject* identity;
        QPointer<QMdiSubWindow> frame;
        QString title;
    };

    void ScheduleIdleUpdate();
    void ActivateTab(int index);
    void OnTabContextMenu(int index, const QPoint& globalPos);

    framework::MdiMainFrame& m_mainFrame;
    CViewTabCtrl* m_strip;
    std::vector<Tab> m_tabs;
    std::vector<int> m_kindCounts;
    QTimer m_idleTimer;
};
