// What the main window tells the user of while it is behind other windows:
// desktop notifications as a notification service on the test's private
// bus receives them (the messages come as bytes on a logged-in connection's
// in-memory socket), the unread count on the tray icon, the tray icon's
// menu, and what closing the main window does with and without the tray.
#include "support/NotifyingFrame.h"

#include "app/NotificationCentre.h"
#include "app/SessionFrame.h"
#include "app/TrayIcon.h"
#include "app/VuroClient3App.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"
#include "framework/DocTemplate.h"
#include "notify/DesktopNotifier.h"

#include <QMenu>
#include <QStandardPaths>
#include <QtTest>

using namespace fake_notifications;
using framework::ChatOptions;

namespace {

constexpr int kRoom = NotifyingFrame::kRoom;
constexpr auto Private = &NotifyingFrame::PrivateLine;
constexpr auto RoomLine = &NotifyingFrame::RoomLine;

// Only the key and pseudo are filled in, which is all the dialogue tests need to open a dialogue.
ChatUser User(const std::string& key, const std::string& pseudo)
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    return user;
}

} // namespace

class TestNotifications : public QObject {
    Q_OBJECT

    NotifyingFrame m_f;
    CSessionFrame* m_frame = nullptr;
    CVuroSalonDoc* m_room = nullptr;
    FakeNotificationService* m_service = nullptr;

    void Receive(const std::string& bytes) { m_f.Receive(bytes); }

    QStringList MenuTexts() const
    {
        QStringList texts;
        // Separators are skipped, so the list holds only the visible texts.
        for (QAction* action : m_frame->Tray()->Menu()->actions())
            if (!action->isSeparator())
                texts << action->text();
        return texts;
    }

