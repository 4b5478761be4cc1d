// The application framework: form layout by resize table, documents and
// their views, templates, command routing, prompts, settings and text.
#include "framework/Application.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FormView.h"
#include "framework/MdiChildFrame.h"
#include "framework/MdiMainFrame.h"
#include "framework/ScriptedPrompts.h"
#include "framework/SettingsStore.h"

#include <QMdiArea>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace framework;

namespace {

// A view that records the hints it receives and its activations.
class RecordingView : public FormView {
public:
    explicit RecordingView(Document* document) : FormView(document, 500) {}

    void OnUpdate(FormView* sender, int hint, const HintArg& arg) override
    {
        // std::any_cast on a pointer to std::any yields null instead of throwing when the held
        // type differs, so any argument other than a const QString* leaves the third part empty,
        // as the initial update's "doc:0:" shows.
        const auto* const* text = std::any_cast<const QString*>(&arg);
        // A hint records "view" or "doc" by whether a sending view was given, then the number,
        // then the text: UpdateAllViews(nullptr, 8, &text) with "bonjour" becomes "doc:8:bonjour".
        hints << QStringLiteral("%1:%2:%3").arg(sender ? "view" : "doc").arg(hint).arg(text ? **text : QString());
    }
    void OnActivateView(bool activate) override { activations << activate; }
    // Only command 4242 is claimed; returning false for any other id leaves it to other handlers.
    // With enabled false the frame reports the command disabled and RouteCommand returns false
    // without reaching OnCommand.
    bool OnUpdateCommand(int id, CmdUI& ui) override
    {
        if (id != 4242)
            return false;
        ui.Enable(enabled);
        return true;
    }
    // Counts each run of 4242 so commandRouting can tell a routed command from a refused one.
    bool OnCommand(int id) override
    {
        if (id != 4242)
            return false;
        ++commands;
        return true;
    }

    QStringList hints;
    QList<bool> activations;
    bool enabled = true;
    int commands = 0;
};

// Returning false from SaveModified vetoes closing; while refuse is set the frame and the document
// both stay, and clearing it hands the decision back to the base document.
class RefusingDocument : public Document {
public:
    bool SaveModified() override { return refuse ? false : Document::SaveModified(); }
    bool refuse = true;
};

class TestApp : public Application {
public:
    // The order of AddDocTemplate matters: Plain() and Refusing() index Templates() by position 0
    // and 1. The tests expect documents of the first template to be titled Plain1, Plain2 and so
    // on.
    bool InitInstance() override
    {
        SetMainWindow(std::make_unique<MdiMainFrame>());
        AddDocTemplate(MakeDocTemplate<Document, MdiChildFrame, RecordingView>(1, QStringLiteral("\nPlain\nPl")));
        AddDocTemplate(MakeDocTemplate<RefusingDocument, MdiChildFrame, RecordingView>(2, QStringLiteral("\nRefusing")));
        MainWindow()->show();
        return true;
    }
    DocTemplate& Plain() { return *Templates().at(0); }
    DocTemplate& Refusing() { return *Templates().at(1); }
};

// Both templates make RecordingView, so the static_cast holds; the document must already have a
// view.
RecordingView* ViewOf(Document* document)
{
    return static_cast<RecordingView*>(document->Views().front());
}

} // namespace

