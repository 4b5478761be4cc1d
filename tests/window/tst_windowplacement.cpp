// The main window's placement from one run to the next, the start-up show
// command, the bar state, new windows opening maximised, and full screen.
#include "WindowTestApp.h"

#include "app/ViewManager.h"
#include "app/WindowManager.h"
#include "framework/SettingsStore.h"
#include "res/Resource.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QtTest>

using framework::SettingsStore;

namespace {

// The settings section shared by the stored placement ("WindowPos") and the new-window flag
// ("Maximize") read and written below.
const QString kSection = QStringLiteral("Settings");

// Returns the raw placement text as stored, so tests can compare the exact ten-number string
// written on close.
QString StoredPlacement()
{
    return SettingsStore::GetProfileString(kSection, QStringLiteral("WindowPos"));
}

// One run of the program: start-up with a show command, then whatever the test does.
struct Run {
    // Declared before frame, so the application exists before the frame pointer is taken from it.
    WindowTestApp app;
    CMainFrame* frame = nullptr;

    // If InitInstance fails, frame stays null. Only placementRoundTrip checks for that before
    // using it, and Manager() dereferences it unchecked.
    explicit Run(unsigned showCommand = CWindowManager::ShowNormal)
    {
        if (app.InitInstance()) {
            frame = app.Frame();
            frame->ShowAtStartUp(showCommand);
        }
    }
    // The destructor body runs before the members are destroyed, so objects queued with
    // deleteLater are deleted while the application still exists.
    ~Run() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CWindowManager& Manager() const { return *frame->WindowManager(); }
};

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. init() below then clears the default QSettings before each test
    // function and each data row, so no row sees a placement left by an earlier one.
    void initTestCase() { WindowTestApp::UseTestSettings(); }
    void init() { QSettings().clear(); }

