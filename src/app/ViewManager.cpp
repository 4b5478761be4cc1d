#include "app/ViewManager.h"

#include "app/ViewTabCtrl.h"
#include "framework/MdiChildFrame.h"
#include "framework/MdiMainFrame.h"
#include "framework/Prompts.h"
#include "framework/WindowTitle.h"
#include "res/Resource.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <numeric>

namespace {

// The seven window kinds keep their own group; anything else goes last.
constexpr int kKnownKinds = 7;

std::size_t KindSlot(int kind)
{
    return kind >= 0 && kind < kKnownKinds ? std::size_t(kind) : std::size_t(kKnownKinds);
}

// Menu entries that only name the menu; never chosen.
constexpr int kTitleEntry = -1;

} // namespace

CViewManager::CViewManager(framework::MdiMainFrame& mainFrame, int id)
    : QToolBar(&mainFrame),
      m_mainFrame(mainFrame),
      m_strip(new CViewTabCtrl(this))
{
    setObjectName(QString::number(id));
    setWindowTitle(QStringLiteral("Gestionnaire de Fenêtres"));
    setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    setMovable(true);
    setFloatable(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    addWidget(m_strip);
    m_strip->hide(); // until a child window is active

    connect(m_strip, &QTabBar::tabBarClicked, this, &CViewManager::ActivateTab);
    connect(m_strip, &CViewTabCtrl::tabContextMenu, this, &CViewManager::OnTabContextMenu);

    // Floating, the bar would be as wide as every tab side by side: it
    // starts at half that, and the tabs narrow down to fit.
    connect(this, &QToolBar::topLevelChanged, this, [this](bool floating) {
        if (floating)
            QTimer::singleShot(0, this, [this] {
                if (isFloating())
                    resize(qMax(minimumSizeHint().width(), width() / 2), height());
            });
    });

    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    connect(&m_idleTimer, &QTimer::timeout, this, &CViewManager::OnIdleUpdate);
}

QMdiSubWindow* CViewManager::TabFrame(int index) const
{
    return index >= 0 && index < TabCount() ? m_tabs[std::size_t(index)].frame.data() : nullptr;
}

int CViewManager::TabIndex(const QObject* frame) const
{
    for (int index = 0; index < TabCount(); ++index)
        if (m_tabs[std::size_t(index)].identity == frame)
            return index;
    return -1;
}

void CViewManager::AddTab(QMdiSubWindow* frame, int kind)
{
    if (!frame)
        return;
    const std::size_t slot = KindSlot(kind);
    if (m_kindCounts.size() < slot + 1)
        m_kindCounts.resize(slot + 1, 0);
    ++m_kindCounts[slot];
    // After every tab of this kind and of the kinds before it.
    const int index = std::accumulate(m_kindCounts.begin(), m_kindCounts.begin() + std::ptrdiff_t(slot) + 1, 0) - 1;

    const QString title = framework::PlainWindowTitle(*frame);
    m_tabs.insert(m_tabs.begin() + index, Tab{frame, frame, title});
    m_strip->InsertItem(index, title, kind, frame);
    connect(frame, &QWidget::windowTitleChanged, this, &CViewManager::ScheduleIdleUpdate);
    ScheduleIdleUpdate();
}

void CViewManager::RemoveTab(const QObject* frame)
{
    for (int index = 0; index < TabCount();) {
        if (m_tabs[std::size_t(index)].identity != frame) {
            ++index;
            continue;
        }
        if (QMdiSubWindow* alive = m_tabs[std::size_t(index)].frame)
            disconnect(alive, nullptr, this, nullptr);
        m_tabs.erase(m_tabs.begin() + index);
        m_strip->RemoveItem(index);
        // The kind whose group held the tab loses one.
        int sum = 0;
        for (std::size_t kind = 0; kind < m_kindCounts.size(); ++kind) {
            sum += m_kindCounts[kind];
            if (sum >= index + 1) {
                --m_kindCounts[kind];
                break;
            }
        }
        while (!m_kindCounts.empty() && m_kindCounts.back() == 0)
            m_kindCounts.pop_back();
    }
    ScheduleIdleUpdate();
}

void CViewManager::ScheduleIdleUpdate()
{
    m_idleTimer.start();
}

void CViewManager::OnIdleUpdate()
{
    m_idleTimer.stop();
    const QMdiSubWindow* active = m_mainFrame.ActiveFrame();
    if (!active) {
        m_strip->hide();
        return;
    }
    if (m_strip->isHidden())
        m_strip->show();

    int activeIndex = -1;
    for (int index = 0; index < TabCount(); ++index) {
        Tab& tab = m_tabs[std::size_t(index)];
        if (!tab.frame)
            continue;
        const QString title = framework::PlainWindowTitle(*tab.frame);
        if (title != tab.title) {
            tab.title = title;
            m_strip->SetItemTitle(index, title);
            m_strip->update();
        }
        if (tab.frame == active)
            activeIndex = index;
    }
    if (activeIndex != m_strip->Selected())
        m_strip->SetSelected(activeIndex);
}

void CViewManager::RedrawTabs()
{
    m_strip->RequestRedraw();
}

void CViewManager::ActivateTab(int index)
{
    QMdiSubWindow* frame = TabFrame(index);
    if (!frame)
        return;
    if (!frame->isMaximized())
        frame->showNormal();
    m_mainFrame.MdiClient()->setActiveSubWindow(frame);
    OnIdleUpdate();
}

void CViewManager::OnTabContextMenu(int index, const QPoint& globalPos)
{
    ActivateTab(index);
    RunCommandMenu(m_mainFrame, {{kTitleEntry, QStringLiteral("Activer la Barre d'onglets"), false, true},
             {},
             {res::ID_FILE_CLOSE, QStringLiteral("&Fermer")}},
            globalPos);
}

void CViewManager::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    RunCommandMenu(m_mainFrame, {{kTitleEntry, QStringLiteral("Afficher la Barre d'onglets"), false, true},
             {},
             {res::ID_VIEW_TAB_BAR, QStringLiteral("&Barre d'onglets")},
             {res::ID_WINDOW_FULLSCREEN, QStringLiteral("Plein &Ecran")},
             {},
             {res::ID_WINDOW_ARRANGE, QStringLiteral("&Réorganiser les Icônes")},
             {res::ID_WINDOW_CASCADE, QStringLiteral("&Fenètres en Cascade")},
             {res::ID_WINDOW_TILE_HORZ, QStringLiteral("Mosaïque &Horizontale")},
             {res::ID_WINDOW_TILE_VERT, QStringLiteral("Mosaïque Ver&ticale")},
             {},
             {res::ID_WINDOW_NEXT, QStringLiteral("Fenètre &Suivante")},
             {res::ID_WINDOW_PREVIOUS, QStringLiteral("Fenètre &Précédente")}},
            event->globalPos());
}

void CViewManager::RunCommandMenu(framework::MdiMainFrame& mainFrame, std::vector<framework::PopupItem> items,
                                  const QPoint& globalPos)
{
    for (framework::PopupItem& item : items)
        if (item.id > 0) {
            const framework::CmdUI state = mainFrame.CommandState(item.id);
            item.enabled = state.enabled;
            item.checked = state.checked;
        }
    const int chosen = framework::prompts().PopupMenu(items, globalPos);
    if (chosen > 0)
        mainFrame.RouteCommand(chosen);
}
