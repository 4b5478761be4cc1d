// "Ne pas déranger": while it is on nothing reaches the notification service
// on the test's private bus, the tabs and the tray still count; when it ends
// (by time, by the user, by the shortcut) one notification sums up what was
// held. The countdown in the status bar, the busy flag on the wire (bytes a
// logged-in connection's in-memory socket sends), the menus and the shortcut.
// Time is the test's own clock: nothing sleeps.
#include "support/NotifyingFrame.h"

#include "app/DoNotDisturb.h"
#include "app/NotificationCentre.h"
#include "app/SessionFrame.h"
#include "app/TrayIcon.h"
#include "app/VuroClient3App.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "framework/ChatOptions.h"
#include "framework/DocTemplate.h"
#include "lists/VuroAmisDoc.h"
#include "notify/DesktopNotifier.h"
#include "res/Menus.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QtTest>

using namespace fake_notifications;
using namespace std::chrono_literals;
using framework::ChatOptions;

namespace {

constexpr int kRoom = NotifyingFrame::kRoom;
constexpr auto Private = &NotifyingFrame::PrivateLine;
constexpr auto RoomLine = &NotifyingFrame::RoomLine;

// How "Ne pas déranger" ends in a row.
enum class Ending { Time, Command, Shortcut, TrayMenu };

} // namespace

// Lets QFETCH and the data tables carry the Ending rows.
Q_DECLARE_METATYPE(Ending)

class TestDoNotDisturb : public QObject {
    Q_OBJECT

    NotifyingFrame m_f;
    // Copies of the frame's pointers, taken in init once Start has succeeded; they are only valid
    // until cleanup stops the frame.
    CSessionFrame* m_frame = nullptr;
    CVuroSalonDoc* m_room = nullptr;
    FakeNotificationService* m_service = nullptr;
    // The test clock that Quiet() reads through SetClock. Only Pass moves it, so the remaining
    // time is known to the second.
    CDoNotDisturb::Clock::time_point m_now;
    // Each delay the code asks to be woken after, most recent last. No timer is armed; Pass stands
    // in for the wake-up by calling OnTimer itself.
    std::vector<std::chrono::milliseconds> m_wakeUps;

    void Receive(const std::string& bytes) { m_f.Receive(bytes); }
    // The frame's "Ne pas déranger" object. It is reached anew on each call, and init has already
    // given it the test clock and schedule.
    CDoNotDisturb& Quiet() const { return *m_frame->DoNotDisturb(); }

    // The test clock moves on and the wake-up asked for comes.
    void Pass(std::chrono::seconds time)
    {
        // The clock moves first, so OnTimer sees the new time. A Pass shorter than what is left
        // still calls OnTimer, which plays a wake-up that comes early.
        m_now += time;
        Quiet().OnTimer();
    }

    // What the status bar shows of it; empty when nothing shows.
    QString Countdown() const
    {
        const auto* pane = m_frame->statusBar()->findChild<QLabel*>(QStringLiteral("DoNotDisturb"));
        // A pane that exists but is hidden counts as nothing shown. That is how the off state
        // reads as an empty string.
        return pane && pane->isVisibleTo(m_frame) ? pane->text() : QString();
    }

    // The "26" lines sent since the mark.
    QStringList FlagLines(std::size_t mark) const
    {
        QStringList lines;
        // The mark is a byte offset into everything the in-memory sockets have sent. Lines are
        // split on '\n', and only those of type "26" are kept, in the order they were sent.
        for (const QString& line : QString::fromStdString(m_f.sockets->sent.substr(mark)).split(u'\n'))
            if (line.startsWith(QStringLiteral("26\t")))
                lines << line;
        return lines;
    }

    QMenu* OptionMenu() const
    {
        // Matched by its exact title with the mnemonic, so nullptr comes back if the title
        // changes.
        for (QMenu* menu : m_frame->Menus())
            if (menu->title() == QStringLiteral("&Option"))
                return menu;
        return nullptr;
    }

