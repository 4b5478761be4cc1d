// The window tab bar: tab order by window kind, titles and tool tips,
// activity colour, clicking, the right-button menus and the window commands.
#include "WindowTestApp.h"

#include "app/ViewManager.h"
#include "app/ViewTabCtrl.h"
#include "app/WindowManager.h"
#include "framework/ScriptedPrompts.h"
#include "res/Icons.h"
#include "res/Resource.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QtTest>
#include <map>

using framework::ScopedScriptedPrompts;

namespace {

// The menu as shown: "text" per entry, "-" for a separator, with "(off)"
// after a disabled entry and "(default)" after the default one.
QStringList MenuShown(const std::vector<framework::PopupItem>& items)
{
    // Each entry becomes its id, a space and its text; an id of 0 is a separator. Flags follow in
    // a fixed order, (off), (default), (checked), so a disabled default entry reads "... (off)
    // (default)".
    QStringList lines;
    for (const framework::PopupItem& item : items) {
        if (item.id == 0) {
            lines << QStringLiteral("-");
            continue;
        }
        QString line = QString::number(item.id) + QLatin1Char(' ') + item.text;
        if (!item.enabled)
            line += QStringLiteral(" (off)");
        if (item.isDefault)
            line += QStringLiteral(" (default)");
        if (item.checked)
            line += QStringLiteral(" (checked)");
        lines << line;
    }
    return lines;
}

// The tool tip's text as the user reads it.
QString ShownToolTip()
{
    const QString tip = QToolTip::text();
    // When Qt would render the tip as rich text, its plain rendering is returned, so a title shown
    // literally compares equal whether or not it was escaped into HTML.
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

// The event is delivered synchronously with local and global positions, so the menu code has
// finished before the next line runs. The scripted prompts record the menu instead of showing it.
void SendContextMenu(QWidget* widget, const QPoint& pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

} // namespace

// init builds a fresh WindowTestApp and cleanup destroys it. m_frame, m_bar and m_strip point into
// that application, so they are valid only within one test function.
class TestTabBar : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowTestApp> m_app;
    CMainFrame* m_frame = nullptr;
    CViewManager* m_bar = nullptr;
    CViewTabCtrl* m_strip = nullptr;

    // The titles on the tabs, in order, once the bar has caught up.
    QStringList TabTitles()
    {
        // The bar syncs its tabs with the open windows only on idle, so the update is forced here
        // before the tabs are read.
        m_bar->OnIdleUpdate();
        QStringList titles;
        for (int i = 0; i < m_strip->count(); ++i)
            titles << m_strip->ItemTitle(i);
        return titles;
    }

    // The colour the tab shows behind its title, beside the right edge.
    QColor TabBackground(int index)
    {
        // Pending layout events are applied first so tabRect and the grabbed image agree. grab
        // renders off-screen, so the pixel does not depend on the window being exposed.
        QCoreApplication::sendPostedEvents(); // the bar's layout
        const QImage image = m_strip->grab().toImage();
        const QRect tab = m_strip->tabRect(index);
        return image.pixelColor(tab.right() - 7, tab.center().y());
    }

private slots:
    void initTestCase() { WindowTestApp::UseTestSettings(); }

    void init()
    {
        // Settings left by an earlier test, such as a hidden bar, would otherwise change the
        // starting state. They live in the temporary folder set by UseTestSettings.
        QSettings().clear();
        m_app = std::make_unique<WindowTestApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->Frame();
        // A fixed geometry keeps tab rectangles and viewport points the same on every run.
        m_frame->setGeometry(20, 20, 760, 520);
        m_frame->ShowAtStartUp(CWindowManager::ShowNormal);
        m_bar = m_frame->WindowManager()->ViewManager();
        QVERIFY(m_bar);
        m_strip = m_bar->TabCtrl();
        QCOMPARE(m_bar->objectName(), QStringLiteral("32779"));
        QCOMPARE(m_bar->windowTitle(), QStringLiteral("Gestionnaire de Fenêtres"));
        QCOMPARE(m_strip->objectName(), QStringLiteral("1005"));
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The kind is the single digit at position 1 and the title starts at position 3. Titles must
    // be unique because the maps are keyed by title.
    void tabOrder_data()
    {
        // "+kind:title" opens a window, "-title" closes it.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("tabs");
        // Tabs are ordered by kind first and then by opening order within a kind. So "dbg" (kind
        // 0), opened between two rooms, comes first, and "a2", reopened last, still precedes the
        // rooms.
        QTest::newRow("debug before rooms") << "+4:r1 +0:dbg +4:r2" << QStringList{"dbg", "r1", "r2"};
        QTest::newRow("every kind")
            << "+6:files +5:pv +4:room +3:amis +2:connectes +1:salons +0:debug"
            << QStringList{"debug", "salons", "connectes", "amis", "room", "pv", "files"};
        QTest::newRow("friends closed and opened again")
            << "+4:r1 +3:a1 +4:r2 +5:pv -a1 +3:a2" << QStringList{"a2", "r1", "r2", "pv"};
        QTest::newRow("room closed in the middle")
            << "+4:r1 +4:r2 +4:r3 -r2 +4:r4 +3:a" << QStringList{"a", "r1", "r3", "r4"};
        QTest::newRow("last kind emptied") << "+4:r1 +6:f -f +5:p +6:g" << QStringList{"r1", "p", "g"};
        QTest::newRow("first kind emptied") << "+0:d +4:r1 -d +1:s +0:e" << QStringList{"e", "s", "r1"};
    }

    void tabOrder()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, tabs);
        std::map<QString, CVuroClient3Doc*> open;
        std::map<QString, int> kindOf;
        for (const QString& step : script.split(QLatin1Char(' '))) {
            if (step.startsWith(QLatin1Char('+'))) {
                const int kind = step.mid(1, 1).toInt();
                const QString title = step.mid(3);
                open[title] = m_app->Open(kind, title);
                kindOf[title] = kind;
            } else {
                // Erasing the closed title keeps the map to the windows still open, which the
                // per-tab checks look up.
                open.at(step.mid(1))->OnCloseDocument();
                open.erase(step.mid(1));
            }
        }
        QCOMPARE(TabTitles(), tabs);
        QCOMPARE(m_bar->TabCount(), int(tabs.size()));
        std::vector<int> counts;
        for (int i = 0; i < m_strip->count(); ++i) {
            const QString& title = tabs.at(i);
            // Each tab carries its window and that window's kind.
            QCOMPARE(m_strip->ItemKind(i), kindOf.at(title));
            QCOMPARE(m_strip->ItemFrame(i), open.at(title)->Views().front()->ParentFrame());
            QCOMPARE(m_bar->TabFrame(i), m_strip->ItemFrame(i));
            // The vector grows to the highest kind present plus one, with zeros for absent kinds.
            // For "a r1 r3 r4" it is {0, 0, 0, 1, 3}, which KindCounts must match, leading zeros
            // included.
            counts.resize(std::max(counts.size(), std::size_t(kindOf.at(title) + 1)), 0);
            ++counts[std::size_t(kindOf.at(title))];
        }
        QCOMPARE(m_bar->KindCounts(), counts);
    }

