#include "app/WindowManager.h"

#include "app/ViewManager.h"
#include "chat/ChildFrame.h"
#include "framework/MdiChildFrame.h"
#include "framework/MdiMainFrame.h"
#include "framework/Prompts.h"
#include "framework/SettingsStore.h"
#include "res/Icons.h"
#include "res/Menus.h"
#include "res/Resource.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWindow>
#include <QStatusBar>
#include <algorithm>
#include <climits>
#include <functional>

using framework::SettingsStore;

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kMaximizeKey = QStringLiteral("Maximize");
const QString kWindowPosKey = QStringLiteral("WindowPos");
const QString kBarStateKey = QStringLiteral("BarState");
const QString kStatusBarKey = QStringLiteral("StatusBar");

// Beyond this a stored size or position is damaged, not a window.
constexpr int kLargestCoordinate = 32767;

// The bar state lives under the application's profile name.
QString BarSection()
{
    return QCoreApplication::applicationName() + QStringLiteral("-Summary");
}

// Reads one number of the placement text the way "%u" or "%d" does: spaces,
// an optional sign ("-" only where signed), digits. Advances pos past it.
bool ReadNumber(const QString& text, qsizetype& pos, bool isSigned, long long& value)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('+') || (isSigned && text.at(pos) == QLatin1Char('-')))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    const qsizetype start = pos;
    value = 0;
    while (pos < text.size() && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(pos).unicode() - '0');
        if (value > 0xFFFFFFFFLL)
            return false;
        ++pos;
    }
    if (pos == start)
        return false;
    if (negative)
        value = -value;
    return isSigned ? value >= INT_MIN && value <= INT_MAX : true;
}

// A rectangle that the window system can show: not empty, not absurd.
bool IsUsable(const CWindowManager::Placement& placement)
{
    const auto within = [](int v) { return v >= -kLargestCoordinate && v <= kLargestCoordinate; };
    return within(placement.left) && within(placement.top) && within(placement.right) && within(placement.bottom)
        && placement.right > placement.left && placement.bottom > placement.top;
}

// The placement was stored with another screen, size or scale factor: the
// window goes back inside the available area of the screen it is most on
// (the primary one when it is on none), shrunk to fit if need be. margins
// are the window system's frame around the rectangle, when known.
QRect FitToScreen(QRect rect, const QMargins& margins)
{
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (!common.isEmpty() && area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (!best)
        best = QGuiApplication::primaryScreen();
    if (!best)
        return rect;
    const QRect available = best->availableGeometry().marginsRemoved(margins);
    if (available.isEmpty())
        return rect;
    rect.setSize(rect.size().boundedTo(available.size()));
    rect.moveLeft(qBound(available.left(), rect.left(), available.right() - rect.width() + 1));
    rect.moveTop(qBound(available.top(), rect.top(), available.bottom() - rect.height() + 1));
    return rect;
}

// Calls back on every key press it sees; it never takes the key.
class KeyWatcher : public QObject {
public:
    explicit KeyWatcher(std::function<void(QObject*, const QKeyEvent&)> onKey) : m_onKey(std::move(onKey)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_onKey(watched, *static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    std::function<void(QObject*, const QKeyEvent&)> m_onKey;
};

} // namespace

QString CWindowManager::FormatPlacement(const Placement& p)
{
    return QString::asprintf("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCommand, p.minPosition.x(),
                             p.minPosition.y(), p.maxPosition.x(), p.maxPosition.y(), p.left, p.top, p.right,
                             p.bottom);
}

std::optional<CWindowManager::Placement> CWindowManager::ParsePlacement(const QString& text)
{
    long long values[10] = {};
    qsizetype pos = 0;
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text.at(pos) != QLatin1Char(','))
                return std::nullopt;
            ++pos;
        }
        if (!ReadNumber(text, pos, i >= 2, values[i]))
            return std::nullopt;
    }
    Placement placement;
    placement.flags = unsigned(values[0]);
    placement.showCommand = unsigned(values[1]);
    placement.minPosition = QPoint(int(values[2]), int(values[3]));
    placement.maxPosition = QPoint(int(values[4]), int(values[5]));
    placement.left = int(values[6]);
    placement.top = int(values[7]);
    placement.right = int(values[8]);
    placement.bottom = int(values[9]);
    return placement;
}

