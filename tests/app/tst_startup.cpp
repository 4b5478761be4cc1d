// Start-up of the application: the main window, its menu, its status bar,
// the document templates, the command line and the About box.
#include "app/AboutDlg.h"
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "res/Resource.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QLineEdit>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// The menu as a readable tree: "title|item|item|-|item" per pop-up.
QStringList MenuTree(const framework::MdiMainFrame& frame)
{
    // One string per top-level menu: the title, then each item's text with mnemonics and
    // tab-separated shortcuts left as they are, and "-" for each separator.
    QStringList tree;
    for (QMenu* menu : frame.Menus()) {
        QStringList line{menu->title()};
        for (QAction* action : menu->actions())
            line << (action->isSeparator() ? QStringLiteral("-") : action->text());
        tree << line.join(QLatin1Char('|'));
    }
    return tree;
}

// An application whose socket and rich-edit set-up report whatever the test chose, so either can
// be made to fail.
class FailingApp : public CVuroClient3App {
public:
    FailingApp(bool sockets, bool richEdit) : m_sockets(sockets), m_richEdit(richEdit) {}

protected:
    bool InitSockets() override { return m_sockets; }
    bool InitRichEdit() override { return m_richEdit; }

private:
    bool m_sockets;
    bool m_richEdit;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test-only locations before any case runs.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void mainWindowAndMenus()
    {
        // The file name stands in the argument list the application is built with, so the
        // command-line case below can be checked.
        CVuroClient3App app({QStringLiteral("salon.vur")});
        QVERIFY(app.InitInstance());
        auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QStringLiteral("VuroClient3"));
        QVERIFY(!frame->windowIcon().isNull());
        // Qt adds the application's display name to the caption of every
        // top-level window that does not end with it (" — VuroClient3"): the
        // program sets none, so the name is only ever the application's own.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("VuroClient3"));
        // With no display name set, the display name follows the application name. It changes to
        // "autre" here, then the real name is put back for the rest of the case.
        QCoreApplication::setApplicationName(QStringLiteral("autre"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("autre"));
        QCoreApplication::setApplicationName(QStringLiteral("VuroClient3"));

        // A file named on the command line is read but opens nothing.
        QCOMPARE(app.CommandLine().fileName, QStringLiteral("salon.vur"));
        QCOMPARE(app.CommandLine().shellCommand, framework::CommandLineInfo::FileNothing);
        // Opening nothing means no child window exists and no template holds a document.
        QVERIFY(frame->MdiClient()->subWindowList().isEmpty());
        for (const auto& docTemplate : app.Templates())
            QVERIFY(docTemplate->Documents().empty());

        // Items are compared as exact strings, including accents, "&" mnemonics and the shortcut
        // text after each tab.
        const QStringList expected = {
            "&Fichier|Co&nnexion/Nouveau Salon\tCtrl+A|&Deconnection\tCtrl+D|-|&Mise à jour automatique\tCtrl+M|-|&Quitter\tCtrl+Q",
            "Ou&tils|Auto éjection|Ouvrir le dossier des journaux",
            "&Option|&Paramètres de connexion\tCtrl+P|&Options générales\tCtrl+O|-|Ne pas déranger pendant 30 min"
            "|Ne pas déranger pendant 1 h|Ne pas déranger pendant 2 h|&Ne pas déranger jusqu'à désactivation\tCtrl+Shift+N"
            "|Désactiver « Ne pas déranger »",
            "&Affichage|Barre d'é&tat|Barre d'onglets",
            "Fe&nètres|Ca&scade|Mosaïque &Horizontale\tCtrl+H|Mosaïque Ver&ticale\tCtrl+T|Arran&ger les Fenètres\tCtrl+G"
            "|&Réorganiser les Icônes|-|Fenètre &Suivante\tF6|Fenètre &Précédente\tCrtl+F6|-|Plein Ecran\tAlt+Enter",
            "&?|&A propos de VuroClient3...",
        };
        QCOMPARE(MenuTree(*frame), expected);

        // Status bar: the message pane, the count of connected users, the three lock indicators.
        QCOMPARE(frame->PaneIds(), (std::vector<int>{0, 59142, 59137, 59138, 59139}));
        QCOMPARE(frame->PaneText(0), QStringLiteral("Prêt"));
        // The connected-users pane starts with no text.
        QCOMPARE(frame->PaneText(59142), QString());
        // The count pane is wide enough for its string with the trailing blanks.
        auto* pane = frame->statusBar()->findChild<QLabel*>(QStringLiteral("59142"));
        QVERIFY(pane);
        // Width is measured in the pane's own font against the format string as written, its "%u"
        // and trailing blanks included.
        QVERIFY(pane->width() >= pane->fontMetrics().horizontalAdvance(QStringLiteral("Nombre de connectés : %u        ")));

        // A non-zero id shows InitInstance started the frame's timer.
        QVERIFY(frame->TimerId() != 0);

        // Qt's own texts are French as well: an input line's standard menu.
        QLineEdit line;
        // The caller owns the menu createStandardContextMenu returns, so it is held in a
        // unique_ptr to be deleted.
        const std::unique_ptr<QMenu> menu(line.createStandardContextMenu());
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(texts.contains(QStringLiteral("Copier")) && texts.contains(QStringLiteral("Coller"))
                     && !texts.contains(QStringLiteral("Copy")),
                 qPrintable(texts.join(QLatin1Char('|'))));
    }

