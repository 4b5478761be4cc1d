// The friends window without a server: the entries and their runs, friends
// coming and going, the busy box and the messages of the form.
#include "app/SessionFrame.h"
#include "support/ListTexts.h"
#include "app/VuroClient3App.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroAmisView.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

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

} // namespace

class TestFriends : public QObject {
    Q_OBJECT

    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    CVuroAmisDoc* m_doc = nullptr;
    CVuroAmisView* m_view = nullptr;

    QStringList ListTexts() const { return ::ListTexts(*m_view->List()); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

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

    void entryRuns_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("pseudo");
        QTest::addColumn<int>("sex");
        QTest::addColumn<QString>("text");
        // Runs as "text:colour" in order.
        QTest::addColumn<QStringList>("runs");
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
            for (int i = 0; i < 11; ++i)
                if (CMainFrame::ChatColor(i) == run.colour)
                    colour = i;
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
        m_doc->OnFriendOffline(Friend("", "Personne", "", 0));
        QVERIFY(m_doc->IsModified());
        QCOMPARE(ListTexts(), QStringList{"Paul - Dispo"});
    }

    void busyFollowsTheServer()
    {
        auto* busy = qobject_cast<QCheckBox*>(m_view->Control(res::IDC_AMIS_BUSY));
        QTest::mouseClick(busy, Qt::LeftButton);
        QCOMPARE(m_doc->OwnFlags(), 0);
        QVERIFY(!busy->isChecked());
        m_doc->UpdateOwnFlags(64 | 2);
        QVERIFY(busy->isChecked());
        m_doc->UpdateOwnFlags(2);
        QVERIFY(!busy->isChecked());
    }

    void closingTheFrameMinimises()
    {
        framework::MdiChildFrame* frame = m_view->ParentFrame();
        frame->close();
        QVERIFY(!m_doc->IsClosed());
        QVERIFY(frame->isMinimized());
        QCOMPARE(m_frame->FindDocument(m_frame->templates.friends, -1, "Pierrot", true), m_doc);
    }

    void formMessages()
    {
        ScopedScriptedPrompts prompts;
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_AMIS_DIALOGUE)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_AMIS_MAIL)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_AMIS_BROADCAST)), Qt::LeftButton);
        QCOMPARE(prompts->Messages(), (QStringList{"Vous devez selectionner un(e) ami(e) !",
                                                   "Vous devez selectionner un(e) ami(e) !",
                                                   "Vous devez entrer un état !"}));
    }
};

QTEST_MAIN(TestFriends)
#include "tst_friends.moc"
