// The base of every chat window (document, frame, window kind, activity mark,
// connected-users pane) and the file transfer window; how the main window
// opens, activates and titles them, its accelerators and its lock panes.
#include "app/ChatFrame.h"
#include "app/ViewManager.h"
#include "app/ViewTabCtrl.h"
#include "app/VuroClient3App.h"
#include "app/WindowManager.h"
#include "chat/ChildFrame.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroClient3Doc.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "framework/LockIndicators.h"
#include "framework/ScriptedPrompts.h"
#include "framework/SettingsStore.h"
#include "res/Resource.h"
#include "tools/VuroFilesDoc.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QStandardPaths>
#include <QWindow>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// A user with only the key and the pseudo set, the two fields these tests look at.
ChatUser Partner(const std::string& key, const std::string& pseudo)
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    return user;
}

// Lock lights as a test sets them.
class FakeLockIndicators : public framework::LockIndicatorReader {
public:
    // Keeps a reference to the test's optional, so a later assignment to it changes what Read
    // returns; the optional must outlive the reader.
    explicit FakeLockIndicators(std::optional<framework::LockIndicators>& lights) : m_lights(lights) {}
    std::optional<framework::LockIndicators> Read() override { return m_lights; }

private:
    std::optional<framework::LockIndicators>& m_lights;
};

// Counts the presses of one key that a control receives.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(int key) : m_key(key) {}
    int presses = 0;

protected:
    // Any modifiers count; only the key code is compared.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++presses;
        // Returning false lets the key go on to the control, so counting does not change what the
        // control does.
        return false;
    }

private:
    int m_key;
};

} // namespace

