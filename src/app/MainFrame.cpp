#include "app/MainFrame.h"

#include "app/ViewManager.h"
#include "app/WindowManager.h"
#include "chat/ChildFrame.h"
#include "framework/Application.h"
#include "framework/WindowTitle.h"
#include "res/Icons.h"
#include "res/Menus.h"
#include "res/Resource.h"
#include "res/Strings.h"

#include <QApplication>
#include <QPalette>

namespace {

// The lock panes are the framework's.
static_assert(res::ID_INDICATOR_CAPS == framework::MdiMainFrame::kIndicatorCaps);
static_assert(res::ID_INDICATOR_NUM == framework::MdiMainFrame::kIndicatorNum);
static_assert(res::ID_INDICATOR_SCRL == framework::MdiMainFrame::kIndicatorScroll);

constexpr std::array<QRgb, 12> kChatColors = {
    qRgb(0, 0, 0),       // Noir
    qRgb(0, 0, 255),     // Bleu
    qRgb(255, 0, 0),     // Rouge
    qRgb(255, 140, 220), // Rose
    qRgb(255, 128, 0),   // Orange
    qRgb(128, 128, 128), // Gris
    qRgb(0, 0, 128),     // Bleu Nuit
    qRgb(192, 0, 0),     // Bordeau
    qRgb(0, 255, 0),     // Vert
    qRgb(128, 0, 128),   // Mauve
    qRgb(192, 192, 0),   // Or
    qRgb(0, 0, 0),       // Arc-en-ciel: drawn per character
};

// The 25 system colours, in their classic order, from the style's palette.
std::array<QColor, 25> SystemColors(const QPalette& p)
{
    using P = QPalette;
    return {
        p.color(P::Button),                     // scroll bar
        p.color(P::Window),                     // desktop
        p.color(P::Highlight),                  // active caption
        p.color(P::Mid),                        // inactive caption
        p.color(P::Window),                     // menu
        p.color(P::Base),                       // window
        p.color(P::Shadow),                     // window frame
        p.color(P::WindowText),                 // menu text
        p.color(P::Text),                       // window text
        p.color(P::HighlightedText),            // caption text
        p.color(P::Mid),                        // active border
        p.color(P::Midlight),                   // inactive border
        p.color(P::Dark),                       // application workspace
        p.color(P::Highlight),                  // highlight
        p.color(P::HighlightedText),            // highlighted text
        p.color(P::Button),                     // button face
        p.color(P::Dark),                       // button shadow
        p.color(P::Disabled, P::Text),          // grey text
        p.color(P::ButtonText),                 // button text
        p.color(P::Inactive, P::WindowText),    // inactive caption text
        p.color(P::Light),                      // button highlight
        p.color(P::Shadow),                     // 3-D dark shadow
        p.color(P::Midlight),                   // 3-D light
        p.color(P::ToolTipText),                // info text
        p.color(P::ToolTipBase),                // info background
    };
}

} // namespace

CMainFrame::CMainFrame()
{
    for (std::size_t i = 0; i < kChatColors.size(); ++i)
        m_palette[i] = QColor(kChatColors[i]);
    const auto system = SystemColors(QApplication::palette());
    for (std::size_t i = 0; i < system.size(); ++i)
        m_palette[kChatColors.size() + i] = system[i];
}

CMainFrame::~CMainFrame() = default;

CMainFrame* CMainFrame::Get()
{
    framework::Application* app = framework::Application::Instance();
    return app ? qobject_cast<CMainFrame*>(app->MainWindow()) : nullptr;
}

QColor CMainFrame::ChatColor(int index)
{
    if (index < 0 || index >= int(kChatColors.size()))
        return QColor(Qt::black);
    return QColor(kChatColors[std::size_t(index)]);
}

QColor CMainFrame::PaletteColor(int index) const
{
    if (index < 0 || index >= int(m_palette.size()))
        return QColor(Qt::black);
    return m_palette[std::size_t(index)];
}

bool CMainFrame::LoadFrame()
{
    setObjectName(QString::number(res::IDR_MAINFRAME));
    setWindowIcon(res::AppIcon());
    framework::SetPlainWindowTitle(*this, res::LoadString(res::IDR_MAINFRAME));
    LoadMenu(res::MainMenu(), res::MainAccelerators());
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
    if (!CreateStatusBar(panes, res::LoadString(res::AFX_IDS_IDLEMESSAGE)))
        return false;
    // No count has been reported yet: blank. The lock panes follow the keyboard.
    EnablePane(res::ID_INDICATOR_CONNECTED, false);
    setDockNestingEnabled(true);
    m_windowManager = std::make_unique<CWindowManager>(*this);
    m_windowManager->Install(res::ID_VIEW_TAB_BAR);
    StartTimer();
    return true;
}

void CMainFrame::ShowAtStartUp(unsigned showCommand)
{
    if (m_windowManager)
        m_windowManager->RestoreWindowPlacement(showCommand);
    else
        show();
}

void CMainFrame::OnClose()
{
    m_closing = true;
    BeforeClose();
    if (m_windowManager)
        m_windowManager->SaveWindowPlacement();
    MdiMainFrame::OnClose();
}

void CMainFrame::RedrawTabs()
{
    if (m_windowManager && m_windowManager->ViewManager())
        m_windowManager->ViewManager()->RedrawTabs();
}

framework::CommandTarget* CMainFrame::FirstCommandTarget() const
{
    return m_windowManager.get();
}

void CMainFrame::OnIdleUpdate()
{
    MdiMainFrame::OnIdleUpdate();
    if (m_windowManager && m_windowManager->ViewManager())
        m_windowManager->ViewManager()->OnIdleUpdate();
    // The connected-users pane follows the active chat window; with none, it is blank.
    if (auto* frame = qobject_cast<CChildFrame*>(ActiveFrame()))
        frame->OnUpdateConnectedPane();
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
    case res::ID_AUTO_UPDATE:
    case res::ID_GENERAL_OPTIONS:
        // Offered in the menu but never available.
        ui.Enable(false);
        return true;
    case res::ID_AUTO_EJECT:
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
    default:
        return MdiMainFrame::OnCommand(id);
    }
}
