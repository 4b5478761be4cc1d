// The friends window without a server: the entries and their runs, friends
// coming and going, the busy box, the messages of the form, texts from the
// server shown as written, and the web pages it opens.
#include "app/SessionFrame.h"
#include "support/ListTexts.h"
#include "app/VuroClient3App.h"
#include "chat/VuroSalonDoc.h"
#include "framework/Cp1252.h"
#include "framework/DesktopBrowser.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroAmisView.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// Builds a friend record; the default extra "Dispo" is what shows as the " - Dispo" ending of each
// entry.
ChatUser Friend(const std::string& key, const std::string& pseudo, const std::string& address, int sex,
                const std::string& extra = "Dispo")
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    user.address = address;
    user.sex = sex;
    user.extra = extra;
    return user;
}

// What the desktop is asked to open, and whether it manages to.
struct Desktop {
    bool opens = true;
    QList<QUrl> asked;
    // The lambda keeps this, which is why Desktop cannot be copied: a copy's browser would still
    // record into and answer from the original.
    DesktopBrowser browser{[this](const QUrl& url) {
        asked << url;
        return opens;
    }};
    // Installs the recording browser as the default web page service for the lifetime of the
    // object, and the destructor removes it again so no later test sees a dangling service.
    Desktop() { CWebPageOpener::SetDefaultService(&browser); }
    ~Desktop() { CWebPageOpener::SetDefaultService(nullptr); }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
};

