#include "framework/MdiMainFrame.h"

#include "framework/Application.h"
#include "framework/Document.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"
#include "framework/WindowTitle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace framework {

namespace {

// Standard framework commands the main window carries out itself.
constexpr int kFileClose = 57602;
constexpr int kAppExit = 57665;
constexpr int kViewStatusBar = 59393;
constexpr int kWindowArrange = 57649;
constexpr int kWindowCascade = 57650;
constexpr int kWindowTileHorz = 57651;
constexpr int kWindowTileVert = 57652;

// How often the lock lights are read while the window is active.
constexpr int kLockPollMilliseconds = 250;

// A key as accelerators name it: the keypad's Enter is Return, and the
// keypad itself does not count.
QKeyCombination AcceleratorKey(Qt::KeyboardModifiers modifiers, int key)
{
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    modifiers &= Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    return QKeyCombination(modifiers, Qt::Key(key));
}

bool IsLockKey(int key)
{
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

} // namespace

MdiMainFrame::MdiMainFrame()
    : m_mdiArea(new QMdiArea(this)),
      m_lockReader(MakeSystemLockIndicatorReader())
{
    m_mdiArea->setObjectName(QStringLiteral("MdiClient"));
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MdiMainFrame::OnChildActivated);
    m_lockTimer.setInterval(kLockPollMilliseconds);
    connect(&m_lockTimer, &QTimer::timeout, this, &MdiMainFrame::UpdateLockIndicators);
    // Every key of the program passes here before it reaches its control.
    qApp->installEventFilter(this);
}

MdiMainFrame::~MdiMainFrame()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // Frames go before the MDI area: the area's own destructor still reads
    // its list of frames, which would point at freed windows.
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        m_mdiArea->removeSubWindow(window);
        delete window;
    }
}

void MdiMainFrame::LoadMenu(const MenuTable& menu, const std::vector<AcceleratorEntry>& accelerators)
{
    m_defaultMenu = &menu;
    InstallMenu(&menu);
    m_accelerators.clear();
    for (const AcceleratorEntry& accelerator : accelerators) {
        const QKeySequence sequence(QString::fromLatin1(accelerator.key));
        if (sequence.isEmpty())
            continue;
        const QKeyCombination key = sequence[0];
        m_accelerators.push_back({AcceleratorKey(key.keyboardModifiers(), key.key()), accelerator.id});
    }
}

int MdiMainFrame::AcceleratorCommand(const QKeyEvent& key) const
{
    const QKeyCombination pressed = AcceleratorKey(key.modifiers(), key.key());
    for (const Accelerator& accelerator : m_accelerators)
        if (accelerator.key == pressed)
            return accelerator.id;
    return 0;
}

bool MdiMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && IsLockKey(key->key()))
            UpdateLockIndicators();
        // Only keys typed in this window: a dialog or a pop-up menu keeps its own.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget || widget->window() != this)
            break;
        const int id = AcceleratorCommand(*key);
        if (id == 0 || !CommandState(id).enabled)
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken from the control (a line's Ctrl+A would select its
            // text): the key press comes back here.
            event->accept();
            return true;
        }
        RouteCommand(id);
        return true;
    }
    case QEvent::KeyRelease:
        if (IsLockKey(static_cast<QKeyEvent*>(event)->key()))
            UpdateLockIndicators();
        break;
    case QEvent::WindowStateChange:
        // A child window maximised or restored is hidden and shown again:
        // the focus wanders through other controls meanwhile.
        if (const auto* frame = qobject_cast<const QMdiSubWindow*>(watched); frame && frame->mdiArea() == m_mdiArea)
            BeginWindowSwitch();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MdiMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    UpdateLockIndicators();
    if (m_lockReader && isActiveWindow())
        m_lockTimer.start();
    else
        m_lockTimer.stop();
}

void MdiMainFrame::SetLockIndicatorReader(std::unique_ptr<LockIndicatorReader> reader)
{
    m_lockReader = std::move(reader);
    if (!m_lockReader)
        m_lockTimer.stop();
    else if (isActiveWindow())
        m_lockTimer.start();
    UpdateLockIndicators();
}