    void placementRoundTrip_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QString>("stored");
        // A 600x440 window at 40,30 is stored with right = 40+600 = 640 and bottom = 30+440 = 470,
        // which gives the last four numbers.
        QTest::newRow("normal") << QRect(40, 30, 600, 440) << false << "0,1,-1,-1,-1,-1,40,30,640,470";
        // The geometry is set before showMaximized, so the restored rectangle 60,50,500,400 is
        // still what gets stored, as 60,50,560,450.
        QTest::newRow("maximised") << QRect(60, 50, 500, 400) << true << "2,3,-1,-1,-1,-1,60,50,560,450";
    }

    void placementRoundTrip()
    {
        QFETCH(QRect, geometry);
        QFETCH(bool, maximized);
        QFETCH(QString, stored);
        {
            Run first;
            QVERIFY(first.frame && first.frame->isVisible());
            first.frame->setGeometry(geometry);
            if (maximized)
                first.frame->showMaximized();
            // close() returns true only when the close was accepted, and the placement has been
            // written by the time the comparison runs.
            QVERIFY(first.frame->close());
            QCOMPARE(StoredPlacement(), stored);
        }
        Run second;
        QVERIFY(second.frame->isVisible());
        QCOMPARE(second.frame->isMaximized(), maximized);
        // normalGeometry is the restored rectangle, so it must match the set geometry even when
        // the second run comes up maximised.
        QCOMPARE(second.frame->normalGeometry(), geometry);
    }

    void startUpShowCommand_data()
    {
        QTest::addColumn<QString>("stored");
        // QTest checks each row value against the column type, hence the unsigned(...) casts
        // below. Single flags are likewise wrapped in Qt::WindowStates because they are
        // Qt::WindowState values.
        QTest::addColumn<unsigned>("showCommand");
        QTest::addColumn<Qt::WindowStates>("state");
        QTest::addColumn<bool>("placed"); // at the stored rectangle
        const QString maximised = QStringLiteral("2,3,-1,-1,-1,-1,40,30,640,470");
        const QString normal = QStringLiteral("0,1,-1,-1,-1,-1,40,30,640,470");
        const Qt::WindowStates none = Qt::WindowNoState;
        using W = CWindowManager;

        QTest::newRow("stored maximised, normal start") << maximised << unsigned(W::ShowNormal) << Qt::WindowStates(Qt::WindowMaximized) << true;
        // A minimised start over a stored maximised window keeps both flags, so restoring from
        // minimised goes back to maximised.
        QTest::newRow("stored maximised, minimised start")
            << maximised << unsigned(W::ShowMinimized) << (Qt::WindowMinimized | Qt::WindowMaximized) << true;
        QTest::newRow("stored normal, maximised start") << normal << unsigned(W::ShowMaximized) << Qt::WindowStates(Qt::WindowMaximized) << true;
        QTest::newRow("stored normal, minimised start") << normal << unsigned(W::ShowMinNoActive) << Qt::WindowStates(Qt::WindowMinimized) << true;
        QTest::newRow("stored normal") << normal << unsigned(W::ShowNormal) << none << true;
        QTest::newRow("stored minimised kept") << QStringLiteral("0,2,-1,-1,-1,-1,40,30,640,470") << unsigned(W::ShowNormal)
                                               << Qt::WindowStates(Qt::WindowMinimized) << true;
        // Parsing is lenient about trailing fields and spaces, and a stored hidden command still
        // leaves the window visible. All of these rows still land at 40,30,600,440.
        QTest::newRow("text after the tenth number") << normal + QStringLiteral(",99,zz") << unsigned(W::ShowNormal) << none << true;
        QTest::newRow("spaces before numbers") << QStringLiteral("0, 1, -1,-1,-1,-1, 40,30,640,470") << unsigned(W::ShowNormal) << none << true;
        QTest::newRow("stored hide still shows") << QStringLiteral("0,0,-1,-1,-1,-1,40,30,640,470") << unsigned(W::ShowNormal) << none << true;

        // Unreadable or damaged: ignored as a whole, the start-up command alone.
        QTest::newRow("absent") << QString() << unsigned(W::ShowNormal) << none << false;
        // With nothing stored, the start-up command alone sets the state and the window is not at
        // the stored rectangle.
        QTest::newRow("absent, maximised start") << QString() << unsigned(W::ShowMaximized) << Qt::WindowStates(Qt::WindowMaximized) << false;
        QTest::newRow("nine numbers") << QStringLiteral("0,1,-1,-1,-1,-1,40,30,640") << unsigned(W::ShowNormal) << none << false;
        QTest::newRow("a word") << QStringLiteral("0,1,-1,-1,-1,-1,40,30,640,abc") << unsigned(W::ShowNormal) << none << false;
        QTest::newRow("semicolons") << QStringLiteral("0;1;-1;-1;-1;-1;40;30;640;470") << unsigned(W::ShowNormal) << none << false;
        QTest::newRow("negative show command") << QStringLiteral("0,-1,-1,-1,-1,-1,40,30,640,470") << unsigned(W::ShowNormal) << none << false;
        // Swapping the corners would give a width of 40-640 = -600, and the whole placement is
        // rejected rather than partly used.
        QTest::newRow("inverted rectangle") << QStringLiteral("0,1,-1,-1,-1,-1,640,470,40,30") << unsigned(W::ShowNormal) << none << false;
        QTest::newRow("huge rectangle") << QStringLiteral("0,1,-1,-1,-1,-1,40,30,99999999,470") << unsigned(W::ShowNormal) << none << false;
        // The last number does not fit in 32 bits. The string is rejected as a whole, so the
        // window keeps whatever position it gets without a stored placement.
        QTest::newRow("overflowing number") << QStringLiteral("0,1,-1,-1,-1,-1,40,30,640,4294967296999") << unsigned(W::ShowNormal) << none << false;
    }

    void startUpShowCommand()
    {
        QFETCH(QString, stored);
        QFETCH(unsigned, showCommand);
        QFETCH(Qt::WindowStates, state);
        QFETCH(bool, placed);
        // A null string marks the "absent" rows, where no WindowPos key is written at all.
        if (!stored.isNull())
            SettingsStore::WriteProfileString(kSection, QStringLiteral("WindowPos"), stored);

        Run run(showCommand);
        QVERIFY(run.frame->isVisible());
        // Only the minimised and maximised bits are compared, so active or other state bits do not
        // affect the expectation.
        QCOMPARE(run.frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), state);
        const QRect normal = run.frame->normalGeometry();
        // Even for rejected placements the restored rectangle must have a size.
        QVERIFY(!normal.isEmpty());
        // 40,30,600,440 is the rectangle that 40,30,640,470 describes, so placed says whether the
        // stored string was used.
        QCOMPARE(normal == QRect(40, 30, 600, 440), placed);
    }

    void placementFittedToTheScreen_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("keptAsIs");
        QTest::newRow("on a screen that is gone") << "0,1,-1,-1,-1,-1,5000,4000,5600,4440" << false;
        QTest::newRow("larger than the screen") << "0,1,-1,-1,-1,-1,-100,-50,2900,2450" << false;
        QTest::newRow("wider, off the left") << "0,1,-1,-1,-1,-1,-300,100,900,400" << false;
        QTest::newRow("partly off the bottom right") << "0,1,-1,-1,-1,-1,500,400,1100,840" << false;
        QTest::newRow("partly off the top left") << "0,1,-1,-1,-1,-1,-50,-20,550,420" << false;
        QTest::newRow("maximised, larger than the screen") << "2,3,-1,-1,-1,-1,10,10,1610,1210" << false;
        QTest::newRow("inside") << "0,1,-1,-1,-1,-1,40,30,640,470" << true;
    }

    void placementFittedToTheScreen()
    {
        QFETCH(QString, stored);
        QFETCH(bool, keptAsIs);
        SettingsStore::WriteProfileString(kSection, QStringLiteral("WindowPos"), stored);
        // Every row here holds a readable string, so dereferencing the parse result is valid.
        const CWindowManager::Placement placement = *CWindowManager::ParsePlacement(stored);
        // Right and bottom become a size. For example, 5000,4000,5600,4440 gives 600x440.
        const QRect wanted(placement.left, placement.top, placement.right - placement.left,
                           placement.bottom - placement.top);
        Run run;
        // The window with its frame lies on the screen, as large as it was
        // or as the screen allows.
        const QRect available = run.frame->screen()->availableGeometry();
        const QMargins margins = run.frame->windowHandle()->frameMargins();
        const QRect normal = run.frame->normalGeometry();
        // The rectangle with the window-system frame added must fit the available area. The
        // message prints the rectangle on failure.
        QVERIFY2(available.contains(normal.marginsAdded(margins)),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(normal.x()).arg(normal.y()).arg(normal.width()).arg(normal.height())));
        // boundedTo limits width and height separately. The row -100,-50,2900,2450 wants
        // 3000x2500, so each side is cut to the available area minus the frame.
        QCOMPARE(normal.size(), wanted.size().boundedTo(available.marginsRemoved(margins).size()));
        // Only the row already inside the screen must keep its position, and the others may be
        // moved.
        if (keptAsIs)
            QCOMPARE(normal, wanted);
    }

    void barStateFollowsThePlacement()
    {
        {
            Run first;
            // Both bars start visible, so toggling each command once hides both before the first
            // run closes.
            QVERIFY(first.frame->RouteCommand(res::ID_VIEW_TAB_BAR));
            QVERIFY(first.frame->RouteCommand(res::ID_VIEW_STATUS_BAR));
            first.frame->close();
        }
        {
            Run second;
            QVERIFY(second.Manager().ViewManager()->isHidden());
            QVERIFY(!second.frame->CommandState(res::ID_VIEW_TAB_BAR).checked);
            QVERIFY(second.frame->statusBar()->isHidden());
            // Shown again for the next run.
            QVERIFY(second.frame->RouteCommand(res::ID_VIEW_TAB_BAR));
            QVERIFY(second.frame->CommandState(res::ID_VIEW_TAB_BAR).checked);
            second.frame->close();
        }
        {
            Run third;
            QVERIFY(!third.Manager().ViewManager()->isHidden());
            QVERIFY(third.frame->statusBar()->isHidden());
            third.frame->close();
        }
        // Without a readable placement the bar state is not loaded either.
        SettingsStore::WriteProfileString(kSection, QStringLiteral("WindowPos"), QStringLiteral("x"));
        {
            Run fourth;
            QVERIFY(!fourth.frame->statusBar()->isHidden());
        }
        // A damaged bar state leaves the bars as they are.
        SettingsStore::WriteProfileString(kSection, QStringLiteral("WindowPos"), QStringLiteral("0,1,-1,-1,-1,-1,40,30,640,470"));
        // A bar state that cannot be read changes no bar, yet the readable placement is still
        // applied, as the geometry check shows.
        SettingsStore::WriteProfileString(QStringLiteral("VuroClient3-Summary"), QStringLiteral("BarState"),
                                          QStringLiteral("AAAA/wAAAAD9////garbage"));
        Run fifth;
        QVERIFY(!fifth.Manager().ViewManager()->isHidden());
        QCOMPARE(fifth.frame->geometry(), QRect(40, 30, 600, 440));
    }

    void newWindowsFollowTheLastOneClosed()
    {
        {
            Run run;
            CVuroClient3Doc* first = run.app.Open(4, QStringLiteral("#Paris 1"));
            QVERIFY(!run.frame->ActiveFrame()->isMaximized());
            run.frame->ActiveFrame()->showMaximized();
            // Closing the only window while it is maximised writes Maximize=1, and the next window
            // opened follows it.
            first->OnCloseDocument();
            QCOMPARE(SettingsStore::GetProfileInt(kSection, QStringLiteral("Maximize"), -1), 1);
            run.app.Open(4, QStringLiteral("#Paris 2"));
            QVERIFY(run.frame->ActiveFrame()->isMaximized());

            // Closing one of two windows writes nothing.
            CVuroClient3Doc* third = run.app.Open(5, QStringLiteral("Zoe"));
            // This marker value shows whether the following close writes anything.
            SettingsStore::WriteProfileInt(kSection, QStringLiteral("Maximize"), 7);
            third->OnCloseDocument();
            // Another window was still open, so the marker survives.
            QCOMPARE(SettingsStore::GetProfileInt(kSection, QStringLiteral("Maximize"), -1), 7);
            // The window that comes to the front takes over the maximised state.
            QCOMPARE(run.frame->GetActiveDocument()->GetTitle(), QStringLiteral("#Paris 2"));
            QVERIFY(run.frame->ActiveFrame()->isMaximized());

            // The last one closes restored: new windows open restored.
            run.frame->ActiveFrame()->showNormal();
            run.frame->GetActiveDocument()->OnCloseDocument();
            // The last window closed restored, so 0 is written and the next window opens restored.
            QCOMPARE(SettingsStore::GetProfileInt(kSection, QStringLiteral("Maximize"), -1), 0);
            run.app.Open(4, QStringLiteral("#Paris 3"));
            QVERIFY(!run.frame->ActiveFrame()->isMaximized());
            // Closing the program with it maximised is remembered for the next run.
            run.frame->ActiveFrame()->showMaximized();
            run.frame->close();
            // Closing the program records the open window's maximised state as well.
            QCOMPARE(SettingsStore::GetProfileInt(kSection, QStringLiteral("Maximize"), -1), 1);
        }
        Run next;
        // The flag written by the previous run is read at start-up.
        QVERIFY(next.Manager().MaximizeNewWindows());
        next.app.Open(0, QStringLiteral("Debug"));
        QVERIFY(next.frame->ActiveFrame()->isMaximized());
    }

    void fullScreenNeedsAWindow()
    {
        Run run;
        const QRect before = run.frame->geometry();
        // With no window open, the full-screen command is disabled, routing it fails, and calling
        // ToggleFullScreen directly changes nothing either.
        QVERIFY(!run.frame->CommandState(res::ID_WINDOW_FULLSCREEN).enabled);
        QVERIFY(!run.frame->RouteCommand(res::ID_WINDOW_FULLSCREEN));
        run.Manager().ToggleFullScreen();
        QVERIFY(!run.Manager().IsFullScreen());
        QVERIFY(!run.frame->isFullScreen());
        QCOMPARE(run.frame->geometry(), before);
    }

    void fullScreenAndEscape_data()
    {
        QTest::addColumn<bool>("childMaximized");
        QTest::newRow("restored window") << false;
        QTest::newRow("maximised window") << true;
    }

    void fullScreenAndEscape()
    {
        QFETCH(bool, childMaximized);
        Run run;
        run.frame->setGeometry(40, 30, 600, 440);
        run.app.Open(4, QStringLiteral("#Paris"));
        QMdiSubWindow* child = run.frame->ActiveFrame();
        if (childMaximized)
            child->showMaximized();

        QVERIFY(run.frame->CommandState(res::ID_WINDOW_FULLSCREEN).enabled);
        QVERIFY(!run.frame->CommandState(res::ID_WINDOW_FULLSCREEN).checked);
        // Full screen covers the whole screen geometry, not just the available area. It hides the
        // status bar and maximises the window inside whatever its state was.
        QVERIFY(run.frame->RouteCommand(res::ID_WINDOW_FULLSCREEN));
        QVERIFY(run.Manager().IsFullScreen());
        QVERIFY(run.frame->isFullScreen());
        QCOMPARE(run.frame->geometry(), run.frame->screen()->geometry());
        QVERIFY(run.frame->CommandState(res::ID_WINDOW_FULLSCREEN).checked);
        QVERIFY(run.frame->statusBar()->isHidden());
        QVERIFY(child->isMaximized());

        // Escape in the window inside ends it; the frame comes back as it was.
        QTest::keyClick(child->widget(), Qt::Key_Escape);
        QVERIFY(!run.Manager().IsFullScreen());
        QVERIFY(!run.frame->isFullScreen());
        QVERIFY(!run.frame->statusBar()->isHidden());
        QCOMPARE(run.frame->geometry(), QRect(40, 30, 600, 440));
        QCOMPARE(child->isMaximized(), childMaximized);

        // Outside full screen Escape changes nothing.
        QTest::keyClick(child->widget(), Qt::Key_Escape);
        QVERIFY(!run.frame->isFullScreen());
        QCOMPARE(run.frame->geometry(), QRect(40, 30, 600, 440));

        // Closing in full screen stores the normal frame.
        QVERIFY(run.frame->RouteCommand(res::ID_WINDOW_FULLSCREEN));
        QVERIFY(run.frame->isFullScreen());
        run.frame->close();
        QCOMPARE(StoredPlacement(), QStringLiteral("0,1,-1,-1,-1,-1,40,30,640,470"));
        QCOMPARE(SettingsStore::GetProfileInt(kSection, QStringLiteral("Maximize"), -1), childMaximized ? 1 : 0);
    }

    void fullScreenKeepsAMaximisedFrame()
    {
        Run run;
        run.frame->setGeometry(40, 30, 600, 440);
        run.frame->showMaximized();
        run.app.Open(1, QStringLiteral("Salons"));
        run.Manager().ToggleFullScreen();
        QVERIFY(run.frame->isFullScreen());
        run.Manager().ToggleFullScreen();
        QVERIFY(run.frame->isMaximized());
        QVERIFY(!run.frame->isFullScreen());
        // Leaving full screen returns to maximised, and the restored rectangle set before
        // maximising is preserved.
        QCOMPARE(run.frame->normalGeometry(), QRect(40, 30, 600, 440));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