CWindowManager::CWindowManager(framework::MdiMainFrame& mainFrame)
    : m_mainFrame(mainFrame),
      m_maximizeNew(SettingsStore::GetProfileInt(kSection, kMaximizeKey, 0) != 0)
{
    // Escape anywhere in the MDI area ends full screen; the key then goes on as usual.
    m_escapeWatcher = std::make_unique<KeyWatcher>([this](QObject* watched, const QKeyEvent& key) {
        if (!m_fullScreen || key.key() != Qt::Key_Escape)
            return;
        auto* widget = qobject_cast<QWidget*>(watched);
        QMdiArea* area = m_mainFrame.MdiClient();
        if (widget && (widget == area || area->isAncestorOf(widget)))
            LeaveFullScreen();
    });
}

CWindowManager::~CWindowManager()
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
}

CViewManager* CWindowManager::ViewManager() const
{
    return m_viewManager;
}

void CWindowManager::UpdateTabBar()
{
    if (m_viewManager)
        m_viewManager->OnIdleUpdate();
}

void CWindowManager::RedrawTabs()
{
    if (m_viewManager)
        m_viewManager->RedrawTabs();
}

void CWindowManager::Install(int tabBarId)
{
    QMdiArea* area = m_mainFrame.MdiClient();
    m_viewport = area->viewport();
    m_viewport->installEventFilter(this);
    connect(area, &QMdiArea::subWindowActivated, this, &CWindowManager::OnChildActivated);
    m_viewManager = new CViewManager(m_mainFrame, tabBarId); // owned by the main frame
    m_mainFrame.addToolBar(Qt::TopToolBarArea, m_viewManager);
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder))
        OnChildCreated(frame);
}

// --- Child windows ---------------------------------------------------------