void MdiMainFrame::UpdateLockIndicators()
{
    const std::optional<LockIndicators> lights = m_lockReader ? m_lockReader->Read() : std::nullopt;
    EnablePane(kIndicatorCaps, lights && lights->caps);
    EnablePane(kIndicatorNum, lights && lights->num);
    EnablePane(kIndicatorScroll, lights && lights->scroll);
}

QMenu* MdiMainFrame::BuildPopup(const PopupEntry& popup)
{
    auto* menu = new QMenu(QString::fromUtf8(popup.title), this);
    for (const MenuItemEntry& item : popup.items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        action->setCheckable(item.checkable);
        action->setStatusTip(CommandPromptText(item.id));
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        m_actions.emplace(id, action);
    }
    connect(menu, &QMenu::aboutToShow, this, &MdiMainFrame::UpdateCommandStates);
    return menu;
}

void MdiMainFrame::InstallMenu(const MenuTable* menu)
{
    if (!menu || menu == m_currentMenu)
        return;
    auto built = m_menus.find(menu);
    if (built == m_menus.end()) {
        QList<QMenu*> popups;
        for (const PopupEntry& popup : *menu)
            popups << BuildPopup(popup);
        built = m_menus.emplace(menu, popups).first;
    }
    // The pop-ups belong to this window, so clearing the bar keeps them.
    menuBar()->clear();
    for (QMenu* popup : built->second)
        menuBar()->addMenu(popup);
    m_currentMenu = menu;
    UpdateCommandStates();
}

QList<QMenu*> MdiMainFrame::Menus() const
{
    QList<QMenu*> menus;
    for (QAction* action : menuBar()->actions())
        if (action->menu())
            menus << action->menu();
    return menus;
}

bool MdiMainFrame::CreateStatusBar(const std::vector<PaneEntry>& panes, const QString& idleMessage)
{
    QStatusBar* bar = statusBar();
    if (!bar)
        return false;
    bar->setObjectName(QStringLiteral("59393"));
    for (const PaneEntry& pane : panes) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString::number(pane.id));
        label->setTextFormat(Qt::PlainText);
        if (pane.id == 0) {
            label->setText(idleMessage);
            bar->addWidget(label, 1);
            m_messagePane = label;
        } else {
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            const int width = label->fontMetrics().horizontalAdvance(pane.measureText) + 8;
            label->setFixedWidth(width);
            bar->addPermanentWidget(label);
        }
        // A pane shows its text while it is enabled; the lock panes start dark.
        m_panes.push_back({pane.id, label, pane.id == 0 ? idleMessage : pane.measureText, pane.id == 0});
    }
    UpdateLockIndicators();
    return true;
}

void MdiMainFrame::SetPaneText(int id, const QString& text)
{
    for (Pane& pane : m_panes)
        if (pane.id == id) {
            pane.text = text;
            pane.label->setText(pane.enabled ? text : QString());
        }
}

void MdiMainFrame::EnablePane(int id, bool enabled)
{
    for (Pane& pane : m_panes)
        if (pane.id == id) {
            pane.enabled = enabled;
            pane.label->setText(enabled ? pane.text : QString());
        }
}

QString MdiMainFrame::PaneText(int id) const
{
    for (const Pane& pane : m_panes)
        if (pane.id == id)
            return pane.label->text();
    return {};
}

std::vector<int> MdiMainFrame::PaneIds() const
{
    std::vector<int> ids;
    for (const Pane& pane : m_panes)
        ids.push_back(pane.id);
    return ids;
}

MdiChildFrame* MdiMainFrame::ActiveFrame() const
{
    return m_activeFrame;
}

Document* MdiMainFrame::GetActiveDocument() const
{
    const MdiChildFrame* frame = ActiveFrame();
    return frame ? frame->GetActiveDocument() : nullptr;
}

FormView* MdiMainFrame::GetActiveView() const
{
    const MdiChildFrame* frame = ActiveFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

std::vector<MdiChildFrame*> MdiMainFrame::ChildFrames() const
{
    std::vector<MdiChildFrame*> frames;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = qobject_cast<MdiChildFrame*>(window))
            frames.push_back(frame);
    return frames;
}

