/*
 * Sets up the application's main MDI frame and passes idle updates and commands on. LoadFrame
 * names it, gives it its icon, title and menus, then OnCreate builds the status bar and installs
 * the window manager for the tab bar and window placement. The window manager gets the first turn
 * at commands; the active chat child frame fills the connected-users pane. Ids this frame does not
 * handle go to the framework base class.
 */
#include "app/MainFrame.h"

#include "app/WindowManager.h"
#include "chat/ChildFrame.h"
#include "framework/Application.h"
#include "framework/WindowTitle.h"
#include "res/Icons.h"
#include "res/Menus.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "settings/GeneralOptionsDialog.h"

namespace {

// The lock panes are the framework's.
static_assert(res::ID_INDICATOR_CAPS == framework::MdiMainFrame::kIndicatorCaps);
static_assert(res::ID_INDICATOR_NUM == framework::MdiMainFrame::kIndicatorNum);
static_assert(res::ID_INDICATOR_SCRL == framework::MdiMainFrame::kIndicatorScroll);

} // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

CMainFrame* CMainFrame::Get()
{
    framework::Application* app = framework::Application::Instance();
    // Null when there is no application or its main window is not a CMainFrame.
    return app ? qobject_cast<CMainFrame*>(app->MainWindow()) : nullptr;
}

bool CMainFrame::LoadFrame()
{
    setObjectName(QString::number(res::IDR_MAINFRAME));
    setWindowIcon(res::AppIcon());
    framework::SetPlainWindowTitle(*this, res::LoadString(res::IDR_MAINFRAME));
    LoadMenu(res::MainMenu(), res::MainAccelerators());
    // The menu is loaded before OnCreate, whose result becomes LoadFrame's.
    return OnCreate();
}

bool CMainFrame::OnCreate()
{
    const std::vector<PaneEntry> panes = {
        {res::ID_SEPARATOR, {}},
        {res::ID_INDICATOR_CONNECTED, res::LoadString(res::ID_INDICATOR_CONNECTED)},
        {res::ID_INDICATOR_CAPS, res::LoadString(res::ID_INDICATOR_CAPS)},
        {res::ID_INDICATOR_NUM, res::LoadString(res::ID_INDICATOR_NUM)},
        {res::ID_INDICATOR_SCRL, res::LoadString(res::ID_INDICATOR_SCRL)},
    };
    // A status bar that cannot be made makes OnCreate, and so LoadFrame, return false.
    if (!CreateStatusBar(panes, res::LoadString(res::AFX_IDS_IDLEMESSAGE)))
        return false;
    // No count has been reported yet: blank. The lock panes follow the keyboard.
    EnablePane(res::ID_INDICATOR_CONNECTED, false);
    setDockNestingEnabled(true);
    // Made only here, after the status bar succeeds, so every other method checks it for null.
    m_windowManager = std::make_unique<CWindowManager>(*this);
    m_windowManager->Install(res::ID_VIEW_TAB_BAR);
    StartTimer();
    return true;
}

void CMainFrame::ShowAtStartUp(unsigned showCommand)
{
    // Without a window manager there is no saved placement to restore: the frame is just shown.
    if (m_windowManager)
        m_windowManager->RestoreWindowPlacement(showCommand);
    else
        show();
}

void CMainFrame::OnClose()
{
    // Set before BeforeClose runs and before the placement is saved, which both happen ahead of
    // the base close.
    m_closing = true;
    BeforeClose();
    if (m_windowManager)
        m_windowManager->SaveWindowPlacement();
    MdiMainFrame::OnClose();
}

void CMainFrame::RedrawTabs()
{
    if (m_windowManager)
        m_windowManager->RedrawTabs();
}

framework::CommandTarget* CMainFrame::FirstCommandTarget() const
{
    // Null until OnCreate installs the window manager.
    return m_windowManager.get();
}

void CMainFrame::OnIdleUpdate()
{
    MdiMainFrame::OnIdleUpdate();
    if (m_windowManager)
        m_windowManager->UpdateTabBar();
    // The connected-users pane follows the active chat window; with none, it is blank.
    if (auto* frame = qobject_cast<CChildFrame*>(ActiveFrame()))
        frame->OnUpdateConnectedPane(*this, ConnectedCount());
    else
        EnablePane(res::ID_INDICATOR_CONNECTED, false);
}

QString CMainFrame::CommandPromptText(int id) const
{
    return res::CommandPrompt(id);
}

bool CMainFrame::OnUpdateCommand(int id, framework::CmdUI& ui)
{
    switch (id) {
    case res::ID_GENERAL_OPTIONS:
        ui.Enable(true);
        return true;
    case res::ID_AUTO_UPDATE:
        // Offered in the menu but never available.
        ui.Enable(false);
        return true;
    case res::ID_AUTO_EJECT:
        // Enabled whenever a child frame is active, though OnCommand does nothing with it.
        ui.Enable(ActiveFrame() != nullptr);
        return true;
    default:
        return MdiMainFrame::OnUpdateCommand(id, ui);
    }
}

bool CMainFrame::OnCommand(int id)
{
    switch (id) {
    case res::ID_AUTO_EJECT:
        return true; // does nothing
    case res::ID_GENERAL_OPTIONS: {
        CGeneralOptionsDialog dialog(this);
        dialog.DoModal();
        return true;
    }
    default:
        return MdiMainFrame::OnCommand(id);
    }
}