bool CWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* frame = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
                OnChildCreated(frame);
            break;
        case QEvent::ChildRemoved:
            OnChildDestroyed(static_cast<QChildEvent*>(event)->child());
            break;
        case QEvent::ContextMenu: {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // Only the empty area: menus of the child windows come up to here
            // when nothing inside them takes the event.
            if (!m_viewport->childAt(menuEvent->pos())) {
                OnEmptyAreaMenu(menuEvent->globalPos());
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    return false;
}

void CWindowManager::OnChildActivated(QMdiSubWindow* frame)
{
    // A new window opens maximised when it is first activated: one opened
    // behind the active window waits, so that the active one keeps its state.
    const auto unseen = std::find(m_unseen.begin(), m_unseen.end(), frame);
    if (!frame || unseen == m_unseen.end())
        return;
    m_unseen.erase(unseen);
    if (m_maximizeNew && !frame->isMaximized())
        frame->showMaximized();
}

void CWindowManager::OnChildCreated(QMdiSubWindow* frame)
{
    // The MDI area may hand a window to the viewport more than once.
    if (m_viewManager && m_viewManager->TabIndex(frame) >= 0)
        return;
    int kind = -1;
    if (const auto* chatFrame = qobject_cast<CChildFrame*>(frame)) {
        kind = chatFrame->WindowKind();
        if (kind >= 0)
            frame->setWindowIcon(res::WindowKindIcon(kind));
    }
    if (frame != m_mainFrame.MdiClient()->activeSubWindow())
        m_unseen.emplace_back(frame);
    if (m_viewManager)
        m_viewManager->AddTab(frame, kind);
}

void CWindowManager::OnChildDestroyed(QObject* child)
{
    m_unseen.erase(std::remove_if(m_unseen.begin(), m_unseen.end(),
                                  [child](const QPointer<QMdiSubWindow>& frame) {
                                      return !frame || frame.data() == child;
                                  }),
                   m_unseen.end());
    if (!m_viewManager || m_viewManager->TabIndex(child) < 0)
        return;
    // A window already half destroyed no longer knows its state.
    const auto* frame = qobject_cast<QMdiSubWindow*>(child);
    const bool wasMaximized = frame && frame->isMaximized();
    // The last window open tells whether the next ones open maximised.
    if (frame && m_viewManager->TabCount() == 1) {
        m_maximizeNew = wasMaximized;
        WriteMaximize();
    }
    m_viewManager->RemoveTab(child);
    // The area has already activated the next window; it takes over the
    // maximised state, as when one maximised window follows another.
    if (wasMaximized)
        if (QMdiSubWindow* next = m_mainFrame.MdiClient()->activeSubWindow(); next && next != child)
            next->showMaximized();
}

void CWindowManager::OnEmptyAreaMenu(const QPoint& globalPos)
{
    const framework::PopupEntry& first = res::MainMenu().front();
    std::vector<framework::PopupItem> items;
    for (const framework::MenuItemEntry& entry : first.items)
        items.push_back(entry.id == 0 ? framework::PopupItem{}
                                     : framework::PopupItem{entry.id, QString::fromUtf8(entry.text)});
    CViewManager::RunCommandMenu(m_mainFrame, std::move(items), globalPos);
}

void CWindowManager::WriteMaximize()
{
    SettingsStore::WriteProfileInt(kSection, kMaximizeKey, m_maximizeNew ? 1 : 0);
}

// --- Placement -------------------------------------------------------------

void CWindowManager::RestoreWindowPlacement(unsigned showCommand)
{
    const std::optional<Placement> placement
        = ParsePlacement(SettingsStore::GetProfileString(kSection, kWindowPosKey));
    if (!placement || !IsUsable(*placement)) {
        // The window system's default place, at a comfortable size.
        if (!m_mainFrame.testAttribute(Qt::WA_Resized)) {
            QSize size(900, 640);
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                size = size.boundedTo(screen->availableGeometry().size());
            m_mainFrame.resize(size);
        }
        ShowWithCommand(showCommand, 0);
        return;
    }
    const unsigned command = showCommand != ShowNormal ? showCommand : placement->showCommand;
    // The rectangle is the window's inside, as SaveWindowPlacement writes it.
    const QRect normal(QPoint(placement->left, placement->top), QPoint(placement->right - 1, placement->bottom - 1));
    // The native window exists from here on, so that its frame is known
    // where the window system tells it before the window is shown.
    m_mainFrame.winId();
    const QWindow* window = m_mainFrame.windowHandle();
    m_mainFrame.setGeometry(FitToScreen(normal, window ? window->frameMargins() : QMargins()));
    ShowWithCommand(command, placement->flags);
    LoadBarState();
}

void CWindowManager::ShowWithCommand(unsigned showCommand, unsigned flags)
{
    switch (showCommand) {
    case ShowMaximized:
        m_mainFrame.showMaximized();
        break;
    case ShowMinimized:
    case Minimize:
    case ShowMinNoActive:
    case ForceMinimize:
        m_mainFrame.setWindowState((flags & kRestoreToMaximized) ? Qt::WindowMinimized | Qt::WindowMaximized
                                                                 : Qt::WindowMinimized);
        m_mainFrame.show();
        break;
    default:
        // Every other command shows the window normally; even a stored "hide"
        // would only leave the program running out of sight.
        m_mainFrame.showNormal();
        break;
    }
}

void CWindowManager::SaveWindowPlacement()
{
    if (m_fullScreen)
        LeaveFullScreen();
    if (const QMdiSubWindow* child = m_mainFrame.ActiveFrame()) {
        m_maximizeNew = child->isMaximized();
        WriteMaximize();
    }
    Placement placement;
    placement.flags = m_mainFrame.isMaximized() ? kRestoreToMaximized : 0;
    placement.showCommand = m_mainFrame.isMinimized()   ? ShowMinimized
                            : m_mainFrame.isMaximized() ? ShowMaximized
                                                        : ShowNormal;
    QRect normal = m_mainFrame.normalGeometry();
    if (!normal.isValid())
        normal = m_mainFrame.geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    SettingsStore::WriteProfileString(kSection, kWindowPosKey, FormatPlacement(placement));
    SaveBarState();
}

void CWindowManager::SaveBarState()
{
    SettingsStore::WriteProfileString(BarSection(), kBarStateKey,
                                      QString::fromLatin1(m_mainFrame.saveState().toBase64()));
    SettingsStore::WriteProfileInt(BarSection(), kStatusBarKey, m_mainFrame.statusBar()->isHidden() ? 0 : 1);
}

void CWindowManager::LoadBarState()
{
    const QString state = SettingsStore::GetProfileString(BarSection(), kBarStateKey);
    // A damaged state is refused as a whole and the bars stay where they are.
    if (!state.isEmpty())
        m_mainFrame.restoreState(QByteArray::fromBase64(state.toLatin1()));
    m_mainFrame.statusBar()->setVisible(SettingsStore::GetProfileInt(BarSection(), kStatusBarKey, 1) != 0);
}

// --- Full screen -----------------------------------------------------------

void CWindowManager::ToggleFullScreen()
{
    if (m_fullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

void CWindowManager::EnterFullScreen()
{
    QMdiSubWindow* child = m_mainFrame.ActiveFrame();
    if (!child)
        return;
    m_maximizeNew = child->isMaximized();
    m_statusBarWasVisible = !m_mainFrame.statusBar()->isHidden();
    m_wasMaximized = m_mainFrame.isMaximized();
    m_normalGeometry = m_mainFrame.normalGeometry().isValid() ? m_mainFrame.normalGeometry() : m_mainFrame.geometry();

    m_mainFrame.statusBar()->hide();
    // The whole screen without caption or border; the menu stays. The
    // geometry is set first for window systems that leave full screen to a
    // window manager that may not be there.
    if (const QScreen* screen = m_mainFrame.screen())
        m_mainFrame.setGeometry(screen->geometry());
    m_mainFrame.showFullScreen();
    child->showMaximized();
    m_fullScreen = true;
    qApp->installEventFilter(m_escapeWatcher.get());
}

void CWindowManager::LeaveFullScreen()
{
    if (!m_fullScreen)
        return;
    m_fullScreen = false;
    qApp->removeEventFilter(m_escapeWatcher.get());
    if (m_statusBarWasVisible)
        m_mainFrame.statusBar()->show();
    // The remembered rectangle is also where a maximised frame returns to
    // when it is restored later.
    m_mainFrame.showNormal();
    m_mainFrame.setGeometry(m_normalGeometry);
    if (m_wasMaximized)
        m_mainFrame.showMaximized();
    if (QMdiSubWindow* child = m_mainFrame.ActiveFrame()) {
        if (m_maximizeNew)
            child->showMaximized();
        else
            child->showNormal();
    }
}

// --- Commands --------------------------------------------------------------

bool CWindowManager::OnUpdateCommand(int id, framework::CmdUI& ui)
{
    switch (id) {
    case res::ID_VIEW_TAB_BAR:
        ui.SetCheck(m_viewManager && !m_viewManager->isHidden());
        return true;
    case res::ID_WINDOW_MANAGE:
        ui.Enable(m_viewManager && m_viewManager->TabCount() > 0);
        return true;
    case res::ID_WINDOW_NEXT:
    case res::ID_WINDOW_PREVIOUS:
        return true;
    case res::ID_WINDOW_FULLSCREEN:
        ui.SetCheck(m_fullScreen);
        ui.Enable(m_fullScreen || !m_mainFrame.MdiClient()->subWindowList().isEmpty());
        return true;
    default:
        return false;
    }
}

bool CWindowManager::OnCommand(int id)
{
    switch (id) {
    case res::ID_VIEW_TAB_BAR:
        if (m_viewManager)
            m_viewManager->setVisible(m_viewManager->isHidden());
        return true;
    case res::ID_WINDOW_MANAGE:
        // Beside the cascade and the two mosaics: every window on a grid.
        m_mainFrame.MdiClient()->tileSubWindows();
        return true;
    case res::ID_WINDOW_NEXT:
        m_mainFrame.MdiClient()->activateNextSubWindow();
        return true;
    case res::ID_WINDOW_PREVIOUS:
        m_mainFrame.MdiClient()->activatePreviousSubWindow();
        return true;
    case res::ID_WINDOW_FULLSCREEN:
        ToggleFullScreen();
        return true;
    default:
        return false;
    }
}
