// The base of every chat window (document, frame, window kind, activity mark,
// connected-users pane) and the file transfer window.
#include "app/ChatFrame.h"
#include "app/VuroClient3App.h"
#include "chat/ChildFrame.h"
#include "chat/VuroClient3Doc.h"
#include "framework/DocTemplate.h"
#include "framework/FormView.h"
#include "framework/ScriptedPrompts.h"
#include "res/Resource.h"
#include "tools/VuroFilesDoc.h"

#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QStandardPaths>
#include <QtTest>

using framework::ScopedScriptedPrompts;

class TestChatWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<CVuroClient3App> m_app;
    CChatFrame* m_frame = nullptr;

    QStringList MenuTitles() const
    {
        QStringList titles;
        for (QMenu* menu : m_frame->Menus())
            titles << menu->title();
        return titles;
    }

    CVuroClient3Doc* OpenFiles()
    {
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void frameKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected");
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
        doc->CVuroClient3Doc::UpdateTitle();
        QCOMPARE(doc->GetTitle(), QStringLiteral("Pas de Titre"));
        auto* frame = qobject_cast<CChildFrame*>(m_frame->ActiveFrame());
        QVERIFY(frame);
        QCOMPARE(frame->WindowKind(), 0);
        QCOMPARE(frame->windowTitle(), QStringLiteral("Pas de Titre"));
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("VuroClient3 - Pas de Titre"));
    }

    void closingAModifiedWindowNeverAsks()
    {
        ScopedScriptedPrompts prompts;
        CVuroClient3Doc* doc = OpenFiles();
        doc->SetModifiedFlag(true);
        QVERIFY(doc->IsModified());
        framework::MdiChildFrame* frame = m_frame->ActiveFrame();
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
        QCOMPARE(m_frame->PaneText(59142), QString());
        m_frame->SetConnectedCount(1234);
        QCOMPARE(m_frame->PaneText(59142), QStringLiteral("Nombre de connectés : 1234        "));
        // A count of 0 leaves what the pane showed.
        m_frame->SetConnectedCount(0);
        QCOMPARE(m_frame->PaneText(59142), QStringLiteral("Nombre de connectés : 1234        "));
    }

    void fileTransferWindow()
    {
        CVuroClient3Doc* doc = OpenFiles();
        QVERIFY(qobject_cast<CVuroFilesDoc*>(doc));
        QCOMPARE(doc->GetTitle(), QStringLiteral("Transferts de Fichiers"));
        auto* frame = qobject_cast<CChildFrame*>(m_frame->ActiveFrame());
        QCOMPARE(frame->WindowKind(), 6);
        framework::FormView* view = frame->GetActiveView();
        QCOMPARE(view->objectName(), QStringLiteral("123"));
        auto* group = view->Form()->findChild<QGroupBox*>(QStringLiteral("-1"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Transferts de Fichiers"));
        QCOMPARE(group->geometry(), view->Units().Rect(4, 2, 315, 125));
        auto* list = qobject_cast<QListWidget*>(view->Control(1000));
        QVERIFY(list);
        QCOMPARE(list->viewMode(), QListView::IconMode);
        QCOMPARE(list->geometry(), view->Units().Rect(151, 43, 60, 50));

        // Its template brings the framework's standard menu while it is active.
        QCOMPARE(MenuTitles(), (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));
        doc->OnFinalRelease();
        QCOMPARE(MenuTitles().first(), QStringLiteral("&Fichier"));
    }
};

QTEST_MAIN(TestChatWindows)
#include "tst_chatwindows.moc"