void MdiMainFrame::SizeNewFrame(MdiChildFrame* frame)
{
    const FormView* view = frame->GetActiveView();
    if (!view)
        return;
    const QSize area = m_mdiArea->viewport()->size();
    // Caption and border: what the frame adds around its view.
    const QSize chrome = (frame->sizeHint() - view->sizeHint()).expandedTo(QSize(0, 0));
    const QSize form = view->Form()->minimumSize().expandedTo(QSize(0, 0));
    QSize wanted = (form + chrome + QSize(2, 2)).expandedTo(QSize(area.width() * 3 / 5, area.height() * 3 / 5));
    if (!area.isEmpty())
        wanted = wanted.boundedTo(area);
    wanted = wanted.expandedTo(frame->minimumSizeHint());
    frame->resize(wanted);
    QPoint at = frame->pos();
    at.setX(qMax(0, qMin(at.x(), area.width() - wanted.width())));
    at.setY(qMax(0, qMin(at.y(), area.height() - wanted.height())));
    frame->move(at);
}

void MdiMainFrame::ShowNewFrame(MdiChildFrame* frame, bool activate)
{
    // Connected before the area connects its own, which may restore the
    // window that was maximised first.
    connect(frame, &QMdiSubWindow::aboutToActivate, this, [this, frame] {
        if (frame != m_activeFrame)
            BeginWindowSwitch();
    });
    m_mdiArea->addSubWindow(frame); // the MDI area owns its frames
    // Its normal size first, so that it restores to it should it open maximised.
    SizeNewFrame(frame);
    MdiChildFrame* front = ActiveFrame();
    if (activate || !front) {
        frame->show();
        m_mdiArea->setActiveSubWindow(frame);
        return;
    }
    // A child window activates itself when it is shown, unless it is
    // disabled; activating it would also restore a maximised active window
    // and maximise it again, laying it out twice.
    frame->setEnabled(false);
    frame->show();
    frame->setEnabled(true);
    frame->stackUnder(front);
    // With the program inactive the area has no active window: it would
    // take the newest one as the one to activate when the program comes back.
    if (m_mdiArea->activeSubWindow() != front)
        m_mdiArea->setActiveSubWindow(front);
}

void MdiMainFrame::BeginWindowSwitch()
{
    if (m_switching)
        return;
    m_switching = true;
    QTimer::singleShot(0, this, &MdiMainFrame::EndWindowSwitch);
}

void MdiMainFrame::EndWindowSwitch()
{
    m_switching = false;
    if (FormView* view = GetActiveView())
        view->RestoreFocus();
}

std::vector<CommandTarget*> MdiMainFrame::CommandTargets()
{
    std::vector<CommandTarget*> targets;
    if (CommandTarget* first = FirstCommandTarget())
        targets.push_back(first);
    if (MdiChildFrame* frame = ActiveFrame()) {
        if (FormView* view = frame->GetActiveView())
            targets.push_back(view);
        if (Document* document = frame->GetActiveDocument())
            targets.push_back(document);
        targets.push_back(frame);
    }
    targets.push_back(this);
    if (Application* app = Application::Instance())
        targets.push_back(app);
    return targets;
}

CmdUI MdiMainFrame::CommandState(int id)
{
    for (CommandTarget* target : CommandTargets()) {
        CmdUI ui;
        if (target->OnUpdateCommand(id, ui))
            return ui;
    }
    CmdUI none;
    none.Enable(false);
    return none;
}

bool MdiMainFrame::RouteCommand(int id)
{
    if (!CommandState(id).enabled)
        return false;
    for (CommandTarget* target : CommandTargets())
        if (target->OnCommand(id))
            return true;
    return false;
}

void MdiMainFrame::UpdateCommandStates()
{
    for (const auto& [id, action] : m_actions) {
        const CmdUI ui = CommandState(id);
        action->setEnabled(ui.enabled);
        if (action->isCheckable())
            action->setChecked(ui.checked);
    }
}

bool MdiMainFrame::OnUpdateCommand(int id, CmdUI& ui)
{
    switch (id) {
    case kAppExit:
        return true;
    case kFileClose:
        ui.Enable(GetActiveDocument() != nullptr);
        return true;
    case kViewStatusBar:
        ui.SetCheck(statusBar()->isVisible());
        return true;
    case kWindowArrange:
    case kWindowCascade:
    case kWindowTileHorz:
    case kWindowTileVert:
        ui.Enable(ActiveFrame() != nullptr);
        return true;
    default:
        return false;
    }
}

