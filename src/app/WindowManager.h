#pragma once

#include "framework/CommandTarget.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class CViewManager;
class QMdiSubWindow;

namespace framework {
class MdiMainFrame;
}

// Watches the main frame's MDI area and keeps its child windows in order:
// the tab bar with one tab per child window, whether new windows open
// maximised, the main frame's placement from one run to the next, full-screen
// mode, and the commands of the "Fenètres" and "Affichage" menus that act on
// windows. The main frame offers it every command first.
class CWindowManager : public QObject, public framework::CommandTarget {
    Q_OBJECT
public:
    // Show commands, numbered as the platform numbers them.
    enum ShowCommand : unsigned {
        ShowHide = 0,
        ShowNormal = 1,
        ShowMinimized = 2,
        ShowMaximized = 3,
        ShowNoActivate = 4,
        Show = 5,
        Minimize = 6,
        ShowMinNoActive = 7,
        ShowNA = 8,
        Restore = 9,
        ShowDefault = 10,
        ForceMinimize = 11,
    };
    // The one placement flag written: restore to maximised.
    static constexpr unsigned kRestoreToMaximized = 2;

    // The main frame's placement as "WindowPos" stores it: flags, show
    // command, minimised and maximised positions, and the normal rectangle
    // (left, top, right, bottom; right and bottom just outside).
    struct Placement {
        unsigned flags = 0;
        unsigned showCommand = ShowNormal;
        QPoint minPosition{-1, -1};
        QPoint maxPosition{-1, -1};
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    // "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
    static QString FormatPlacement(const Placement& placement);
    // The first ten numbers of the text; anything after them is ignored.
    // Nothing when they cannot all be read.
    static std::optional<Placement> ParsePlacement(const QString& text);

    // Reads "Maximize" from the settings store.
    explicit CWindowManager(framework::MdiMainFrame& mainFrame);
    ~CWindowManager() override;

    // Starts watching the MDI area and creates the tab bar with that id.
    void Install(int tabBarId);

    CViewManager* ViewManager() const;
    // The tab bar follows the windows' titles and the active window
    // (CViewManager::OnIdleUpdate); nothing before Install.
    void UpdateTabBar();
    // Repaints the tabs, so that activity marks show.
    void RedrawTabs();

    // Start-up: the saved placement and bar state if there are any, shown
    // with the start-up show command unless that is ShowNormal.
    void RestoreWindowPlacement(unsigned showCommand);
    // Closing: leaves full screen, then writes "Maximize", "WindowPos" and
    // the bar state.
    void SaveWindowPlacement();
    void ToggleFullScreen();
    bool IsFullScreen() const { return m_fullScreen; }
    bool MaximizeNewWindows() const { return m_maximizeNew; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, framework::CmdUI& ui) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnChildCreated(QMdiSubWindow* frame);
    void OnChildActivated(QMdiSubWindow* frame);
    void OnChildDestroyed(QObject* child);
    void OnEmptyAreaMenu(const QPoint& globalPos);
    void EnterFullScreen();
    void LeaveFullScreen();
    void ShowWithCommand(unsigned showCommand, unsigned flags);
    void WriteMaximize();
    void SaveBarState();
    void LoadBarState();

    framework::MdiMainFrame& m_mainFrame;
    QPointer<CViewManager> m_viewManager;
    QPointer<QWidget> m_viewport;
    bool m_maximizeNew = false;
    bool m_fullScreen = false;
    // Sees the keys of the whole program while full screen is on.
    std::unique_ptr<QObject> m_escapeWatcher;
    // Saved when full screen starts.
    bool m_statusBarWasVisible = true;
    bool m_wasMaximized = false;
    QRect m_normalGeometry;
    // Child windows created but never active yet: they open maximised when
    // the flag is on.
    std::vector<QPointer<QMdiSubWindow>> m_unseen;
};