    void titlesAndToolTips_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tip");
        // An empty title shows "Sans titre" in the tip, and a 100-character title is cut to 79
        // characters there.
        QTest::newRow("room") << "#Paris 12" << "#Paris 12";
        QTest::newRow("empty") << "" << "Sans titre";
        QTest::newRow("ampersand") << "Tom & Jerry" << "Tom & Jerry";
        QTest::newRow("long") << QString(100, QLatin1Char('x')) << QString(79, QLatin1Char('x'));
        // Titles are user and server text: shown as written.
        QTest::newRow("markup") << "<b>Zoé</b>" << "<b>Zoé</b>";
        QTest::newRow("entity") << "a&lt;b" << "a&lt;b";
        QTest::newRow("modified mark") << "Ab[*]cd" << "Ab[*]cd";
    }

    void titlesAndToolTips()
    {
        QFETCH(QString, title);
        QFETCH(QString, tip);
        // The kind 5 window is opened first but sorts after the kind 4 room, so the retitled
        // window is tab 1.
        CVuroClient3Doc* doc = m_app->Open(5, QStringLiteral("avant"));
        m_app->Open(4, QStringLiteral("#Lyon"));
        QCOMPARE(TabTitles(), (QStringList{"#Lyon", "avant"}));

        // The tab follows the title when the program is idle.
        doc->SetTitle(title);
        // Polled, because the tab takes the new title only once the program is idle.
        QTRY_COMPARE(m_strip->ItemTitle(1), title);
        // Fails if the tab text holds a single '&' not doubled. A lone '&' would be read as a
        // mnemonic mark, so "Tom & Jerry" must be stored as "Tom && Jerry" to show as written.
        QVERIFY(!m_strip->tabText(1).contains(QRegularExpression(QStringLiteral("(^|[^&])&[^&]"))));

        QHelpEvent help(QEvent::ToolTip, m_strip->tabRect(1).center(), m_strip->mapToGlobal(m_strip->tabRect(1).center()));
        QApplication::sendEvent(m_strip, &help);
        QCOMPARE(ShownToolTip(), tip);
        // The tip is hidden so that the next data row starts without one.
        QToolTip::hideText();
    }

    void activityColourAndSelection()
    {
        CVuroClient3Doc* first = m_app->Open(4, QStringLiteral("#Paris"));
        CVuroClient3Doc* second = m_app->Open(4, QStringLiteral("#Lyon"));
        m_bar->OnIdleUpdate();
        QVERIFY(m_strip->isVisible());
        // The window opened last is active, so its tab, index 1, is selected.
        QCOMPARE(m_strip->Selected(), 1);
        const QColor face = m_strip->palette().color(QPalette::Button);
        QCOMPARE(TabBackground(0), face);

        // Something arrives in the window behind: its tab turns gold.
        first->SetModifiedFlag(true);
        // A modified window that is not active paints its tab in this gold, while the active tab
        // keeps the button colour.
        QCOMPARE(TabBackground(0), QColor(192, 192, 0));
        QCOMPARE(TabBackground(1), face);
        // In the active window it does not show and the mark goes at once.
        second->SetModifiedFlag(true);
        QCOMPARE(TabBackground(1), face);
        QVERIFY(!second->IsModified());

        // Clicking the gold tab activates its window and clears the mark.
        QTest::mouseClick(m_strip, Qt::LeftButton, {}, m_strip->tabRect(0).center());
        QCOMPARE(m_frame->GetActiveDocument(), first);
        QCOMPARE(m_strip->Selected(), 0);
        QVERIFY(!first->IsModified());
        QCOMPARE(TabBackground(0), face);

        second->SetModifiedFlag(true);
        QCOMPARE(TabBackground(1), QColor(192, 192, 0));
        // Activating it another way clears it too.
        m_frame->MdiClient()->activatePreviousSubWindow();
        QCOMPARE(m_frame->GetActiveDocument(), second);
        QCOMPARE(TabBackground(1), face);
        QVERIFY(!second->IsModified());
    }

    void stripOnlyWhileAWindowIsActive()
    {
        m_bar->OnIdleUpdate();
        // With no window open, the strip is hidden.
        QVERIFY(m_strip->isHidden());
        CVuroClient3Doc* doc = m_app->Open(2, QStringLiteral("Connectés"));
        m_bar->OnIdleUpdate();
        QVERIFY(m_strip->isVisible());
        doc->OnCloseDocument();
        m_bar->OnIdleUpdate();
        QVERIFY(m_strip->isHidden());
        QCOMPARE(m_bar->TabCount(), 0);
    }

    void tabMenuCloses()
    {
        ScopedScriptedPrompts prompts;
        // The first menu shown is answered with Close, as if the user had picked it.
        prompts->menuAnswers = {res::ID_FILE_CLOSE};
        CVuroClient3Doc* friends = m_app->Open(3, QStringLiteral("Amis"));
        m_app->Open(4, QStringLiteral("#Paris"));
        m_bar->OnIdleUpdate();
        // Tab 0 is "Amis", since kind 3 sorts before the kind 4 room.
        SendContextMenu(m_strip, m_strip->tabRect(0).center());

        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(MenuShown(prompts->shown[0].menu),
                 (QStringList{"-1 Activer la Barre d'onglets (off) (default)", "-", "57602 &Fermer"}));
        // The window of the tab was activated first, and that is the one closed.
        QVERIFY(friends->IsClosed());
        QCOMPARE(TabTitles(), QStringList{"#Paris"});
        QCOMPARE(m_frame->MdiClient()->subWindowList().size(), 1);
    }

    void barMenu_data()
    {
        QTest::addColumn<bool>("withWindow");
        QTest::newRow("no window") << false;
        QTest::newRow("a window") << true;
    }

    void barMenu()
    {
        QFETCH(bool, withWindow);
        ScopedScriptedPrompts prompts;
        // Choosing this entry toggles the bar off, which the checks after the menu confirm.
        prompts->menuAnswers = {res::ID_VIEW_TAB_BAR};
        if (withWindow)
            m_app->Open(4, QStringLiteral("#Paris"));
        m_bar->OnIdleUpdate();
        // Right of the last tab, on the bar itself.
        SendContextMenu(m_bar, QPoint(m_bar->width() - 4, m_bar->height() / 2));

        QCOMPARE(prompts->shown.size(), std::size_t(1));
        // The arranging and full-screen entries are disabled only when no window is open. Next and
        // previous stay enabled either way.
        const QString off = withWindow ? QString() : QStringLiteral(" (off)");
        QCOMPARE(MenuShown(prompts->shown[0].menu),
                 (QStringList{"-1 Afficher la Barre d'onglets (off) (default)", "-",
                              "32779 &Barre d'onglets (checked)", "32783 Plein &Ecran" + off, "-",
                              "57649 &Réorganiser les Icônes" + off, "57650 &Fenètres en Cascade" + off,
                              "57651 Mosaïque &Horizontale" + off, "57652 Mosaïque Ver&ticale" + off, "-",
                              "32781 Fenètre &Suivante", "32782 Fenètre &Précédente"}));
        QVERIFY(m_bar->isHidden());
        QVERIFY(!m_frame->CommandState(res::ID_VIEW_TAB_BAR).checked);
    }

    void tabRightClickOutsideTabsIsTheBarMenu()
    {
        ScopedScriptedPrompts prompts;
        m_app->Open(4, QStringLiteral("#Paris"));
        m_bar->OnIdleUpdate();
        const QRect last = m_strip->tabRect(0);
        // Ten pixels right of the only tab hits no tab, so the bar menu appears. Its first entry
        // ("Afficher") differs from the tab menu's ("Activer").
        SendContextMenu(m_strip, QPoint(last.right() + 10, last.center().y()));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown[0].menu.front().text, QStringLiteral("Afficher la Barre d'onglets"));
    }

    void emptyAreaMenu()
    {
        ScopedScriptedPrompts prompts;
        QWidget* viewport = m_frame->MdiClient()->viewport();
        SendContextMenu(viewport, QPoint(5, 5));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(MenuShown(prompts->shown[0].menu),
                 (QStringList{"32776 Co&nnexion/Nouveau Salon\tCtrl+A (off)", "32773 &Deconnection\tCtrl+D (off)", "-",
                              "32774 &Mise à jour automatique\tCtrl+M (off)", "-", "57665 &Quitter\tCtrl+Q"}));

        // Inside a window it is not the empty area.
        m_app->Open(4, QStringLiteral("#Paris"));
        QMdiSubWindow* child = m_frame->ActiveFrame();
        child->setGeometry(0, 0, 300, 200);
        // A right-click inside a window must not open the empty-area menu, so the count stays at
        // 1. The viewport's bottom-right corner lies outside the 300 by 200 window and opens it
        // again.
        SendContextMenu(child->widget(), QPoint(20, 20));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        SendContextMenu(viewport, QPoint(viewport->width() - 5, viewport->height() - 5));
        QCOMPARE(prompts->shown.size(), std::size_t(2));
    }

    void windowCommands()
    {
        // Arranging is disabled until a window exists, and the bar starts shown.
        QVERIFY(!m_frame->CommandState(res::ID_WINDOW_MANAGE).enabled);
        QVERIFY(m_frame->CommandState(res::ID_VIEW_TAB_BAR).checked);

        CVuroClient3Doc* a = m_app->Open(4, QStringLiteral("a"));
        CVuroClient3Doc* b = m_app->Open(4, QStringLiteral("b"));
        CVuroClient3Doc* c = m_app->Open(4, QStringLiteral("c"));
        QVERIFY(m_frame->CommandState(res::ID_WINDOW_MANAGE).enabled);

        // Next and previous go round the windows; the selected tab follows.
        QVERIFY(m_frame->RouteCommand(res::ID_WINDOW_NEXT));
        QCOMPARE(m_frame->GetActiveDocument(), a);
        QCOMPARE(m_strip->Selected(), 0);
        QVERIFY(m_frame->RouteCommand(res::ID_WINDOW_NEXT));
        QCOMPARE(m_frame->GetActiveDocument(), b);
        QVERIFY(m_frame->RouteCommand(res::ID_WINDOW_PREVIOUS));
        QVERIFY(m_frame->RouteCommand(res::ID_WINDOW_PREVIOUS));
        QCOMPARE(m_frame->GetActiveDocument(), c);
        QCOMPARE(m_strip->Selected(), 2);

        // Arranging puts every window on a grid inside the area.
        QVERIFY(m_frame->RouteCommand(res::ID_WINDOW_MANAGE));
        const QRect area = m_frame->MdiClient()->viewport()->rect();
        for (QMdiSubWindow* window : m_frame->MdiClient()->subWindowList())
            QVERIFY(area.contains(window->geometry()));

        // The bar comes and goes with its command.
        QVERIFY(m_frame->RouteCommand(res::ID_VIEW_TAB_BAR));
        QVERIFY(m_bar->isHidden());
        QVERIFY(m_frame->RouteCommand(res::ID_VIEW_TAB_BAR));
        QVERIFY(!m_bar->isHidden());
        QVERIFY(m_frame->CommandState(res::ID_VIEW_TAB_BAR).checked);
    }

    void iconsPerKind()
    {
        // Each kind has its own picture, drawn, at the tab's size.
        QSet<size_t> pictures;
        // Each of the seven kinds must give a 16 by 16 image with more than 40 of its 256 pixels
        // over half opaque. The hash of its pixel bytes is also kept, and seven distinct hashes
        // mean no two kinds share a picture.
        for (int kind = 0; kind < 7; ++kind) {
            const QImage image = res::WindowKindIcon(kind).pixmap(16, 16).toImage();
            QCOMPARE(image.size(), QSize(16, 16));
            int opaque = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    opaque += image.pixelColor(x, y).alpha() > 128;
            QVERIFY2(opaque > 40, qPrintable(QString::number(kind)));
            pictures.insert(qHashBits(image.constBits(), std::size_t(image.sizeInBytes())));
        }
        QCOMPARE(pictures.size(), 7);
        // The frames carry the icon of their kind.
        m_app->Open(3, QStringLiteral("Amis"));
        // A kind 3 window's frame must carry the friends icon, compared pixel by pixel at 16 by
        // 16.
        QCOMPARE(m_frame->ActiveFrame()->windowIcon().pixmap(16, 16).toImage(),
                 res::FriendsIcon().pixmap(16, 16).toImage());
    }
};

// Unlike the converter test, this one needs a QApplication for its widgets, grabs and tool tips.
QTEST_MAIN(TestTabBar)
#include "tst_tabbar.moc"