    QAction* MenuAction(const QString& text) const
    {
        // Matched on the exact text, mnemonic ampersand included, so nullptr comes back if the
        // text changes.
        for (QAction* action : m_frame->Tray()->Menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Points standard locations at test directories, so saved options stay out of the user's
        // own.
        QStandardPaths::setTestModeEnabled(true);
        // The fake notification service registers on the session bus, so without one no test can
        // run.
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run this test under dbus-run-session (ctest does)");
    }

    void init()
    {
        m_f.Start();
        // If Start failed, the pointers stay unset; QtTest then skips the test function when init
        // fails.
        if (QTest::currentTestFailed())
            return;
        m_frame = m_f.frame;
        m_room = m_f.room;
        m_service = m_f.service.get();
    }

    void cleanup()
    {
        // Options set by a test are put back to what the other tests expect before the frame
        // stops, so nothing carries over to the next test function.
        ChatOptions::Instance().Set(ChatOptions::NotificationsOption, true);
        ChatOptions::Instance().Set(ChatOptions::TrayOnCloseOption, false);
        ChatOptions::Instance().Set(ChatOptions::StrangerRequestsOption, false);
        m_f.Stop();
    }

    void newDialogueFromPeer()
    {
        // Markup-looking characters arrive as text.
        Receive(Private("b1", "Bob", "tele <toi> & moi ?"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Bob (PV)"));
        // The body is escaped, so the service shows the characters instead of reading them as
        // markup.
        QCOMPARE(m_service->shown[0].body, QStringLiteral("tele &lt;toi&gt; &amp; moi ?"));
        // The room stays in front; the dialogue waits behind it.
        QCOMPARE(m_frame->GetActiveDocument(), m_room);
        QVERIFY(m_frame->FindDialogue(kRoom, "b1"));
        QCOMPARE(m_frame->Tray()->Count(), 1);
    }

    void burstFromOneDialogueGroups()
    {
        Receive(Private("b1", "Bob", "un"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        // The first call must have returned so its id is known: the second notification replaces
        // it instead of adding another.
        QTRY_COMPARE(m_frame->Notifications()->Notifier().CallsUnderWay(), 0);
        Receive(Private("b1", "Bob", "deux"));
        QTRY_COMPARE(m_service->shown.size(), 2);
        QCOMPARE(m_service->shown[1].replacesId, m_service->shown[0].id);
        QCOMPARE(m_frame->Tray()->Count(), 2);
        // Both lines of the same dialogue count in the tray, even though they share one
        // notification.
        QCOMPARE(m_frame->Tray()->ToolTip(), QStringLiteral("VuroClient3 : 2 messages non lus"));
    }

    void nothingForTheWindowInFront()
    {
        // The user's own dialogue, in front: its messages are seen.
        m_frame->OpenPrivateDialogue(User("b1", "Bob"), kRoom);
        CVuroPVDoc* dialogue = m_frame->FindDialogue(kRoom, "b1");
        QVERIFY(dialogue);
        // Opening a dialogue puts it in front.
        QCOMPARE(m_frame->GetActiveDocument(), dialogue);
        Receive(Private("b1", "Bob", "tu es la ?"));
        QCOMPARE(dialogue->Lines().size(), std::size_t(1));
        // ... so is a mention in the room in front.
        m_frame->ActivateWindow(m_room);
        QCOMPARE(m_frame->GetActiveDocument(), m_room);
        // The line names the user ("Toto"), so it is a mention, but the room is in front and it is
        // not notified.
        Receive(RoomLine("c1", "Carl", "salut Toto"));
        QVERIFY(m_room->Lines().back().mention);
        // Notifications go out in order: the next one is the first.
        Receive(Private("d1", "Dora", "coucou"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Dora (PV)"));
        // Only Dora's line counts; the lines in the window in front were seen.
        QCOMPARE(m_frame->Tray()->Count(), 1);
    }

    void mentionInRoomBehind()
    {
        m_frame->OpenPrivateDialogue(User("b1", "Bob"), kRoom);
        // The room must be behind for its mention to be notified.
        QVERIFY(m_frame->GetActiveDocument() != m_room);
        // A line that does not name the user is neither notified nor counted.
        Receive(RoomLine("c1", "Carl", "rien pour toi"));
        Receive(RoomLine("c1", "Carl", "Toto, tu viens ?"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Carl dans #France 1"));
        QCOMPARE(m_service->shown[0].body, QStringLiteral("Toto, tu viens ?"));
        QCOMPARE(m_frame->Tray()->Count(), 1);
    }

    void nothingWhileSwitchedOff()
    {
        ChatOptions::Instance().Set(ChatOptions::NotificationsOption, false);
        Receive(Private("b1", "Bob", "un"));
        QVERIFY(m_frame->FindDialogue(kRoom, "b1"));
        ChatOptions::Instance().Set(ChatOptions::NotificationsOption, true);
        Receive(Private("d1", "Dora", "deux"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        // Dora's is the only notification, so nothing was sent for Bob's line while they were off.
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Dora (PV)"));
        // What came unnotified is still unread.
        QCOMPARE(m_frame->Tray()->Count(), 2);
    }

    void clickBringsTheWindow()
    {
        Receive(Private("b1", "Bob", "regarde"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        // The service's id is known only once the call has returned.
        QTRY_COMPARE(m_frame->Notifications()->Notifier().CallsUnderWay(), 0);
        CVuroPVDoc* dialogue = m_frame->FindDialogue(kRoom, "b1");
        QVERIFY(dialogue);
        QVERIFY(m_frame->GetActiveDocument() != dialogue);
        // Minimized first, so the click has to restore the frame as well as switch the document.
        m_frame->showMinimized();
        m_service->InvokeAction(m_service->shown[0].id, QStringLiteral("default"));
        QTRY_COMPARE(m_frame->GetActiveDocument(), dialogue);
        QVERIFY(!m_frame->isMinimized());
        // The count drops once the window is seen, which needs the frame to be active.
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        // Seen: the count goes.
        QTRY_COMPARE(m_frame->Tray()->Count(), 0);
    }

    // A stranger's request waits in the room's bar: told once, as a request,
    // while another window is in front; a click brings the room and its bar.
    void strangersRequestIsToldOnce()
    {
        ChatOptions::Instance().Set(ChatOptions::StrangerRequestsOption, true);
        m_frame->OpenPrivateDialogue(User("z1", "Zoe"), kRoom);
        QVERIFY(m_frame->GetActiveDocument() != m_room);
        // Two lines from Eve in one read give one request, one notification and a count of 1.
        Receive(Private("e1", "Eve", "on parle ?") + Private("e1", "Eve", "allo ?"));
        QVERIFY(!m_frame->FindDialogue(kRoom, "e1"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Eve souhaite dialoguer"));
        QCOMPARE(m_service->shown[0].body, QStringLiteral("on parle ?"));
        // After the call settles the count is still one: the second line sends no notification.
        QTRY_COMPARE(m_frame->Notifications()->Notifier().CallsUnderWay(), 0);
        QCOMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_frame->Tray()->Count(), 1);
        m_service->InvokeAction(m_service->shown[0].id, QStringLiteral("default"));
        QTRY_COMPARE(m_frame->GetActiveDocument(), m_room);
        QTRY_COMPARE(m_frame->Tray()->Count(), 0);
    }

    void countClearsAsWindowsAreSeen()
    {
        m_frame->OpenPrivateDialogue(User("z1", "Zoe"), kRoom);
        Receive(Private("b1", "Bob", "un") + Private("b1", "Bob", "deux") + RoomLine("c1", "Carl", "Toto ?"));
        // Bob's two lines plus Carl's mention make 3; Zoe's dialogue is in front.
        QCOMPARE(m_frame->Tray()->Count(), 3);
        QCOMPARE(m_frame->Tray()->ToolTip(), QStringLiteral("VuroClient3 : 3 messages non lus"));
        // The icon with a count differs from the icon for zero.
        QVERIFY(m_frame->Tray()->Icon().cacheKey() != CTrayIcon::IconWithCount(0).cacheKey());
        m_frame->ActivateWindow(m_frame->FindDialogue(kRoom, "b1"));
        // Seeing Bob's dialogue clears its 2, leaving the room's 1.
        QTRY_COMPARE(m_frame->Tray()->Count(), 1);
        m_frame->ActivateWindow(m_room);
        QTRY_COMPARE(m_frame->Tray()->Count(), 0);
        QCOMPARE(m_frame->Tray()->ToolTip(), QStringLiteral("VuroClient3"));
    }

    void trayMenu()
    {
        QCOMPARE(MenuTexts(), (QStringList{"Afficher", "Co&nnexion/Nouveau Salon", "&Deconnection", "Ne pas déranger",
                                            "&Quitter"}));
        CChatSessionManager* sessions = m_frame->GetSessionManager();
        QCOMPARE(sessions->GetState(kRoom), StateConnected);
        MenuAction("&Deconnection")->trigger();
        // Disconnecting is asynchronous, so the test waits for the state.
        QTRY_COMPARE(sessions->GetState(kRoom), StateIdle);

        m_frame->hide();
        MenuAction("Afficher")->trigger();
        QVERIFY(m_frame->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
    }

    void closing_data()
    {
        QTest::addColumn<bool>("keepInTray");
        QTest::addColumn<bool>("trayThere");
        QTest::addColumn<bool>("keepsRunning");
        // The frame keeps running only when the option is on and a tray exists to bring it back.
        QTest::newRow("option off") << false << true << false;
        QTest::newRow("option on") << true << true << true;
        QTest::newRow("option on, no tray") << true << false << false;
    }

    void closing()
    {
        QFETCH(bool, keepInTray);
        QFETCH(bool, trayThere);
        QFETCH(bool, keepsRunning);
        ChatOptions::Instance().Set(ChatOptions::TrayOnCloseOption, keepInTray);
        m_frame->Tray()->SetAvailable(trayThere);
        // close() returns false when the close is turned down and the frame only hides; IsClosing
        // tells the two apart.
        QCOMPARE(m_frame->close(), !keepsRunning);
        QCOMPARE(m_frame->IsClosing(), !keepsRunning);
        QVERIFY(!m_frame->isVisible());
        if (!keepsRunning)
            return;
        // Still connected, still showing its windows when brought back.
        QCOMPARE(m_frame->GetSessionManager()->GetState(kRoom), StateConnected);
        QVERIFY(m_frame->FindRoom(kRoom));
        // Quitting from the tray's menu ends it.
        MenuAction("&Quitter")->trigger();
        QVERIFY(m_frame->IsClosing());
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
