#pragma once

#include "framework/CommandTarget.h"
#include "framework/LockIndicators.h"
#include "framework/MenuTable.h"

#include <QKeyCombination>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <vector>

class QKeyEvent;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace framework {

class Document;
class FormView;
class MdiChildFrame;

// The main window: an MDI area of child frames, a menu bar built from a menu
// table (a child frame's template may bring a menu of its own), accelerators,
// a status bar of panes (with the keyboard's lock lights), and the routing of
// commands.
class MdiMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    MdiMainFrame();
    ~MdiMainFrame() override;

    QMdiArea* MdiClient() const { return m_mdiArea; }

    // Builds the default menu and the accelerator table. Accelerators are
    // translated before the control with the focus sees the key: a key of
    // the table whose command is enabled runs the command and goes no further.
    void LoadMenu(const MenuTable& menu, const std::vector<AcceleratorEntry>& accelerators);
    // The menu bar's pop-up menus, in order (for inspection).
    QList<QMenu*> Menus() const;

    // Status bar: the message pane (id 0, stretching) and fixed panes sized
    // to fit their measure text, which is also their text while they are
    // enabled. The lock-key panes (kIndicatorCaps, kIndicatorNum,
    // kIndicatorScroll) follow the keyboard. False when the bar cannot be made.
    struct PaneEntry {
        int id;
        QString measureText;
    };
    bool CreateStatusBar(const std::vector<PaneEntry>& panes, const QString& idleMessage);
    // A disabled pane shows no text.
    void SetPaneText(int id, const QString& text);
    void EnablePane(int id, bool enabled);
    QString PaneText(int id) const; // what the pane shows now
    std::vector<int> PaneIds() const;

    static constexpr int kIndicatorCaps = 59137;
    static constexpr int kIndicatorNum = 59138;
    static constexpr int kIndicatorScroll = 59139;
    // Where the lock lights are read from; nullptr leaves those panes blank.
    void SetLockIndicatorReader(std::unique_ptr<LockIndicatorReader> reader);
    // Reads the lock lights and shows each lit one's pane.
    void UpdateLockIndicators();

    // The active child window: the one the area last activated, still known
    // while the program is inactive (the area then reports none).
    MdiChildFrame* ActiveFrame() const;
    Document* GetActiveDocument() const;
    FormView* GetActiveView() const;
    std::vector<MdiChildFrame*> ChildFrames() const;

    // From the moment a child window starts to become the active one (or to
    // be maximised or restored) until the program is idle again: the focus
    // passes through other controls meanwhile.
    bool IsSwitchingWindows() const { return m_switching; }

    // Puts a new frame into the area at its default size and shows it, as
    // the active window or (activate false, with an active window) just
    // behind the active window, which stays active and keeps its state.
    void ShowNewFrame(MdiChildFrame* frame, bool activate);

    // Runs a command through the active view, its document, its frame, this
    // window and the application; false when nobody handles it or it is disabled.
    bool RouteCommand(int id);
    // The command's state as the targets report it; disabled when nobody handles it.
    CmdUI CommandState(int id);
    // Refreshes the enabled and checked state of every menu item.
    void UpdateCommandStates();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CmdUI& ui) override;

protected:
    // The status line prompt of a command.
    virtual QString CommandPromptText(int id) const;
    // The application's name at the head of the caption.
    virtual QString ApplicationTitle() const;
    // Called after the active child window changed and when the program is
    // idle after a change, so that panes and captions follow.
    virtual void OnIdleUpdate();
    // The close request: the default closes every document of the application.
    virtual void OnClose();
    // A target offered every command before the active view; none by default.
    virtual CommandTarget* FirstCommandTarget() const { return nullptr; }

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Sees the events of the whole program: keys (accelerators, lock keys)
    // and child windows being maximised or restored.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Accelerator {
        QKeyCombination key;
        int id;
    };

    std::vector<CommandTarget*> CommandTargets();
    // The command of the accelerator the key event presses, or 0.
    int AcceleratorCommand(const QKeyEvent& key) const;
    // Large enough for the whole form and to read at ease, inside the area.
    void SizeNewFrame(MdiChildFrame* frame);
    // A child window starts to become the active one, or is maximised or
    // restored; the switch ends when the program is next idle, and the
    // active view then takes the focus back.
    void BeginWindowSwitch();
    void EndWindowSwitch();
    void OnChildActivated(QMdiSubWindow* window);
    void InstallMenu(const MenuTable* menu);
    QMenu* BuildPopup(const PopupEntry& popup);
    void TileChildren(bool horizontally);
    void UpdateCaption();

    struct Pane {
        int id;
        QLabel* label;
        QString text;
        bool enabled;
    };

    QMdiArea* m_mdiArea;
    const MenuTable* m_defaultMenu = nullptr;
    const MenuTable* m_currentMenu = nullptr;
    std::map<const MenuTable*, QList<QMenu*>> m_menus; // built once per table
    std::multimap<int, QAction*> m_actions;
    std::vector<Pane> m_panes;
    QLabel* m_messagePane = nullptr;
    QPointer<MdiChildFrame> m_activeFrame;
    bool m_switching = false;
    std::vector<Accelerator> m_accelerators;
    std::unique_ptr<LockIndicatorReader> m_lockReader;
    // Reads the lock lights while the window is active: another program may
    // change them without a key reaching this one.
    QTimer m_lockTimer;
};

} // namespace framework
