// The input line of the chat windows: lines sent come back with Up and Down,
// the line being typed waits for the walk back; Tab completes pseudonyms
// from a room's member list, or moves the focus when there is nothing to
// complete. Alone in a small window, then in real room and dialogue windows.
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/ChatInputLine.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "controls/MemberListBox.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/ScriptedPrompts.h"
#include "net/RecordingManager.h"
#include "res/Resource.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

constexpr int kRoom = 1025;

ChatUser User(const std::string& key, const char* pseudo, int sex)
{
    ChatUser user;
    user.key = key;
    user.pseudo = framework::ToCp1252(QString::fromUtf8(pseudo));
    user.sex = sex;
    user.age = 30;
    user.town = "Lyon";
    return user;
}

// Sends each line as the views do once the server has it.
void SendAll(CChatInputLine& input, const QStringList& lines)
{
    for (const QString& line : lines) {
        input.setText(line);
        input.MarkSent();
    }
}

// "U" for Up, "D" for Down.
void Walk(QWidget* input, const QString& keys)
{
    for (QChar key : keys)
        QTest::keyClick(input, key == QLatin1Char('U') ? Qt::Key_Up : Qt::Key_Down);
}

// An input line and a field after it, in an active window.
struct Window {
    QWidget window;
    CChatInputLine* input = new CChatInputLine(&window);
    QLineEdit* next = new QLineEdit(&window);

    Window()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(input);
        layout->addWidget(next);
    }

    bool Show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        input->setFocus(Qt::OtherFocusReason);
        return QApplication::focusWidget() == input;
    }
};

} // namespace