// Takes the URLs the desktop's handler of a scheme is given.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The slot name open matches the method name given to QDesktopServices::setUrlHandler, which
    // calls it by name for each URL of that scheme.
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestFriends : public QObject {
    Q_OBJECT

    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    CVuroAmisDoc* m_doc = nullptr;
    CVuroAmisView* m_view = nullptr;

    // Shows each line of the friends list as plain text so whole lists can be compared.
    QStringList ListTexts() const { return ::ListTexts(*m_view->List()); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each test gets a fresh application and a friends window for identity "Pierrot" under window
    // number -1; cleanup destroys them and flushes deferred deletes.
    void init()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        m_doc = qobject_cast<CVuroAmisDoc*>(m_frame->CreateWindow(m_frame->templates.friends, -1, "Pierrot"));
        QVERIFY(m_doc);
        m_view = qobject_cast<CVuroAmisView*>(m_doc->Views().front());
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A room window of this identity with its session, which the web pages use.
    void OpenLoggedInRoom()
    {
        // The room window uses the same identity as the friends window; OnIdentity gives it the
        // session whose web server "web.test" begins every page address checked below.
        QVERIFY(m_frame->CreateWindow(m_frame->templates.room, 1025, "Pierrot"));
        SessionParams session;
        session.cookie = "SID=abc";
        session.htmlServer = "web.test";
        m_frame->OnIdentity(session, 1025);
    }

    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(m_view->Control(id)); }

    void entryRuns_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("pseudo");
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("text");
        // Runs as "text:colour" in order.
        QTest::addColumn<QStringList>("runs");
        // Colours are indexes into CChatPalette::ChatColor: in these rows sex 0 gives 3, 1 gives
        // 1, -1 gives 10 and 7 gives 5. "case counts" shows that "paul" and "Paul" differ, so the
        // alias form is used, and "no address" still yields an empty first run.
        QTest::newRow("alias") << "Anne" << "Nana" << 0 << "Anne en tant que Nana - Dispo"
                               << QStringList{"Anne:3", " en tant que :0", "Nana:3", " - Dispo:0"};
        QTest::newRow("own name") << "Paul" << "Paul" << 1 << "Paul - Dispo" << QStringList{"Paul:1", " - Dispo:0"};
        QTest::newRow("case counts") << "paul" << "Paul" << -1 << "paul en tant que Paul - Dispo"
                                     << QStringList{"paul:10", " en tant que :0", "Paul:10", " - Dispo:0"};
        QTest::newRow("no address") << "" << "Zoe" << 7 << " en tant que Zoe - Dispo"
                                    << QStringList{":5", " en tant que :0", "Zoe:5", " - Dispo:0"};
    }

    void entryRuns()
    {
        QFETCH(QString, address);
        QFETCH(QString, pseudo);
        QFETCH(int, sex);
        const auto entry = FriendEntry(
            Friend("k", framework::ToCp1252(pseudo), framework::ToCp1252(address), sex));
        QTEST(framework::FromCp1252(entry->text), "text");
        QStringList runs;
        for (const ColorRun& run : entry->runs) {
            int colour = -1;
            // Maps each run's colour back to a palette index from 0 to 10; when several indexes
            // share a colour the last match wins, and no match leaves -1.
            for (int i = 0; i < 11; ++i)
                if (CChatPalette::ChatColor(i) == run.colour)
                    colour = i;
            // start and length count bytes of the Windows-1252 text, so the run is cut before it
            // is converted back.
            runs << framework::FromCp1252(entry->text.substr(run.start, run.length)) + ":" + QString::number(colour);
        }
        QTEST(runs, "runs");
    }

    void friendsComeAndGoByPseudo()
    {
        QCOMPARE(m_doc->GetTitle(), QStringLiteral("Ami(e)s - Pierrot"));
        // An empty first list marks nothing.
        m_doc->OnFriendsOnline({});
        QVERIFY(!m_doc->IsModified());
        m_doc->OnFriendsOnline({Friend("u1", "Nana", "Anne", 0), Friend("u2", "Paul", "Paul", 1)});
        QVERIFY(m_doc->IsModified());
        QCOMPARE(ListTexts(), (QStringList{"Anne en tant que Nana - Dispo", "Paul - Dispo"}));
        // The same pseudonym again replaces in place, with its new key and text.
        m_doc->OnFriendsOnline({Friend("u9", "Nana", "Anne", 0, "Au travail")});
        QCOMPARE(m_doc->Friends().size(), std::size_t(2));
        QCOMPARE(m_doc->Friends()[0].key, std::string("u9"));
        QCOMPARE(ListTexts(), (QStringList{"Anne en tant que Nana - Au travail", "Paul - Dispo"}));
        // Offline by pseudonym; an unknown one still marks and refreshes.
        m_doc->OnFriendOffline(Friend("", "Nana", "", 0));
        QCOMPARE(ListTexts(), QStringList{"Paul - Dispo"});
        m_doc->SetModifiedFlag(false);
        // Going offline with an unknown pseudonym removes nothing but still marks the document
        // modified.
        m_doc->OnFriendOffline(Friend("", "Personne", "", 0));
        QVERIFY(m_doc->IsModified());
        QCOMPARE(ListTexts(), QStringList{"Paul - Dispo"});
    }

    void busyFollowsTheServer()
    {
        auto* busy = qobject_cast<QCheckBox*>(m_view->Control(res::IDC_AMIS_BUSY));
        // A click alone changes no flags: OwnFlags stays 0 and the box returns to unchecked until
        // the server's flags say otherwise.
        QTest::mouseClick(busy, Qt::LeftButton);
        QCOMPARE(m_doc->OwnFlags(), 0);
        QVERIFY(!busy->isChecked());
        // The box follows bit 64 of the flags the server reports: 64 | 2 checks it, and 2 alone
        // clears it.
        m_doc->UpdateOwnFlags(64 | 2);
        QVERIFY(busy->isChecked());
        m_doc->UpdateOwnFlags(2);
        QVERIFY(!busy->isChecked());
    }

    void closingTheFrameMinimises()
    {
        framework::MdiChildFrame* frame = m_view->ParentFrame();
        // Closing the friends frame only minimises it; the document stays open and can still be
        // found for "Pierrot".
        frame->close();
        QVERIFY(!m_doc->IsClosed());
        QVERIFY(frame->isMinimized());
        QCOMPARE(m_frame->FindDocument(m_frame->templates.friends, -1, "Pierrot", true), m_doc);
    }

    void formMessages()
    {
        ScopedScriptedPrompts prompts;
        // With nothing selected, Dialogue and Mail each report the missing friend; with no state
        // entered, Broadcast reports the missing state.
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_AMIS_DIALOGUE)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_AMIS_MAIL)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_AMIS_BROADCAST)), Qt::LeftButton);
        QCOMPARE(prompts->Messages(), (QStringList{"Vous devez selectionner un(e) ami(e) !",
                                                   "Vous devez selectionner un(e) ami(e) !",
                                                   "Vous devez entrer un état !"}));
    }

    void serverTextShowsAsWritten_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        // Each text is tried both as the user's own state and inside a friend's tip, making eight
        // rows.
        for (const char* where : {"own state", "friend's tip"}) {
            QTest::addRow("%s: tags and an entity", where) << where << "<b>gras</b> &amp; <i>x</i>";
            QTest::addRow("%s: a lone tag", where) << where << "<br>";
            QTest::addRow("%s: an image", where) << where << "<img src=\"x.png\"> vu";
            QTest::addRow("%s: angle brackets", where) << where << "a <b> c";
        }
    }

    void serverTextShowsAsWritten()
    {
        QFETCH(QString, where);
        QFETCH(QString, text);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        QString shown;
        int width = 0;
        QFontMetrics metrics(m_view->font());
        if (where == QLatin1String("own state")) {
            m_doc->OnOwnStateText(framework::ToCp1252(text));
            auto* label = qobject_cast<QLabel*>(m_view->Control(res::IDC_AMIS_OWN_STATE));
            shown = label->text();
            width = label->sizeHint().width();
            metrics = label->fontMetrics();
        } else {
            ChatUser user = Friend("u1", "Nana", "Anne", 0);
            user.town = framework::ToCp1252(text);
            m_doc->OnFriendsOnline({user});
            InfoTipText tip;
            QVERIFY(m_doc->GetUserTip("u1", tip));
            CInfoTip& shownTip = m_view->List()->Tip();
            QVERIFY(shownTip.ShowFor(tip, QPoint(10, 40)));
            shown = shownTip.Text();
            // The tip shows the town between other fields of the friend, so the expected text is
            // built around it.
            text = QStringLiteral("0, F, %1, Nana").arg(text);
            width = shownTip.width();
            metrics = shownTip.fontMetrics();
        }
        QCOMPARE(shown, text);
        // Laid out as the characters themselves, not as what markup would make of them.
        QVERIFY2(width + 2 >= metrics.horizontalAdvance(text),
                 qPrintable(QStringLiteral("%1 < %2").arg(width).arg(metrics.horizontalAdvance(text))));
    }

    void aClickBelowTheFriendsKeepsTheChoice()
    {
        ScopedScriptedPrompts prompts;
        Desktop desktop;
        OpenLoggedInRoom();
        m_doc->OnFriendsOnline(
            {Friend("u1", "Anne", "Anne", 0), Friend("u2", "Bruno", "Bruno", 1), Friend("u3", "Chloe", "Chloe", 0)});
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        CPeopleListBox* list = m_view->List();
        QWidget* viewport = list->viewport();
        // A click on item 1 selects Bruno, the second of three friends.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list->ItemRect(1).center());
        QCOMPARE(list->GetCurSel(), 1);
        // The point is 12 pixels under the last item, checked to lie inside the viewport but on no
        // item.
        const QPoint below(list->ItemRect(2).center().x(), list->ItemRect(2).bottom() + 12);
        QVERIFY(viewport->rect().contains(below));
        QCOMPARE(list->ItemFromPoint(below), -1);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
        // A click on empty space below the items keeps the current selection instead of clearing
        // it.
        QCOMPARE(list->GetCurSel(), 1);

        // "Mail" still writes to Bruno.
        QTest::mouseClick(Button(res::IDC_AMIS_MAIL), Qt::LeftButton);
        QCOMPARE(prompts->Messages(), QStringList());
        QCOMPARE(desktop.asked.size(), 1);
        // Mail composes to the selected friend's name on the session's web server.
        QCOMPARE(desktop.asked[0].toString(), QStringLiteral("http://web.test/cgi-bin/Compose?REPLYTO=Bruno"));
    }

    void webPagesTheDesktopCannotOpen_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        // When the desktop fails to open a page the user sees this text followed by the address
        // that was tried.
        const QString failed = QStringLiteral("Impossible d'ouvrir la page :\n");
        QTest::newRow("profile, opened") << int(res::IDC_AMIS_PROFILE) << true << QStringList();
        QTest::newRow("profile, no browser")
            << int(res::IDC_AMIS_PROFILE) << false << QStringList{failed + "http://web.test/scripts/profil?LOGIN="};
        QTest::newRow("mailbox, no browser")
            << int(res::IDC_AMIS_MAILBOX) << false << QStringList{failed + "http://web.test/cgi-bin/contenu?FOLDER=1"};
        // The address as the user would type it, accents and all.
        QTest::newRow("mail to a friend, no browser")
            << int(res::IDC_AMIS_MAIL) << false
            << QStringList{failed + QStringLiteral("http://web.test/cgi-bin/Compose?REPLYTO=Mélodie")};
    }

    void webPagesTheDesktopCannotOpen()
    {
        QFETCH(int, button);
        QFETCH(bool, opens);
        ScopedScriptedPrompts prompts;
        Desktop desktop;
        desktop.opens = opens;
        OpenLoggedInRoom();
        // The name is given in Windows-1252 bytes; the expected message shows it converted back
        // with its accent.
        m_doc->OnFriendsOnline({Friend("u1", "M\xe9lodie", "M\xe9lodie", 0)});
        m_view->List()->SetCurSel(0);
        QTest::mouseClick(Button(button), Qt::LeftButton);
        // The desktop is asked exactly once whether or not it manages, and only a failure adds a
        // message.
        QCOMPARE(desktop.asked.size(), 1);
        QTEST(prompts->Messages(), "messages");
    }

    void pagesGoToTheDesktopsHandler()
    {
        // The desktop's own launcher: a handler that takes the page is success.
        ScopedScriptedPrompts prompts;
        UrlCatcher catcher;
        // Qt hands every http URL passed to QDesktopServices to the catcher's open slot, so the
        // real DesktopBrowser runs without launching a browser and its success is the handler
        // taking the page.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        DesktopBrowser browser;
        CWebPageOpener::SetDefaultService(&browser);
        OpenLoggedInRoom();
        QTest::mouseClick(Button(res::IDC_AMIS_FRIENDS_PAGE), Qt::LeftButton);
        // The service and handler are removed right after the click and before any comparison,
        // since a failing QCOMPARE returns at once and would leave them installed for later tests.
        CWebPageOpener::SetDefaultService(nullptr);
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("http://web.test/Bin/VuroClub/VuroPotes/buddies.jsp"))});
        QCOMPARE(prompts->Messages(), QStringList());
    }
};

QTEST_MAIN(TestFriends)
#include "tst_friends.moc"