    QMenu* TrayQuietMenu() const
    {
        // Only an item that opens a submenu and has exactly this text matches, so a plain action
        // with the same name is passed over.
        for (QAction* action : m_frame->Tray()->Menu()->actions())
            if (action->menu() && action->text() == QStringLiteral("Ne pas déranger"))
                return action->menu();
        return nullptr;
    }

    // Menu items are found by the command id kept in their data, not by text. Separators are
    // skipped because their data can read as 0.
    static QAction* ActionOf(QMenu* menu, int id)
    {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toInt() == id)
                return action;
        return nullptr;
    }

    void End(Ending ending)
    {
        switch (ending) {
        case Ending::Time:
            // This ends it only because every row of heldThenSummedUp turns it on with
            // ID_DND_30_MIN. A longer choice would still be on after 30 minutes.
            Pass(30min);
            break;
        case Ending::Command:
            QVERIFY(m_frame->RouteCommand(res::ID_DND_OFF));
            break;
        case Ending::Shortcut:
            // The same key press that menusAndShortcut finds mapped to ID_DND_TOGGLE. Here it
            // turns off, because it is on.
            QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Ending::TrayMenu: {
            QMenu* menu = TrayQuietMenu();
            QVERIFY(menu);
            ActionOf(menu, res::ID_DND_OFF)->trigger();
            break;
        }
        }
        // Every way of ending must leave it off before the test looks at the summary.
        QVERIFY(!Quiet().IsOn());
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
        // A fixed start far from the clock's epoch. The test works only with offsets from it.
        m_now = CDoNotDisturb::Clock::time_point() + 1000h;
        m_wakeUps.clear();
        Quiet().SetClock([this] { return m_now; });
        Quiet().SetSchedule([this](std::chrono::milliseconds delay) { m_wakeUps.push_back(delay); });
    }

    void cleanup()
    {
        // Options set by a test are put back to what the other tests expect before the frame
        // stops, so nothing carries over to the next test function.
        ChatOptions::Instance().Set(ChatOptions::DoNotDisturbBusyOption, false);
        ChatOptions::Instance().Set(ChatOptions::NotificationsOption, true);
        ChatOptions::Instance().Set(ChatOptions::StrangerRequestsOption, false);
        m_f.Stop();
    }

    void heldThenSummedUp_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::newRow("time over") << Ending::Time;
        QTest::newRow("turned off in the menu") << Ending::Command;
        QTest::newRow("turned off with the shortcut") << Ending::Shortcut;
        QTest::newRow("turned off in the tray's menu") << Ending::TrayMenu;
    }

    void heldThenSummedUp()
    {
        QFETCH(Ending, ending);
        // Each row turns it on with 30 minutes, which is what End(Ending::Time) counts on.
        QVERIFY(m_frame->RouteCommand(res::ID_DND_30_MIN));
        QVERIFY(Quiet().IsOn());
        // The room stays in front; two dialogues open behind it, and a line
        // names the user while a dialogue is in front.
        Receive(Private("b1", "Bob", "un") + Private("b1", "Bob", "deux") + Private("d1", "Dora", "coucou"));
        // Dora's dialogue comes in front, so the room and Bob's dialogue are behind when Carl's
        // mention arrives.
        m_frame->ActivateWindow(m_frame->FindDialogue(kRoom, "d1"));
        Receive(RoomLine("c1", "Carl", "Toto, tu viens ?"));
        CVuroPVDoc* bob = m_frame->FindDialogue(kRoom, "b1");
        QVERIFY(bob);
        QCOMPARE(bob->Lines().size(), std::size_t(2));
        // The tabs still mark the windows with something new, the tray counts.
        QVERIFY(bob->IsModified());
        QVERIFY(m_room->IsModified());
        // Bob's two lines plus Carl's mention make 3. Dora's line was already seen when her
        // dialogue came in front, just as countClearsAsWindowsAreSeen clears a window's count.
        QCOMPARE(m_frame->Tray()->Count(), 3);
        QCOMPARE(m_frame->Notifications()->Notifier().CallsUnderWay(), 0);
        // Held counts everything that would have been notified: Bob 2 plus Dora 1 makes 3 private
        // messages, and Carl gives 1 mention.
        QCOMPARE(m_frame->Notifications()->HeldText(), QStringLiteral("3 messages privés, 1 mention"));

        End(ending);
        // One notification, and the first the service gets: nothing went out before.
        QTRY_COMPARE(m_service->shown.size(), 1);
        // Waits for the notifier's call to return before checking the text, so no second
        // notification is still on its way.
        QTRY_COMPARE(m_frame->Notifications()->Notifier().CallsUnderWay(), 0);
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Pendant « Ne pas déranger » : 3 messages privés, 1 mention"));
        // The body names senders in the order they arrived, each once: Bob's two lines give one
        // "Bob". The room name is added only to the mention.
        QCOMPARE(m_service->shown[0].body, QStringLiteral("Bob, Dora, Carl dans #France 1"));
        QCOMPARE(Countdown(), QString());

        // Notifications come as before afterwards.
        Receive(Private("e1", "Emma", "hello"));
        QTRY_COMPARE(m_service->shown.size(), 2);
        // The usual per-dialogue summary, which shows nothing is held any more.
        QCOMPARE(m_service->shown[1].summary, QStringLiteral("Emma (PV)"));
    }

    void aStrangersRequestIsSummedUpToo()
    {
        // Until turned off, so only End(Ending::Command) ends it here.
        QVERIFY(m_frame->RouteCommand(res::ID_DND_UNTIL_OFF));
        // Another window in front: the request waits in the room's bar behind it.
        Receive(Private("d1", "Dora", "coucou"));
        // Dora's dialogue opened before the stranger option was set. Bringing it in front puts the
        // room, and the request in its bar, behind.
        m_frame->ActivateWindow(m_frame->FindDialogue(kRoom, "d1"));
        ChatOptions::Instance().Set(ChatOptions::StrangerRequestsOption, true);
        Receive(Private("e1", "Eve", "on parle ?"));
        // A stranger's line opens no dialogue while the option is on; it becomes a request.
        QVERIFY(!m_frame->FindDialogue(kRoom, "e1"));
        QCOMPARE(m_frame->Notifications()->HeldText(), QStringLiteral("1 message privé, 1 demande de dialogue"));
        End(Ending::Command);
        QTRY_COMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown[0].summary,
                 QStringLiteral("Pendant « Ne pas déranger » : 1 message privé, 1 demande de dialogue"));
        // No room name is added here: neither line is a room mention.
        QCOMPARE(m_service->shown[0].body, QStringLiteral("Dora, Eve"));
    }

    void nothingHeldNothingSummedUp()
    {
        QVERIFY(m_frame->RouteCommand(res::ID_DND_UNTIL_OFF));
        // What arrives in the window in front is seen: never held.
        Receive(RoomLine("c1", "Carl", "salut Toto"));
        QVERIFY(m_frame->RouteCommand(res::ID_DND_OFF));
        // With nothing held there is no summary, so Dora's notification is the first the service
        // gets.
        QCOMPARE(m_frame->Notifications()->HeldText(), QString());
        Receive(Private("d1", "Dora", "coucou"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Dora (PV)"));
    }

    void notificationsSwitchedOffHoldNothing_data()
    {
        QTest::addColumn<bool>("offFromTheStart");
        QTest::newRow("off from the start") << true;
        QTest::newRow("switched off meanwhile") << false;
    }

    void notificationsSwitchedOffHoldNothing()
    {
        QFETCH(bool, offFromTheStart);
        // The first row switches notifications off before turning it on; the second switches them
        // off only after Bob's line was held.
        ChatOptions::Instance().Set(ChatOptions::NotificationsOption, !offFromTheStart);
        QVERIFY(m_frame->RouteCommand(res::ID_DND_UNTIL_OFF));
        Receive(Private("b1", "Bob", "un"));
        // The tray counts Bob's line whatever the notification option says.
        QCOMPARE(m_frame->Tray()->Count(), 1);
        ChatOptions::Instance().Set(ChatOptions::NotificationsOption, false);
        // Notifications are off at the moment it ends in both rows, so whatever was held is
        // dropped rather than summed up.
        QVERIFY(m_frame->RouteCommand(res::ID_DND_OFF));
        // Switched back on before Dora's line, so her notification proves none was sent for Bob.
        ChatOptions::Instance().Set(ChatOptions::NotificationsOption, true);
        Receive(Private("d1", "Dora", "coucou"));
        QTRY_COMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown[0].summary, QStringLiteral("Dora (PV)"));
    }

    void clickOnTheSumBringsTheFirstWindow()
    {
        QVERIFY(m_frame->RouteCommand(res::ID_DND_1_HOUR));
        Receive(Private("b1", "Bob", "un") + Private("d1", "Dora", "deux"));
        QVERIFY(m_frame->RouteCommand(res::ID_DND_OFF));
        QTRY_COMPARE(m_service->shown.size(), 1);
        // The service's id for the summary is known only once the call has returned.
        QTRY_COMPARE(m_frame->Notifications()->Notifier().CallsUnderWay(), 0);
        m_frame->showMinimized();
        // "default" is the action a click on the notification sends. It brings the dialogue of the
        // first held line, Bob's, and restores the minimized frame.
        m_service->InvokeAction(m_service->shown[0].id, QStringLiteral("default"));
        QTRY_COMPARE(m_frame->GetActiveDocument(), m_frame->FindDialogue(kRoom, "b1"));
        QVERIFY(!m_frame->isMinimized());
    }

    void countdown()
    {
        QCOMPARE(Countdown(), QString());
        QVERIFY(m_frame->RouteCommand(res::ID_DND_2_HOURS));
        QCOMPARE(Countdown(), QStringLiteral("Ne pas déranger : 2 h"));
        // Woken when the minute shown turns, never later.
        QVERIFY(!m_wakeUps.empty());
        // The first delay must be positive and at most a minute, so the minute shown is never
        // stale.
        QVERIFY(m_wakeUps.back() > 0ms && m_wakeUps.back() <= 1min);
        Pass(47min + 30s);
        // 2 h minus 47 min 30 s leaves 1 h 12 min 30 s. The pane rounds up to 1 h 13 min, and the
        // next wake-up comes in the 30 s until it turns.
        QCOMPARE(Countdown(), QStringLiteral("Ne pas déranger : 1 h 13 min"));
        QCOMPARE(m_wakeUps.back(), std::chrono::milliseconds(30s));
        Pass(30s);
        QCOMPARE(Countdown(), QStringLiteral("Ne pas déranger : 1 h 12 min"));
        // A new choice replaces the time.
        QVERIFY(m_frame->RouteCommand(res::ID_DND_30_MIN));
        QCOMPARE(Countdown(), QStringLiteral("Ne pas déranger : 30 min"));
        // 30 min minus 29 min 1 s leaves 59 s, which still reads "1 min" because the text rounds
        // up.
        Pass(29min + 1s);
        QCOMPARE(Countdown(), QStringLiteral("Ne pas déranger : 1 min"));
        // A wake-up that comes early changes nothing.
        Pass(58s);
        QVERIFY(Quiet().IsOn());
        Pass(1s);
        QVERIFY(!Quiet().IsOn());
        QCOMPARE(Countdown(), QString());
        QVERIFY(m_frame->RouteCommand(res::ID_DND_UNTIL_OFF));
        QCOMPARE(Countdown(), QStringLiteral("Ne pas déranger : jusqu'à désactivation"));
        // Without an end time, no amount of time turns it off.
        Pass(100h);
        QVERIFY(Quiet().IsOn());
        QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Countdown(), QString());
    }

    void durationText_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("minutes") << 29 << QStringLiteral("29 min");
        QTest::newRow("one hour") << 60 << QStringLiteral("1 h");
        QTest::newRow("hours and minutes") << 72 << QStringLiteral("1 h 12 min");
        // A single minute has no hour part, and a whole hour has no minute part.
        QTest::newRow("last minute") << 1 << QStringLiteral("1 min");
    }

    void durationText()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(CDoNotDisturb::DurationText(std::chrono::minutes(minutes)), text);
    }

    void busy_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<bool>("busyBefore");
        QTest::addColumn<bool>("userTogglesIt");
        QTest::addColumn<QStringList>("atStart");
        QTest::addColumn<QStringList>("atEnd");
        // The server's flags say the user refuses new dialogues (2): that stays.
        QTest::newRow("option off") << false << false << false << QStringList() << QStringList();
        // 66 keeps the server's 2 and adds the 64 that loggedInMeanwhileBusyToo sees sent for
        // flags 0. Ending sends the 2 it found back.
        QTest::newRow("set, then restored") << true << false << false << QStringList{"26\t66"} << QStringList{"26\t2"};
        // Already busy when it turns on: nothing is set, so nothing is restored either.
        QTest::newRow("busy already: left as it was") << true << true << false << QStringList() << QStringList();
        // Cleared then set again by the user meanwhile: their choice holds.
        QTest::newRow("set again by the user")
            << true << false << true << QStringList{"26\t66"} << QStringList{"26\t2", "26\t66"};
    }

    void busy()
    {
        QFETCH(bool, option);
        QFETCH(bool, busyBefore);
        QFETCH(bool, userTogglesIt);
        QFETCH(QStringList, atStart);
        QFETCH(QStringList, atEnd);
        ChatOptions::Instance().Set(ChatOptions::DoNotDisturbBusyOption, option);
        auto* friends = qobject_cast<CVuroAmisDoc*>(
            m_frame->CreateWindow(m_frame->templates.friends, CChatFrame::kFriendsWindow, "demo"));
        QVERIFY(friends);
        QCOMPARE(m_frame->FindFriendsOf(kRoom), friends);
        // The flags known before turning it on, which decide whether busy has to be set.
        Receive(busyBefore ? "26\t66\n" : "26\t2\n");

        std::size_t mark = m_f.sockets->sent.size();
        QVERIFY(m_frame->RouteCommand(res::ID_DND_30_MIN));
        // A new time while on does not set anything again.
        QVERIFY(m_frame->RouteCommand(res::ID_DND_1_HOUR));
        QCOMPARE(FlagLines(mark), atStart);
        for (const QString& line : atStart)
            Receive(line.toStdString() + "\n"); // the server confirms
        // Busy shows when it was set here or was already set.
        QCOMPARE((friends->OwnFlags() & CVuroAmisDoc::kBusyBit) != 0, option || busyBefore);

        // The new mark takes in the user's own clicks. In the last row they are the only lines
        // expected after it: ending sends nothing over the user's choice.
        mark = m_f.sockets->sent.size();
        if (userTogglesIt) {
            // The friends window's box, as the user clicks it; it follows the server.
            auto* box = m_frame->findChild<QCheckBox*>(QString::number(res::IDC_AMIS_BUSY));
            QVERIFY(box);
            QVERIFY(box->isChecked());
            box->click();
            // Each click sends flags, and only the server's answer changes the box, so each click
            // is followed by that answer.
            Receive("26\t2\n");
            QVERIFY(!box->isChecked());
            box->click();
            Receive("26\t66\n");
            QVERIFY(box->isChecked());
        }
        // 30 min from the first choice was replaced by 1 h, so only a full hour ends it.
        Pass(1h);
        QVERIFY(!Quiet().IsOn());
        QCOMPARE(FlagLines(mark), atEnd);
    }

    void loggedInMeanwhileBusyToo()
    {
        ChatOptions::Instance().Set(ChatOptions::DoNotDisturbBusyOption, true);
        // Flags 0 to start with; turning it on sends the busy bit and the server confirms 64.
        Receive("26\t0\n");
        QVERIFY(m_frame->RouteCommand(res::ID_DND_UNTIL_OFF));
        Receive("26\t64\n");
        // A second identity logs in on a connection of its own; the server tells its flags.
        constexpr int kOther = 1026;
        // The room window for the second connection must exist under its number before
        // CreateConnection hands out that same number.
        auto* other = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, kOther, "autre"));
        QVERIFY(other);
        CChatSessionManager* sessions = m_frame->GetSessionManager();
        QCOMPARE(sessions->CreateConnection(), kOther);
        SessionParams params = TestParams();
        params.own.pseudo = "Titi";
        params.login = "titi";
        QVERIFY(LoginInMemory(*sessions, *m_f.sockets, kOther, params));
        m_frame->OnIdentity(params, kOther);
        std::size_t mark = m_f.sockets->sent.size();
        // Flags arriving after the second login while it is on are answered with the busy bit set,
        // 64.
        Receive("26\t0\n");
        QCOMPARE(FlagLines(mark), QStringList{"26\t64"});
        // Its answer sets nothing again.
        mark = m_f.sockets->sent.size();
        // Already busy once confirmed, so nothing goes out again.
        Receive("26\t64\n");
        QCOMPARE(FlagLines(mark), QStringList());
        // Both come back as they were.
        QVERIFY(m_frame->RouteCommand(res::ID_DND_OFF));
        // This mark is still the one from before the confirmation. Turning off sends 0 once for
        // each connection, each back to the flags it had before.
        QCOMPARE(FlagLines(mark), (QStringList{"26\t0", "26\t0"}));
    }

    void menusAndShortcut()
    {
        QMenu* option = OptionMenu();
        QVERIFY(option);
        QStringList texts;
        for (QAction* action : option->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"&Paramètres de connexion\tCtrl+P", "&Options générales\tCtrl+O", "-",
                                     "Ne pas déranger pendant 30 min", "Ne pas déranger pendant 1 h",
                                     "Ne pas déranger pendant 2 h",
                                     "&Ne pas déranger jusqu'à désactivation\tCtrl+Shift+N",
                                     "Désactiver « Ne pas déranger »"}));
        // The shortcut is in the table, once, and no other command has it.
        int found = 0;
        for (const framework::AcceleratorEntry& entry : res::MainAccelerators()) {
            // Keys are compared as parsed sequences, so another spelling of the same shortcut
            // would also be caught.
            if (QKeySequence(QString::fromLatin1(entry.key)) == QKeySequence(QStringLiteral("Ctrl+Shift+N"))) {
                QCOMPARE(entry.id, res::ID_DND_TOGGLE);
                ++found;
            }
        }
        QCOMPARE(found, 1);

        QMenu* tray = TrayQuietMenu();
        QVERIFY(tray);
        QStringList trayTexts;
        for (QAction* action : tray->actions())
            trayTexts << action->text();
        QCOMPARE(trayTexts, (QStringList{"Pendant 30 min", "Pendant 1 h", "Pendant 2 h", "Jusqu'à désactivation",
                                         "Désactiver"}));

        // The items show the state; the tray's as its menu opens.
        const auto checks = [this](QMenu* menu) {
            // The Option menu's states follow the command state update. The tray's are refreshed
            // as its menu is about to show, hence both calls.
            m_frame->UpdateCommandStates();
            emit menu->aboutToShow();
            QString state;
            for (int id : {res::ID_DND_30_MIN, res::ID_DND_1_HOUR, res::ID_DND_2_HOURS, res::ID_DND_UNTIL_OFF})
                state += ActionOf(menu, id)->isChecked() ? u'x' : u'.';
            return state + (ActionOf(menu, res::ID_DND_OFF)->isEnabled() ? u'+' : u'-');
        };
        QCOMPARE(checks(option), QStringLiteral("....-"));
        QCOMPARE(checks(tray), QStringLiteral("....-"));
        // Turning it on from the tray must show in both menus.
        ActionOf(tray, res::ID_DND_1_HOUR)->trigger();
        QCOMPARE(checks(option), QStringLiteral(".x..+"));
        QCOMPARE(checks(tray), QStringLiteral(".x..+"));
        // The shortcut turns it off while on, and on until turned off while off.
        QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(checks(option), QStringLiteral("....-"));
        QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(checks(option), QStringLiteral("...x+"));
        QCOMPARE(checks(tray), QStringLiteral("...x+"));
        // The Option menu's choice is seen in the tray's menu: 2 h checked, "..x.+".
        ActionOf(option, res::ID_DND_2_HOURS)->trigger();
        QCOMPARE(checks(tray), QStringLiteral("..x.+"));
    }
};

QTEST_MAIN(TestDoNotDisturb)
#include "tst_donotdisturb.moc"