    void commandStates_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("enabled");
        // Without any child window.
        QTest::newRow("quit") << res::ID_APP_EXIT << true;
        QTest::newRow("about") << res::ID_APP_ABOUT << true;
        QTest::newRow("status bar") << res::ID_VIEW_STATUS_BAR << true;
        QTest::newRow("auto update, never") << res::ID_AUTO_UPDATE << false;
        QTest::newRow("general options") << res::ID_GENERAL_OPTIONS << true;
        QTest::newRow("auto eject, no child") << res::ID_AUTO_EJECT << false;
        QTest::newRow("cascade, no child") << res::ID_WINDOW_CASCADE << false;
        QTest::newRow("connect") << res::ID_CONNECT_NEW_ROOM << true;
        QTest::newRow("disconnect") << res::ID_DISCONNECT << true;
        QTest::newRow("settings") << res::ID_CONNECTION_SETTINGS << true;
        QTest::newRow("logs folder") << res::ID_OPEN_LOGS_FOLDER << true;
        QTest::newRow("tab bar") << res::ID_VIEW_TAB_BAR << true;
        QTest::newRow("full screen, no child") << res::ID_WINDOW_FULLSCREEN << false;
        QTest::newRow("debug window") << res::ID_SHOW_DEBUG << true;
        QTest::newRow("do not disturb for a time") << res::ID_DND_30_MIN << true;
        QTest::newRow("do not disturb until turned off") << res::ID_DND_UNTIL_OFF << true;
        // Turning "do not disturb" off is unavailable while it is not on.
        QTest::newRow("do not disturb off, while off") << res::ID_DND_OFF << false;
    }

    void commandStates()
    {
        QFETCH(int, id);
        QFETCH(bool, enabled);
        // Each row builds a fresh application, so earlier rows cannot change the state read here.
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        auto* frame = app.MainWindow();
        // States are refreshed before reading, so the value reflects the frame as it is now.
        frame->UpdateCommandStates();
        QCOMPARE(frame->CommandState(id).enabled, enabled);
        // The menu item shows the same state.
        for (QMenu* menu : frame->Menus())
            for (QAction* action : menu->actions())
                if (action->data().toInt() == id)
                    QCOMPARE(action->isEnabled(), enabled);
    }

    void commandsThatNeedAChildWindow()
    {
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        // A file-transfer document gives the frame a child window, which enables the commands the
        // rows above expect disabled.
        QVERIFY(frame->templates.fileTransfers->OpenNewDocument());
        QVERIFY(frame->CommandState(res::ID_AUTO_EJECT).enabled);
        QVERIFY(frame->CommandState(res::ID_WINDOW_CASCADE).enabled);
        // RouteCommand returns true here, so the command reached a handler.
        QVERIFY(frame->RouteCommand(res::ID_AUTO_EJECT));
    }

    void statusBarToggle()
    {
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        auto* frame = app.MainWindow();
        // The status bar starts shown and checked. One routed toggle hides it and clears the
        // check.
        QVERIFY(frame->CommandState(res::ID_VIEW_STATUS_BAR).checked);
        QVERIFY(frame->RouteCommand(res::ID_VIEW_STATUS_BAR));
        QVERIFY(!frame->statusBar()->isVisible());
        QVERIFY(!frame->CommandState(res::ID_VIEW_STATUS_BAR).checked);
    }

    void templatesInRegistrationOrder()
    {
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        QList<int> ids;
        for (const auto& docTemplate : app.Templates())
            ids << docTemplate->ResourceId();
        // Templates keep the order they were registered in, so the list is compared in order.
        QCOMPARE(ids, (QList<int>{116, 106, 103, 118, 122, 120, 124}));
        // The document strings' seven fields.
        const framework::DocTemplate& pv = *app.Templates().at(0);
        // Fields 1, 3 and 6 of the first template's document string are checked: its name, file
        // filter and type description.
        QCOMPARE(pv.GetDocString(1), QStringLiteral("VuroPVRichFormView"));
        QCOMPARE(pv.GetDocString(3), QStringLiteral("VuroPV Files (*.vur)"));
        QCOMPARE(pv.GetDocString(6), QStringLiteral("VuroPV Document"));
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        // The frame's named template pointers refer to the registered templates: friends is the
        // first one, the rest match by resource id.
        QCOMPARE(frame->templates.friends, app.Templates().at(0).get());
        QCOMPARE(frame->templates.room->ResourceId(), 118);
        QCOMPARE(frame->templates.debug->ResourceId(), 122);
        QCOMPARE(frame->templates.privateDialogue->ResourceId(), 120);
        QCOMPARE(frame->templates.fileTransfers->ResourceId(), 124);
    }

    void supportFailureEndsStartUp_data()
    {
        QTest::addColumn<bool>("sockets");
        QTest::addColumn<bool>("richEdit");
        // Each row makes exactly one of the two set-up steps fail.
        QTest::newRow("sockets") << false << true;
        QTest::newRow("rich edit") << true << false;
    }

    void supportFailureEndsStartUp()
    {
        QFETCH(bool, sockets);
        QFETCH(bool, richEdit);
        // The scoped prompts record messages and dialogs instead of showing them, for as long as
        // this object lives.
        ScopedScriptedPrompts prompts;
        FailingApp app(sockets, richEdit);
        QVERIFY(!app.InitInstance());
        // Both rows expect exactly this one message, and no main window is left afterwards.
        QCOMPARE(prompts->Messages(), QStringList{QStringLiteral("Echec de l'initialisation des sockets Windows.")});
        QVERIFY(!app.MainWindow());
    }

    void aboutBox()
    {
        ScopedScriptedPrompts prompts;
        QStringList texts;
        // Stands in for running the dialog modally. It reads each label, found by the object name
        // that equals its id, then closes the dialog as accepted.
        prompts->onModal = [&](QDialog& dialog) {
            for (int id : {res::IDC_ABOUT_VERSION, res::IDC_ABOUT_CREDITS, res::IDC_ABOUT_NOTICE,
                           res::IDC_ABOUT_APOLOGY, res::IDC_ABOUT_THANKS})
                texts << dialog.findChild<QLabel*>(QString::number(id))->text();
            return int(QDialog::Accepted);
        };
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        QVERIFY(app.MainWindow()->RouteCommand(res::ID_APP_ABOUT));
        // Exactly one dialog was shown, and the recorded text of that dialog is the About box
        // caption.
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown[0].text, QStringLiteral("A propos de VuroClient3"));
        // Expected texts follow the order of the ids read in the handler above.
        const QStringList expected = {
            QStringLiteral("VuroClient3 version Beta 0.309"),
            CAboutDlg::CreditsText(),
            QStringLiteral("Suite aux dernières modifications de vuromail, cette version est plus qu'une version Beta."),
            QStringLiteral("Nous vous prions d'accepter nos excuses pour les éléments manquants ou ne fonctionnant pas. "
                           "D'autres versions seront bientôt disponibles."),
            CAboutDlg::ThanksText(),
        };
        QCOMPARE(texts, expected);
        // Both texts are required to be non-empty, so the comparison above cannot pass with two
        // blank labels.
        QVERIFY(!CAboutDlg::CreditsText().isEmpty() && !CAboutDlg::ThanksText().isEmpty());
    }

    void quitClosesEveryWindow()
    {
        ScopedScriptedPrompts prompts;
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        auto* frame = qobject_cast<CMainFrame*>(app.MainWindow());
        frame->templates.fileTransfers->OpenNewDocument();
        frame->templates.fileTransfers->OpenNewDocument();
        // One of the two documents is marked modified. Quitting still closes both.
        frame->templates.fileTransfers->Documents().front()->SetModifiedFlag(true);
        QVERIFY(frame->RouteCommand(res::ID_APP_EXIT));
        // Quit leaves the frame closing and hidden, with every file-transfer document gone.
        QVERIFY(frame->IsClosing());
        QVERIFY(!frame->isVisible());
        QVERIFY(frame->templates.fileTransfers->Documents().empty());
        QVERIFY(prompts->shown.empty()); // nothing asks to save
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