class TestChatInputLine : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSocketFactory> m_sockets; // outlives the connections
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;

    CVuroSalonView* OpenRoom()
    {
        auto* doc = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, kRoom, "demo"));
        return doc ? qobject_cast<CVuroSalonView*>(doc->Views().front()) : nullptr;
    }

    // The room's connection logged in on in-memory sockets, and the room
    // told who the user is.
    bool LogIn()
    {
        m_sockets = std::make_unique<FakeSocketFactory>();
        CAsyncSocket::SetFactory(m_sockets.get());
        CChatSessionManager* sessions = m_frame->GetSessionManager();
        if (sessions->CreateConnection() != kRoom || !LoginInMemory(*sessions, *m_sockets, kRoom))
            return false;
        SessionParams params;
        params.login = "demo";
        params.own = User("u1", "Pierrot", 1);
        m_frame->OnIdentity(params, kRoom);
        return true;
    }

    bool MakeActive()
    {
        m_frame->activateWindow();
        return QTest::qWaitForWindowActive(m_frame);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_sockets.reset();
    }

    // --- History -------------------------------------------------------------

    void historyWalk_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        const QStringList abc{"un", "deux", "trois"};
        QTest::newRow("up: the newest") << abc << "" << "U" << "trois";
        QTest::newRow("up again: older") << abc << "" << "UU" << "deux";
        QTest::newRow("stops at the oldest") << abc << "" << "UUUUU" << "un";
        QTest::newRow("down: newer") << abc << "" << "UUUD" << "deux";
        QTest::newRow("down after the newest: the draft") << abc << "à moitié" << "UUDD" << "à moitié";
        QTest::newRow("from the oldest back to the draft") << abc << "brouillon" << "UUUUDDDD" << "brouillon";
        QTest::newRow("down on the draft: nothing") << abc << "brouillon" << "D" << "brouillon";
        QTest::newRow("nothing sent yet") << QStringList() << "brouillon" << "U" << "brouillon";
        QTest::newRow("a line repeated at once is kept once")
            << QStringList{"un", "deux", "deux", "deux"} << "" << "UU" << "un";
        QTest::newRow("repeated later, it is kept again")
            << QStringList{"un", "deux", "un"} << "" << "UU" << "deux";
        QTest::newRow("blank lines are not kept") << QStringList{"un", "", "   "} << "" << "U" << "un";
    }

    void historyWalk()
    {
        QFETCH(QStringList, sent);
        QFETCH(QString, draft);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        CChatInputLine input;
        SendAll(input, sent);
        QVERIFY(input.text().isEmpty());
        input.setText(draft);
        Walk(&input, keys);
        QCOMPARE(input.text(), shown);
        QCOMPARE(input.cursorPosition(), int(shown.size()));
    }

    void aLineSentAgainFromTheHistoryIsTheNewest()
    {
        CChatInputLine input;
        SendAll(input, {"un", "deux", "trois"});
        Walk(&input, "UU");
        QCOMPARE(input.text(), QStringLiteral("deux"));
        input.MarkSent();
        QVERIFY(input.text().isEmpty());
        QCOMPARE(input.History(), (QStringList{"deux", "trois", "deux", "un"}));
        // The walk starts again from the newest, with an empty draft.
        Walk(&input, "U");
        QCOMPARE(input.text(), QStringLiteral("deux"));
        Walk(&input, "D");
        QVERIFY(input.text().isEmpty());
    }

    void theHistoryKeepsTheLastHundred()
    {
        CChatInputLine input;
        QStringList sent;
        for (int i = 0; i < CChatInputLine::kHistorySize + 5; ++i)
            sent << QStringLiteral("ligne %1").arg(i);
        SendAll(input, sent);
        QCOMPARE(input.History().size(), 100);
        QCOMPARE(input.History().front(), QStringLiteral("ligne 104"));
        Walk(&input, QString(120, QLatin1Char('U')));
        QCOMPARE(input.text(), QStringLiteral("ligne 5"));
    }

    // --- Completion ----------------------------------------------------------

    void completion_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor"); // -1: at the end
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("shownCursor");
        const QStringList names{"Nadia", "Toto", "Nina", "nico"};
        QTest::newRow("start of the line: addressed") << names << "to" << -1 << 1 << "Toto> " << 6;
        QTest::newRow("letter case aside") << names << "TO" << -1 << 1 << "Toto> " << 6;
        QTest::newRow("first in the list's order") << names << "n" << -1 << 1 << "Nadia> " << 7;
        QTest::newRow("tab again: the next") << names << "n" << -1 << 2 << "Nina> " << 6;
        QTest::newRow("then the next") << names << "n" << -1 << 3 << "nico> " << 6;
        QTest::newRow("wraps to the first") << names << "n" << -1 << 4 << "Nadia> " << 7;
        QTest::newRow("a longer start narrows") << names << "ni" << -1 << 2 << "nico> " << 6;
        QTest::newRow("one candidate stays") << names << "tot" << -1 << 3 << "Toto> " << 6;
        const QStringList accents{QString::fromUtf8("Élodie"), "Elise", QString::fromUtf8("éric")};
        QTest::newRow("e is not é") << accents << "e" << -1 << 2 << "Elise> " << 7;
        QTest::newRow("é is not e") << accents << QString::fromUtf8("é") << -1 << 1 << QString::fromUtf8("Élodie> ")
                                    << 8;
        QTest::newRow("é, letter case aside") << accents << QString::fromUtf8("é") << -1 << 2
                                              << QString::fromUtf8("éric> ") << 6;
        QTest::newRow("mid-line: followed by a blank") << names << "salut to" << -1 << 1 << "salut Toto " << 11;
        QTest::newRow("after an address") << names << "Nina> et to" << -1 << 1 << "Nina> et Toto " << 14;
        QTest::newRow("text after the cursor stays") << names << "salut to ça va" << 8 << 1
                                                     << QString::fromUtf8("salut Toto ça va") << 11;
        QTest::newRow("start, text after the cursor stays")
            << names << "to ça va" << 2 << 1 << QString::fromUtf8("Toto> ça va") << 6;
        QTest::newRow("the word before the cursor only") << names << "salut toxyz" << 8 << 1 << "salut Toto xyz" << 11;
        QTest::newRow("cycling keeps the text after") << names << "n la" << 1 << 2 << "Nina> la" << 6;
    }

    void completion()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(int, tabs);
        QFETCH(QString, shown);
        QFETCH(int, shownCursor);
        Window w;
        w.input->SetNameProvider([&] { return names; });
        QVERIFY(w.Show());
        w.input->setText(typed);
        w.input->setCursorPosition(cursor < 0 ? int(typed.size()) : cursor);
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(w.input, Qt::Key_Tab);
        QCOMPARE(w.input->text(), shown);
        QCOMPARE(w.input->cursorPosition(), shownCursor);
        QCOMPARE(QApplication::focusWidget(), w.input);
    }

    void tabWithNothingToCompleteMovesTheFocus_data()
    {
        QTest::addColumn<bool>("provider");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor"); // -1: at the end
        QTest::newRow("empty line") << true << "" << -1;
        QTest::newRow("no member matches") << true << "zorro" << -1;
        QTest::newRow("after a blank") << true << "salut " << -1;
        QTest::newRow("at the start of a word") << true << "salut Nina" << 6;
        QTest::newRow("no names to complete") << false << "Ni" << -1;
    }

    void tabWithNothingToCompleteMovesTheFocus()
    {
        QFETCH(bool, provider);
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        Window w;
        if (provider)
            w.input->SetNameProvider([] { return QStringList{"Nina", "Toto"}; });
        QVERIFY(w.Show());
        w.input->setText(typed);
        w.input->setCursorPosition(cursor < 0 ? int(typed.size()) : cursor);
        QTest::keyClick(w.input, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.next);
        QCOMPARE(w.input->text(), typed);
    }

    void anyOtherKeyEndsTheCycle()
    {
        Window w;
        w.input->SetNameProvider([] { return QStringList{"Nadia", "Nina"}; });
        QVERIFY(w.Show());
        QTest::keyClicks(w.input, QStringLiteral("n"));
        QTest::keyClick(w.input, Qt::Key_Tab);
        QCOMPARE(w.input->text(), QStringLiteral("Nadia> "));
        // The cursor leaves and comes back: the line is as Tab left it, but
        // the cycle is over, and after the blank there is nothing to complete.
        QTest::keyClick(w.input, Qt::Key_Left);
        QTest::keyClick(w.input, Qt::Key_Right);
        QTest::keyClick(w.input, Qt::Key_Tab);
        QCOMPARE(w.input->text(), QStringLiteral("Nadia> "));
        QCOMPARE(QApplication::focusWidget(), w.next);

        // Typed on, a new word starts a new cycle.
        w.input->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(w.input, QStringLiteral("et n"));
        QTest::keyClick(w.input, Qt::Key_Tab);
        QTest::keyClick(w.input, Qt::Key_Tab);
        QCOMPARE(w.input->text(), QStringLiteral("Nadia> et Nina "));
        // Shift+Tab goes back through the fields as always.
        QTest::keyClick(w.input, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != w.input);
        QCOMPARE(w.input->text(), QStringLiteral("Nadia> et Nina "));
    }

    // --- In the windows ------------------------------------------------------

    void aRoomCompletesFromItsMemberList()
    {
        framework::ScopedScriptedPrompts prompts;
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        CVuroSalonView* view = OpenRoom();
        QVERIFY(view);
        QVERIFY(MakeActive());
        m_frame->OnRoomMembers({User("b1", "Nina", 0), User("b2", "Toto", 1), User("b3", "Nadia", 0),
                                User("b4", "Noé", -1)},
                               kRoom);
        CChatInputLine* input = view->Input();
        QTRY_COMPARE(QApplication::focusWidget(), input);

        // By sex, then pseudonym: Nadia, Nina, Toto, Noé.
        QTest::keyClicks(input, QStringLiteral("N"));
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(input->text(), QStringLiteral("Nadia> "));
        QTest::keyClick(input, Qt::Key_Tab);
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(input->text(), QString::fromUtf8("Noé> "));
        // Exactly what a click on that member writes.
        const QString completed = input->text();
        input->clear();
        CMemberListBox* list = view->Members();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(list->FindKey("b4")).center());
        QCOMPARE(input->text(), completed);

        // Sorted by pseudonym, the order follows the list.
        QTest::mouseClick(qobject_cast<QRadioButton*>(view->Control(res::IDC_ROOM_SORT_PSEUDO)), Qt::LeftButton);
        input->setFocus(Qt::OtherFocusReason);
        input->setText(QStringLiteral("Noé> et n"));
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(input->text(), QString::fromUtf8("Noé> et Nadia "));
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(input->text(), QString::fromUtf8("Noé> et Nina "));
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(input->text(), QString::fromUtf8("Noé> et Noé "));

        // Nothing to complete: the focus goes on to "Envoyer", as always.
        input->clear();
        input->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->Control(res::IDC_ROOM_SEND));
        input->setText(QStringLiteral("Zo"));
        input->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(input, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view->Control(res::IDC_ROOM_SEND));
        QCOMPARE(input->text(), QStringLiteral("Zo"));
    }

    void eachWindowWalksItsOwnLines()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        CVuroSalonView* room = OpenRoom();
        QVERIFY(room);
        CChatInputLine* roomInput = room->Input();

        // Not connected: the line stays typed and is not remembered.
        roomInput->setText(QStringLiteral("trop tôt"));
        QTest::keyClick(roomInput, Qt::Key_Return);
        QCOMPARE(roomInput->text(), QString::fromUtf8("trop tôt"));
        QVERIFY(roomInput->History().isEmpty());

        QVERIFY(LogIn());
        auto* dialogue = qobject_cast<CVuroPVDoc*>(
            m_frame->CreateWindow(m_frame->templates.privateDialogue, kRoom, "u5"));
        QVERIFY(dialogue);
        dialogue->OnUserInfo(User("u5", "Mila", 0));
        dialogue->SetOwnUser(User("u1", "Pierrot", 1));
        CChatInputLine* pvInput = qobject_cast<CVuroPVView*>(dialogue->Views().front())->Input();

        m_sockets->sent.clear();
        QTest::keyClick(roomInput, Qt::Key_Return);
        roomInput->setText(QStringLiteral("bonjour"));
        QTest::keyClick(roomInput, Qt::Key_Return);
        pvInput->setText(QStringLiteral("coucou Mila"));
        QTest::keyClick(pvInput, Qt::Key_Return);
        pvInput->setText(QStringLiteral("ça va ?"));
        QTest::keyClick(pvInput, Qt::Key_Return);
        // All of them left.
        QCOMPARE(QString::fromStdString(m_sockets->sent).count(QLatin1Char('\n')), 4);

        roomInput->setText(QStringLiteral("en cours"));
        Walk(roomInput, "UUU");
        QCOMPARE(roomInput->text(), QString::fromUtf8("trop tôt"));
        Walk(roomInput, "DD");
        QCOMPARE(roomInput->text(), QStringLiteral("en cours"));
        Walk(pvInput, "U");
        QCOMPARE(pvInput->text(), QString::fromUtf8("ça va ?"));
        Walk(pvInput, "UU");
        QCOMPARE(pvInput->text(), QStringLiteral("coucou Mila"));
        Walk(pvInput, "D");
        // Sent again from the history, it leaves as it reads.
        m_sockets->sent.clear();
        QTest::keyClick(pvInput, Qt::Key_Return);
        QVERIFY(QString::fromStdString(m_sockets->sent).endsWith(QString::fromUtf8("ça va ?\n")));
        QCOMPARE(pvInput->History(), (QStringList{QString::fromUtf8("ça va ?"), QStringLiteral("coucou Mila")}));
    }
};

QTEST_MAIN(TestChatInputLine)
#include "tst_chatinputline.moc"