class TestFramework : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Flushes deferred deletes so windows and documents scheduled for deletion by one test are
    // gone before the next test starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The control starts at (10, 10, 50, 20), the minimum is 200x100 and the form is applied at
    // 230x120, so moving adds 30 to x or 20 to y and stretching adds 30 to the width or 20 to the
    // height: "move right" gives x 40, "stretch right and down" gives 80x40.
    void anchorLayout_data()
    {
        QTest::addColumn<Anchor>("anchor");
        QTest::addColumn<QRect>("expected"); // at the minimum size plus (30, 20)
        QTest::newRow("fixed") << Anchor{} << QRect(10, 10, 50, 20);
        QTest::newRow("stretch right and down") << Anchor{false, false, true, true} << QRect(10, 10, 80, 40);
        QTest::newRow("move right") << Anchor{true, false, true, false} << QRect(40, 10, 50, 20);
        QTest::newRow("move down, stretch right") << Anchor{false, true, true, true} << QRect(10, 30, 80, 20);
    }

    void anchorLayout()
    {
        QFETCH(Anchor, anchor);
        QFETCH(QRect, expected);
        QWidget form;
        auto* control = new QPushButton(&form);
        control->setObjectName(QStringLiteral("1000"));
        control->setGeometry(10, 10, 50, 20);
        AnchorLayout layout;
        layout.AddTable(&form, {{1000, anchor}});
        // Apply before Start has no base size to measure from, so the control keeps its geometry
        // even at 500x500.
        layout.Apply(QSize(500, 500)); // before the start nothing moves
        QCOMPARE(control->geometry(), QRect(10, 10, 50, 20));
        // Start records 200x100 as the base size and the control's current rectangle as its base
        // place; later Apply calls measure growth from these.
        layout.Start(QSize(200, 100));
        layout.Apply(QSize(230, 120));
        QCOMPARE(control->geometry(), expected);
        // Below the minimum the controls stay at their base places.
        layout.Apply(QSize(100, 50));
        QCOMPARE(control->geometry(), QRect(10, 10, 50, 20));
    }

    void dialogUnits()
    {
        const DialogUnits units(QFont(QStringLiteral("DejaVu Sans"), 9));
        QVERIFY(units.BaseX() > 0 && units.BaseY() > 0);
        // Four horizontal dialog units make one BaseX and eight vertical units one BaseY.
        QCOMPARE(units.X(4), units.BaseX());
        QCOMPARE(units.Y(8), units.BaseY());
        // Adjacent rectangles share their edge.
        const QRect left = units.Rect(3, 5, 7, 9);
        const QRect right = units.Rect(10, 5, 7, 9);
        // Rect(3, 5, 7, 9) ends at unit 3 + 7 = 10, where Rect(10, ...) begins, so the pixel
        // conversion must round both to the same column with no gap or overlap.
        QCOMPARE(left.x() + left.width(), right.x());
    }

    void templateMakesWindowsInOrder()
    {
        TestApp app;
        QVERIFY(app.InitInstance());
        // Each OpenNewDocument numbers its title from the template, so the second document of the
        // same template gets 2.
        Document* first = app.Plain().OpenNewDocument();
        Document* second = app.Plain().OpenNewDocument();
        QCOMPARE(app.Plain().Documents(), (std::vector<Document*>{first, second}));
        QCOMPARE(first->GetTitle(), QStringLiteral("Plain1"));
        QCOMPARE(second->GetTitle(), QStringLiteral("Plain2"));
        // The last window made is the active one; its frame shows the title.
        QCOMPARE(app.MainWindow()->GetActiveDocument(), second);
        QCOMPARE(app.MainWindow()->ActiveFrame()->windowTitle(), QStringLiteral("Plain2"));
        second->SetTitle(QStringLiteral("Salon"));
        QCOMPARE(app.MainWindow()->ActiveFrame()->windowTitle(), QStringLiteral("Salon"));
        QCOMPARE(app.MainWindow()->windowTitle(), QStringLiteral("%1 - Salon").arg(QGuiApplication::applicationDisplayName()));
        // The initial update ran once, through OnUpdate with hint 0.
        QCOMPARE(ViewOf(first)->hints, QStringList{"doc:0:"});
        // Activation goes to the view that gains it and the one that loses it.
        app.MainWindow()->MdiClient()->setActiveSubWindow(first->Views().front()->ParentFrame());
        QCOMPARE(ViewOf(second)->activations.last(), false);
        QCOMPARE(ViewOf(first)->activations.last(), true);
    }

    void hintsReachEveryViewButTheSender()
    {
        TestApp app;
        QVERIFY(app.InitInstance());
        Document* document = app.Plain().OpenNewDocument();
        RecordingView* view = ViewOf(document);
        // Clearing drops the "doc:0:" left by the initial update, so only the two hints sent below
        // are counted.
        view->hints.clear();
        const QString text = QStringLiteral("bonjour");
        document->UpdateAllViews(nullptr, 8, &text);
        // Naming the view as sender skips it, so hint 9 never arrives and only hint 8 is recorded.
        document->UpdateAllViews(view, 9, &text);
        QCOMPARE(view->hints, QStringList{"doc:8:bonjour"});
    }

    void closingGoesThroughTheDocument()
    {
        TestApp app;
        QVERIFY(app.InitInstance());
        Document* kept = app.Refusing().OpenNewDocument();
        MdiChildFrame* frame = kept->Views().front()->ParentFrame();
        // Closing the frame asks the document through SaveModified before anything is destroyed.
        frame->close();
        // The document refused: window and document stay.
        QCOMPARE(app.Refusing().Documents().size(), std::size_t(1));
        QCOMPARE(app.MainWindow()->MdiClient()->subWindowList().size(), 1);
        static_cast<RefusingDocument*>(kept)->refuse = false;
        frame->close();
        QVERIFY(app.Refusing().Documents().empty());
        QVERIFY(app.MainWindow()->MdiClient()->subWindowList().isEmpty());
        // After a successful close the document is marked closed and removed from its template,
        // and its subwindow is gone from the MDI area.
        QVERIFY(kept->IsClosed());
    }

    void closingTheMainWindowClosesEveryDocument()
    {
        TestApp app;
        QVERIFY(app.InitInstance());
        app.Plain().OpenNewDocument();
        app.Plain().OpenNewDocument();
        // Closing the main window closes every open document of each template, leaving the
        // template's list empty.
        app.MainWindow()->close();
        QVERIFY(app.Plain().Documents().empty());
    }

    void commandRouting()
    {
        TestApp app;
        QVERIFY(app.InitInstance());
        MdiMainFrame* frame = app.MainWindow();
        // Nobody handles the command without a view: disabled, not run.
        QVERIFY(!frame->CommandState(4242).enabled);
        // With no view open no handler claims 4242, so it shows disabled and routing returns
        // false.
        QVERIFY(!frame->RouteCommand(4242));
        RecordingView* view = ViewOf(app.Plain().OpenNewDocument());
        QVERIFY(frame->RouteCommand(4242));
        QCOMPARE(view->commands, 1);
        view->enabled = false;
        QVERIFY(!frame->RouteCommand(4242));
        QCOMPARE(view->commands, 1);
    }

    void scriptedPromptsAnswerAndRecord()
    {
        ScopedScriptedPrompts scripted;
        scripted->yesNoAnswers = {true};
        scripted->menuAnswers = {1086};
        // Scripted answers are used in order; once yesNoAnswers is used up a question is answered
        // No.
        QVERIFY(prompts().AskYesNo(QStringLiteral("Quitter ?")));
        QVERIFY(!prompts().AskYesNo(QStringLiteral("Encore ?"))); // not scripted: No
        QCOMPARE(prompts().PopupMenu({{1086, QStringLiteral("Dialoguer en PV"), true, true}}, QPoint()), 1086);
        prompts().MessageBox(QStringLiteral("Vous devez selectionner un pseudo !"));
        QCOMPARE(scripted->Messages(),
                 (QStringList{"Quitter ?", "Encore ?", "Vous devez selectionner un pseudo !"}));
        // shown records every prompt in order, menu included, so index 2 is the popup menu, while
        // Messages() lists only the three texts.
        QCOMPARE(scripted->shown.at(2).menu.front().text, QStringLiteral("Dialoguer en PV"));
    }

    void settingsStore()
    {
        // Naming the organisation and application places the stored values under a test-only name;
        // with test mode on they go to the test location.
        QCoreApplication::setOrganizationName(QStringLiteral("VuroClient3"));
        QCoreApplication::setApplicationName(QStringLiteral("VuroClient3-test"));
        SettingsStore::WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Maximize"), 1);
        SettingsStore::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("WindowPos"), QStringLiteral("0,1,2"));
        QCOMPARE(SettingsStore::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Maximize"), 0), 1);
        QCOMPARE(SettingsStore::GetProfileString(QStringLiteral("Settings"), QStringLiteral("WindowPos")), QStringLiteral("0,1,2"));
        // A key never written returns the default passed in, here 7.
        QCOMPARE(SettingsStore::GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Absent"), 7), 7);
    }

    void cp1252Text()
    {
        // Every Windows-1252 byte comes back from its QString.
        std::string all;
        // Byte 0 is left out because it cannot sit inside the text unchanged; bytes 1 to 255 must
        // each survive the round trip.
        for (int b = 1; b < 256; ++b)
            all.push_back(char(b));
        QCOMPARE(ToCp1252(FromCp1252(all)), all);
        QCOMPARE(FromCp1252("\x80 \x92 \xe9"), QStringLiteral("€ ’ é"));
        // A character outside Windows-1252 cannot pass unchanged.
        QCOMPARE(ToCp1252(QStringLiteral("a\u0141b")), std::string("a?b"));
    }
};

QTEST_MAIN(TestFramework)
#include "tst_framework.moc"