// init builds a new application and main window for every test, and cleanup destroys them, so no
// window or setting made in one test is seen by the next, except what is written to the settings
// store.
class TestChatWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<CVuroClient3App> m_app;
    CChatFrame* m_frame = nullptr;

    // The menus now in the main window's bar, by title, which tells whose menu is in place.
    QStringList MenuTitles() const
    {
        QStringList titles;
        for (QMenu* menu : m_frame->Menus())
            titles << menu->title();
        return titles;
    }

    // A room window numbered id, with its view.
    CVuroSalonDoc* OpenRoom(int id)
    {
        // Room windows are created with the key "demo"; the identity given next names the user's
        // own pseudo in the room.
        auto* room = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, id, "demo"));
        if (room) {
            SessionParams params;
            params.own = Partner("u1", "Pierrot");
            room->OnIdentity(params);
        }
        return room;
    }

    static framework::MdiChildFrame* FrameOf(const framework::Document* document)
    {
        // A document's frame is the parent of its first view; null without a document or a view.
        return document && !document->Views().empty() ? document->Views().front()->ParentFrame() : nullptr;
    }

    static CVuroSalonView* RoomView(const framework::Document* document)
    {
        return document && !document->Views().empty() ? qobject_cast<CVuroSalonView*>(document->Views().front())
                                                        : nullptr;
    }

    void MakeActive()
    {
        // Focus checks need the main window active: without it, no widget has the focus.
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
    }

    // What the window system is given as the main window's caption.
    QString ShownCaption() const { return m_frame->windowHandle()->title(); }

    CVuroClient3Doc* OpenFiles()
    {
        // The title is set here through the document's own UpdateTitle so that tests can compare
        // it.
        auto* doc = qobject_cast<CVuroClient3Doc*>(m_frame->templates.fileTransfers->OpenNewDocument());
        if (doc)
            doc->UpdateTitle();
        return doc;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CChatFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
    }

    void cleanup()
    {
        m_app.reset();
        // Runs the pending deleteLater calls, so that windows of this test are gone before the
        // next one builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void frameKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected");
        // Only the base frame has -1; the seven window kinds are numbered 0 to 6.
        QTest::newRow("base") << CChildFrame().WindowKind() << -1;
        QTest::newRow("debug") << CVuroDebugChildFrame().WindowKind() << 0;
        QTest::newRow("room directory") << CVuroSalonsChildFrame().WindowKind() << 1;
        QTest::newRow("connected users") << CVuroConnectesChildFrame().WindowKind() << 2;
        QTest::newRow("friends") << CVuroAmisChildFrame().WindowKind() << 3;
        QTest::newRow("room") << CVuroSalonChildFrame().WindowKind() << 4;
        QTest::newRow("private dialogue") << CVuroPVChildFrame().WindowKind() << 5;
        QTest::newRow("file transfers") << CVuroFilesChildFrame().WindowKind() << 6;
    }

    void frameKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, expected);
        QCOMPARE(kind, expected);
    }

    void baseDocument()
    {
        // The base document's title, shown in a debug window's frame.
        auto* doc = qobject_cast<CVuroClient3Doc*>(m_frame->templates.debug->OpenNewDocument());
        QVERIFY(doc);
        QCOMPARE(doc->GetWindowKey(), std::string());
        doc->SetWindowNumber(100);
        // The qualified call skips the debug document's override, which would give "Fenêtre de
        // déboguage"; the base's title is "Pas de Titre".
        doc->CVuroClient3Doc::UpdateTitle();
        QCOMPARE(doc->GetTitle(), QStringLiteral("Pas de Titre"));
        auto* frame = qobject_cast<CChildFrame*>(m_frame->ActiveFrame());
        QVERIFY(frame);
        QCOMPARE(frame->WindowKind(), 0);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Pas de Titre"));
        // The main window shows the application name, a dash and the active window's title.
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("VuroClient3 - Pas de Titre"));
    }

    void closingAModifiedWindowNeverAsks()
    {
        ScopedScriptedPrompts prompts;
        CVuroClient3Doc* doc = OpenFiles();
        doc->SetModifiedFlag(true);
        QVERIFY(doc->IsModified());
        framework::MdiChildFrame* frame = m_frame->ActiveFrame();
        // Whatever close returns, what counts are the checks below: the document gone, no prompt,
        // no subwindow left.
        QVERIFY(frame->close() || true);
        QVERIFY(m_frame->templates.fileTransfers->Documents().empty());
        QVERIFY(prompts->shown.empty());
        QVERIFY(m_frame->MdiClient()->subWindowList().isEmpty());
    }

    void finalReleaseCloses()
    {
        CVuroClient3Doc* first = OpenFiles();
        CVuroClient3Doc* second = OpenFiles();
        QCOMPARE(m_frame->templates.fileTransfers->Documents(),
                 (std::vector<framework::Document*>{first, second}));
        // Releasing the first document removes it from its template and closes its window, leaving
        // the second one's.
        first->OnFinalRelease();
        QCOMPARE(m_frame->templates.fileTransfers->Documents(), (std::vector<framework::Document*>{second}));
        QCOMPARE(m_frame->MdiClient()->subWindowList().size(), 1);
    }

    void connectedUsersPane()
    {
        // No chat window active: blank, whatever the count.
        m_frame->SetConnectedCount(12);
        QCOMPARE(m_frame->PaneText(59142), QString());
        m_frame->SetConnectedCount(0);

        // A chat window active but no count yet: unchanged (blank).
        OpenFiles();
        // Opening a chat window does not fill the pane; only a count does.
        QCOMPARE(m_frame->PaneText(59142), QString());
        m_frame->SetConnectedCount(1234);
        // The count is followed by a fixed run of spaces, kept as part of the text.
        QCOMPARE(m_frame->PaneText(59142), QStringLiteral("Nombre de connectés : 1234        "));
        // A count of 0 leaves what the pane showed.
        m_frame->SetConnectedCount(0);
        QCOMPARE(m_frame->PaneText(59142), QStringLiteral("Nombre de connectés : 1234        "));
    }

    void newSenderOpensBehind_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("inactive"); // another program has the focus
        QTest::newRow("room restored") << false << false;
        QTest::newRow("room maximised") << true << false;
        QTest::newRow("room maximised, program inactive") << true << true;
        QTest::newRow("room restored, program inactive") << false << true;
    }

    void newSenderOpensBehind()
    {
        QFETCH(bool, maximised);
        QFETCH(bool, inactive);
        MakeActive();
        CVuroSalonDoc* room = OpenRoom(1025);
        framework::MdiChildFrame* roomFrame = FrameOf(room);
        if (maximised)
            roomFrame->showMaximized();
        QLineEdit* input = RoomView(room)->Input();
        QTRY_COMPARE(QApplication::focusWidget(), input);

        QWidget other;
        if (inactive) {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QEvent deactivate(QEvent::ApplicationDeactivate);
            // The deactivation is sent by hand so that the MDI area loses its active subwindow, as
            // it does when another program takes the focus.
            QCoreApplication::sendEvent(qApp, &deactivate);
            QVERIFY(!m_frame->MdiClient()->activeSubWindow());
        }
        int activations = 0;
        int stateChanges = 0;
        QObject watching; // the counts end with this function
        connect(m_frame->MdiClient(), &QMdiArea::subWindowActivated, &watching, [&] { ++activations; });
        connect(roomFrame, &QMdiSubWindow::windowStateChanged, &watching,
                [&](Qt::WindowStates before, Qt::WindowStates now) {
                    // XOR keeps the flags that changed, so only a change in maximised or minimised
                    // counts: Maximized to Maximized|Active gives Active and is not counted.
                    if ((before ^ now) & (Qt::WindowMaximized | Qt::WindowMinimized))
                        ++stateChanges;
                });

        // Three new senders on connection 1025, each of whom opens a dialogue window.
        for (const std::string key : {"k1", "k2", "k3"})
            m_frame->OnPrivateMessage(Partner(key, "Zoe" + key), false, 1, 0, "salut", 1025);

        // Back from another program, the main window is activated again before the checks; the
        // room must then be the one that comes back.
        if (inactive) {
            QEvent activate(QEvent::ApplicationActivate);
            QCoreApplication::sendEvent(qApp, &activate);
            m_frame->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_frame));
        } else {
            // With the program active, no subwindow was activated at all, and the typing position
            // stayed in the room's line.
            QCOMPARE(activations, 0);
            QCOMPARE(QApplication::focusWidget(), input);
        }
        // The room stays in front, as it was.
        QCOMPARE(stateChanges, 0);
        QCOMPARE(m_frame->MdiClient()->activeSubWindow(), roomFrame);
        QCOMPARE(m_frame->ActiveFrame(), roomFrame);
        QCOMPARE(roomFrame->isMaximized(), maximised);
        // Each dialogue has its window and tab, behind the room.
        const QList<QMdiSubWindow*> stacking = m_frame->MdiClient()->subWindowList(QMdiArea::StackingOrder);
        for (const std::string key : {"k1", "k2", "k3"}) {
            CVuroPVDoc* dialogue = m_frame->FindDialogue(1025, key);
            QVERIFY(dialogue);
            // The message that opened the dialogue is its only line.
            QCOMPARE(dialogue->Lines().size(), std::size_t(1));
            framework::MdiChildFrame* frame = FrameOf(dialogue);
            QVERIFY(frame->isVisible());
            QVERIFY(m_frame->WindowManager()->ViewManager()->TabIndex(frame) >= 0);
            // StackingOrder lists windows from the bottom to the top, so a lower index means
            // further behind.
            QVERIFY(stacking.indexOf(frame) < stacking.indexOf(roomFrame));
        }

        // Brought to the front later, a dialogue takes the room's state and
        // the keyboard goes to its input line.
        CVuroPVDoc* first = m_frame->FindDialogue(1025, "k1");
        m_frame->ActivateWindow(first);
        QCOMPARE(m_frame->ActiveFrame(), FrameOf(first));
        // The dialogue opened restored behind a maximised room and becomes maximised when it comes
        // to the front.
        QCOMPARE(FrameOf(first)->isMaximized(), maximised);
        auto* view = qobject_cast<CVuroPVView*>(first->Views().front());
        QTRY_COMPARE(QApplication::focusWidget(), view->Input());
    }

    void windowsOpenedMaximisedRestoreToTheirSize_data()
    {
        QTest::addColumn<bool>("behind");
        QTest::addColumn<bool>("byTheFlag"); // new windows open maximised after a maximised last one
        QTest::newRow("opened in front") << false << false;
        QTest::newRow("opened behind") << true << false;
        QTest::newRow("opened in front, by the flag") << false << true;
        QTest::newRow("opened behind, by the flag") << true << true;
    }

    void windowsOpenedMaximisedRestoreToTheirSize()
    {
        QFETCH(bool, behind);
        QFETCH(bool, byTheFlag);
        ScopedScriptedPrompts prompts;
        // A large main window, so that the three-fifths rule below means something.
        m_frame->resize(900, 700);
        CVuroSalonDoc* room = OpenRoom(1025);
        if (byTheFlag) {
            // The last window closes maximised: the next ones open maximised.
            FrameOf(room)->showMaximized();
            // Closing the last window while maximised sets the flag for the next one.
            room->OnCloseDocument();
            QVERIFY(m_frame->WindowManager()->MaximizeNewWindows());
            room = OpenRoom(1025);
            QVERIFY(FrameOf(room)->isMaximized());
            // Cleared in the stored settings, so the flag does not carry over into later tests.
            framework::SettingsStore::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Maximize"), 0);
        }
        FrameOf(room)->showMaximized();
        framework::Document* opened = nullptr;
        if (behind) {
            m_frame->OnPrivateMessage(Partner("k1", "Zoe"), false, 1, 0, "salut", 1025);
            opened = m_frame->FindDialogue(1025, "k1");
            // A dialogue opened behind, then brought to the front.
            m_frame->ActivateWindow(opened);
        } else {
            // A second room, opened in front.
            opened = OpenRoom(1026);
        }
        framework::MdiChildFrame* frame = FrameOf(opened);
        QVERIFY(frame->isMaximized());
        frame->showNormal();
        // Its own default size: the whole form and most of the area.
        const QSize area = m_frame->MdiClient()->viewport()->size();
        // Restored, the window takes at least three fifths of the area each way: in an 860 by 600
        // area, at least 516 by 360.
        QVERIFY2(frame->width() >= area.width() * 3 / 5 && frame->height() >= area.height() * 3 / 5,
                 qPrintable(QStringLiteral("%1x%2").arg(frame->width()).arg(frame->height())));
        const framework::FormView* view = frame->GetActiveView();
        QVERIFY(view->Form()->width() >= view->Form()->minimumWidth());
        QVERIFY(view->Form()->height() >= view->Form()->minimumHeight());
        // The restored window lies entirely inside the visible area.
        QVERIFY(QRect(QPoint(0, 0), area).contains(frame->geometry()));
    }

    void focusComesBackToTheControlThatHadIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("next window command") << "command" << false;
        QTest::newRow("tab click") << "tab" << false;
        QTest::newRow("click on the frame") << "frame" << false;
        QTest::newRow("next window command, maximised") << "command" << true;
        QTest::newRow("tab click, maximised") << "tab" << true;
    }

    void focusComesBackToTheControlThatHadIt()
    {
        QFETCH(QString, how);
        QFETCH(bool, maximised);
        MakeActive();
        CVuroSalonDoc* first = OpenRoom(1025);
        CVuroSalonDoc* second = OpenRoom(1026);
        // Side by side, so that a click can reach either frame.
        QVERIFY(m_frame->RouteCommand(res::ID_WINDOW_TILE_VERT));
        if (maximised)
            FrameOf(second)->showMaximized();
        const auto activate = [&](CVuroSalonDoc* room) {
            framework::MdiChildFrame* frame = FrameOf(room);
            if (how == QLatin1String("command"))
                QVERIFY(m_frame->RouteCommand(res::ID_WINDOW_NEXT));
            else if (how == QLatin1String("tab")) {
                CViewManager* bar = m_frame->WindowManager()->ViewManager();
                // The tabs are brought up to date before a tab's rectangle is read.
                bar->OnIdleUpdate();
                QTest::mouseClick(bar->TabCtrl(), Qt::LeftButton, {},
                                  bar->TabCtrl()->tabRect(bar->TabIndex(frame)).center());
            }
            else
                QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() / 2, 4));
            QCOMPARE(m_frame->ActiveFrame(), frame);
            // As the user's next click or key would, once the switch is over.
            QTRY_VERIFY(!m_frame->IsSwitchingWindows());
        };

        // The first time, the input line.
        QTRY_COMPARE(QApplication::focusWidget(), RoomView(second)->Input());
        activate(first);
        QTRY_COMPARE(QApplication::focusWidget(), RoomView(first)->Input());
        // Typing lands in the first room's line only.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("salut"));
        QCOMPARE(RoomView(first)->Input()->text(), QStringLiteral("salut"));
        QVERIFY(RoomView(second)->Input()->text().isEmpty());

        // Then whatever had it: the chat text the user clicked into.
        RoomView(second)->Input()->setText(QStringLiteral("x"));
        activate(second);
        QTRY_COMPARE(QApplication::focusWidget(), RoomView(second)->Input());
        // The user moves the focus to the chat text of the second room with the mouse.
        RoomView(second)->Text()->setFocus(Qt::MouseFocusReason);
        activate(first);
        QTRY_COMPARE(QApplication::focusWidget(), RoomView(first)->Input());
        activate(second);
        // The second room gives the focus back to its chat text, not to its line, while the first
        // still gives its line.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(RoomView(second)->Text()));
    }

    void acceleratorsComeBeforeTheInputLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        const int ctrl = Qt::ControlModifier;
        // Both Ctrl+A and Ctrl+P lead to the connection settings dialog.
        QTest::newRow("Ctrl+A connects") << int(Qt::Key_A) << ctrl << "settings dialog";
        QTest::newRow("Ctrl+P settings") << int(Qt::Key_P) << ctrl << "settings dialog";
        // Ctrl+D has an effect but shows no prompt.
        QTest::newRow("Ctrl+D disconnects") << int(Qt::Key_D) << ctrl << "nothing shown";
        QTest::newRow("Ctrl+Shift+Alt+D debug window")
            << int(Qt::Key_D) << int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier) << "debug window";
        QTest::newRow("F6 next window") << int(Qt::Key_F6) << 0 << "other room";
        // With two rooms, the next and the previous window are the same room.
        QTest::newRow("Ctrl+F6 previous window") << int(Qt::Key_F6) << ctrl << "other room";
        QTest::newRow("Ctrl+T tiles") << int(Qt::Key_T) << ctrl << "tiled";
        QTest::newRow("Ctrl+H tiles") << int(Qt::Key_H) << ctrl << "tiled";
        QTest::newRow("Ctrl+G arranges") << int(Qt::Key_G) << ctrl << "tiled";
        QTest::newRow("Alt+Return full screen") << int(Qt::Key_Return) << int(Qt::AltModifier) << "full screen";
        QTest::newRow("Alt+Enter full screen") << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier)
                                               << "full screen";
        QTest::newRow("Ctrl+Q quits") << int(Qt::Key_Q) << ctrl << "closed";
        // A disabled command leaves its key to the line.
        QTest::newRow("Ctrl+M, disabled") << int(Qt::Key_M) << ctrl << "line";
        QTest::newRow("Ctrl+O general options") << int(Qt::Key_O) << ctrl << "options dialog";
    }

    void acceleratorsComeBeforeTheInputLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        ScopedScriptedPrompts prompts;
        MakeActive();
        m_frame->resize(900, 700);
        CVuroSalonDoc* other = OpenRoom(1025);
        CVuroSalonDoc* room = OpenRoom(1026);
        QLineEdit* input = RoomView(room)->Input();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        input->setText(QStringLiteral("bonjour"));
        // With the text set and the cursor in the middle, a key that reached the line would change
        // the text or select some of it; both are checked below.
        input->setCursorPosition(3);
        const QRect before = FrameOf(room)->geometry();
        KeyCounter counter(key);
        // The counter sees every press that gets to the line; an accelerator has to take the key
        // before it does.
        input->installEventFilter(&counter);

        QTest::keyClick(input, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        if (effect == QLatin1String("line")) {
            QCOMPARE(counter.presses, 1);
            QVERIFY(prompts->shown.empty());
            return;
        }
        QCOMPARE(counter.presses, 0);
        // On quitting, the line may already be gone, so it is not checked.
        if (effect != QLatin1String("closed")) {
            QCOMPARE(input->text(), QStringLiteral("bonjour"));
            QVERIFY(!input->hasSelectedText());
        }
        // Only the connection dialog counts here, by the text of the first prompt shown.
        const bool dialogShown = !prompts->shown.empty() && prompts->shown.front().text == QStringLiteral("Connection au Chat");
        QCOMPARE(dialogShown, effect == QLatin1String("settings dialog"));
        if (effect == QLatin1String("options dialog")) {
            QCOMPARE(prompts->shown.size(), std::size_t(1));
            QCOMPARE(prompts->shown.front().text, QStringLiteral("Options générales"));
        }
        if (effect == QLatin1String("debug window"))
            QVERIFY(m_frame->FindDocument(m_frame->templates.debug, 100, {}, false));
        if (effect == QLatin1String("other room"))
            QCOMPARE(m_frame->GetActiveDocument(), other);
        if (effect == QLatin1String("tiled"))
            QVERIFY(FrameOf(room)->geometry() != before);
        if (effect == QLatin1String("full screen"))
            QVERIFY(m_frame->WindowManager()->IsFullScreen());
        if (effect == QLatin1String("closed"))
            QVERIFY(m_frame->IsClosing());
    }

    void captions_data()
    {
        QTest::addColumn<QString>("partner"); // empty: the debug window
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("caption");
        QTest::newRow("debug window") << "" << false << "VuroClient3 - Fenêtre de déboguage";
        QTest::newRow("debug window maximised") << "" << true << "VuroClient3 - [Fenêtre de déboguage]";
        QTest::newRow("partner") << "Zoé" << false << "VuroClient3 - Zoé";
        // "[*]" is Qt's placeholder for the modified mark in a window title; in a partner's name
        // it must show as written.
        QTest::newRow("partner with the modified mark") << "Ab[*]cd" << false << "VuroClient3 - Ab[*]cd";
        QTest::newRow("partner with two marks") << "[*][*]x[*]" << false << "VuroClient3 - [*][*]x[*]";
        // A maximised window's title goes in brackets, placeholder included.
        QTest::newRow("partner with the mark, maximised") << "Ab[*]cd" << true << "VuroClient3 - [Ab[*]cd]";
    }

    void captions()
    {
        QFETCH(QString, partner);
        QFETCH(bool, maximised);
        QFETCH(QString, caption);
        // With no window open, the caption is the application's name alone.
        QCOMPARE(ShownCaption(), QStringLiteral("VuroClient3"));
        framework::Document* document = nullptr;
        if (partner.isEmpty()) {
            m_frame->ShowDebugWindow();
            document = m_frame->GetActiveDocument();
        } else {
            OpenRoom(1025);
            // The pseudo is given as code page 1252 bytes.
            const ChatUser user = Partner("k1", framework::ToCp1252(partner));
            m_frame->OpenPrivateDialogue(user, 1025);
            document = m_frame->FindDialogue(1025, "k1");
        }
        QVERIFY(document);
        if (maximised)
            m_frame->ActiveFrame()->showMaximized();
        QCOMPARE(ShownCaption(), caption);
        // The tab shows the title as written.
        CViewManager* bar = m_frame->WindowManager()->ViewManager();
        bar->OnIdleUpdate();
        QCOMPARE(bar->TabCtrl()->ItemTitle(bar->TabIndex(m_frame->ActiveFrame())), document->GetTitle());
        // Restored, the caption names the window after a dash again.
        if (maximised) {
            m_frame->ActiveFrame()->showNormal();
            QCOMPARE(ShownCaption(), QStringLiteral("VuroClient3 - ") + document->GetTitle());
        }
        // Closed, the caption follows the window that comes to the front.
        document->OnCloseDocument();
        const framework::Document* next = m_frame->GetActiveDocument();
        QCOMPARE(ShownCaption(), next ? QStringLiteral("VuroClient3 - ") + next->GetTitle() : QStringLiteral("VuroClient3"));
        // Closing the debug window leaves nothing open, so the caption is the name alone; closing
        // a dialogue brings its room to the front.
        QCOMPARE(next != nullptr, !partner.isEmpty());
    }

    void lockPanes_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("caps");
        QTest::addColumn<bool>("num");
        QTest::addColumn<bool>("scroll");
        QTest::newRow("unreadable") << false << true << true << true;
        QTest::newRow("all off") << true << false << false << false;
        QTest::newRow("caps lock") << true << true << false << false;
        QTest::newRow("num lock") << true << false << true << false;
        QTest::newRow("scroll lock") << true << false << false << true;
        QTest::newRow("all on") << true << true << true << true;
    }

    void lockPanes()
    {
        QFETCH(bool, readable);
        QFETCH(bool, caps);
        QFETCH(bool, num);
        QFETCH(bool, scroll);
        const auto panes = [this] {
            return QStringList{m_frame->PaneText(res::ID_INDICATOR_CAPS), m_frame->PaneText(res::ID_INDICATOR_NUM),
                               m_frame->PaneText(res::ID_INDICATOR_SCRL)};
        };
        // Without X11 the lights are unknown: blank.
        QCOMPARE(panes(), (QStringList{"", "", ""}));

        std::optional<framework::LockIndicators> lights = framework::LockIndicators{};
        m_frame->SetLockIndicatorReader(std::make_unique<FakeLockIndicators>(lights));
        // A reader with every light off still leaves the panes blank until a key makes them
        // update.
        QCOMPARE(panes(), (QStringList{"", "", ""}));
        // A lock key read again at once.
        lights = readable ? std::optional(framework::LockIndicators{caps, num, scroll}) : std::nullopt;
        MakeActive();
        // Pressing a lock key makes the lights be read again.
        QTest::keyClick(m_frame, Qt::Key_CapsLock);
        // A lit light shows its name in its pane, MAJ, NUM or DEF; if the lights cannot be read,
        // all three stay blank.
        const QStringList expected = {caps && readable ? "MAJ" : "", num && readable ? "NUM" : "",
                                      scroll && readable ? "DEF" : ""};
        QCOMPARE(panes(), expected);
        // Changed by another program: seen while the window is active.
        lights = framework::LockIndicators{!caps, !num, !scroll};
        // QTRY polls: the main window reads the lights again on its own while it is active.
        QTRY_COMPARE(panes(), (QStringList{!caps ? "MAJ" : "", !num ? "NUM" : "", !scroll ? "DEF" : ""}));
    }

    void fileTransferWindow()
    {
        CVuroClient3Doc* doc = OpenFiles();
        QVERIFY(qobject_cast<CVuroFilesDoc*>(doc));
        QCOMPARE(doc->GetTitle(), QStringLiteral("Transferts de Fichiers"));
        auto* frame = qobject_cast<CChildFrame*>(m_frame->ActiveFrame());
        QCOMPARE(frame->WindowKind(), 6);
        framework::FormView* view = frame->GetActiveView();
        // Forms and controls are named by their numbers: the form by its template, 123, and the
        // group by res::IDC_STATIC, which is "-1".
        QCOMPARE(view->objectName(), QStringLiteral("123"));
        auto* group = view->Form()->findChild<QGroupBox*>(QStringLiteral("-1"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Transferts de Fichiers"));
        QCOMPARE(group->geometry(), view->Units().Rect(4, 2, 315, 125));
        // The list is found by its number, 1000, the id res::IDC_FILES_LIST.
        auto* list = qobject_cast<QListWidget*>(view->Control(1000));
        QVERIFY(list);
        QCOMPARE(list->viewMode(), QListView::IconMode);
        QCOMPARE(list->geometry(), view->Units().Rect(151, 43, 60, 50));

        // Its template brings the framework's standard menu while it is active.
        QCOMPARE(MenuTitles(), (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));
        doc->OnFinalRelease();
        // Once the document is released, the main window's own French menu comes back.
        QCOMPARE(MenuTitles().first(), QStringLiteral("&Fichier"));
    }
};

QTEST_MAIN(TestChatWindows)
#include "tst_chatwindows.moc"