bool MdiMainFrame::OnCommand(int id)
{
    switch (id) {
    case kAppExit:
        close();
        return true;
    case kFileClose:
        // Closes the active document itself, not just its frame: frames that
        // only minimise when their close box is used still go away here.
        if (Document* document = GetActiveDocument())
            if (document->SaveModified())
                document->OnCloseDocument();
        return true;
    case kViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case kWindowCascade:
        m_mdiArea->cascadeSubWindows();
        return true;
    case kWindowTileHorz:
        TileChildren(true);
        return true;
    case kWindowTileVert:
        TileChildren(false);
        return true;
    case kWindowArrange: {
        // Minimised windows line up along the bottom edge of the area.
        int x = 0;
        for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
            if (window->isMinimized()) {
                const QSize size = window->size();
                window->move(x, m_mdiArea->viewport()->height() - size.height());
                x += size.width();
            }
        return true;
    }
    default:
        return false;
    }
}

void MdiMainFrame::TileChildren(bool horizontally)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::StackingOrder))
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    if (windows.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = int(windows.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows.at(count - 1 - i); // the active one first
        window->showNormal();
        if (horizontally) {
            const int top = area.height() * i / count;
            const int bottom = area.height() * (i + 1) / count;
            window->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / count;
            const int right = area.width() * (i + 1) / count;
            window->setGeometry(left, 0, right - left, area.height());
        }
    }
}

QString MdiMainFrame::CommandPromptText(int) const
{
    return {};
}

QString MdiMainFrame::ApplicationTitle() const
{
    return QGuiApplication::applicationDisplayName();
}

void MdiMainFrame::OnChildActivated(QMdiSubWindow* window)
{
    auto* frame = qobject_cast<MdiChildFrame*>(window);
    if (frame == m_activeFrame)
        return;
    // The area reports no active window while the program is inactive; the
    // last one stays the active one for as long as it is open.
    if (!frame && m_activeFrame && m_mdiArea->subWindowList().contains(m_activeFrame))
        return;
    if (m_activeFrame) {
        disconnect(m_activeFrame, nullptr, this, nullptr);
        if (m_activeFrame->GetActiveView())
            m_activeFrame->GetActiveView()->OnActivateView(false);
    }
    m_activeFrame = frame;
    if (frame) {
        connect(frame, &QWidget::windowTitleChanged, this, &MdiMainFrame::UpdateCaption);
        connect(frame, &QMdiSubWindow::windowStateChanged, this, &MdiMainFrame::UpdateCaption);
    }
    const MenuTable* menu = nullptr;
    if (frame)
        if (const Document* document = frame->GetActiveDocument())
            if (const DocTemplate* docTemplate = document->GetDocTemplate())
                menu = docTemplate->Menu();
    InstallMenu(menu ? menu : m_defaultMenu);
    if (frame && frame->GetActiveView())
        frame->GetActiveView()->OnActivateView(true);
    OnIdleUpdate();
}

void MdiMainFrame::UpdateCaption()
{
    QString caption = ApplicationTitle();
    const MdiChildFrame* frame = ActiveFrame();
    const Document* document = GetActiveDocument();
    // A maximised child window whose buttons sit in the menu bar adds its
    // own title to the caption, in brackets.
    const bool childAddsItsTitle = frame && frame->isMaximized() && frame->maximizedButtonsWidget();
    if (document && !document->GetTitle().isEmpty() && !childAddsItsTitle)
        caption += QStringLiteral(" - ") + document->GetTitle();
    SetPlainWindowTitle(*this, caption);
}

void MdiMainFrame::OnIdleUpdate()
{
    UpdateCaption();
}

void MdiMainFrame::OnClose()
{
    if (Application* app = Application::Instance())
        app->CloseAllDocuments();
}

void MdiMainFrame::closeEvent(QCloseEvent* event)
{
    OnClose();
    event->accept();
}

} // namespace framework
