// The room directory: room keys and typed names, the list as the server
// sends it, the status line, the target menu, and which room window joins
// which room.
#include "app/SessionFrame.h"
#include "support/ListTexts.h"
#include "app/VuroClient3App.h"
#include "chat/ChildFrame.h"
#include "chat/VuroSalonDoc.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "lists/VuroSalonsDoc.h"
#include "lists/VuroSalonsView.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// Kinds 4 and 0 are the values the permanent and public buttons request in these tests.
RoomInfo Room(const std::string& name, int number, int users, const std::string& description, int kind)
{
    RoomInfo room;
    room.name = name;
    room.number = number;
    room.userCount = users;
    room.description = description;
    room.kind = kind;
    return room;
}

} // namespace

class TestSalons : public QObject {
    Q_OBJECT

    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    CVuroSalonsDoc* m_doc = nullptr;
    CVuroSalonsView* m_view = nullptr;

    QStringList ListTexts() const { return ::ListTexts(*m_view->List()); }

    // Opens a room window under the real frame with the identity "demo".
    CVuroSalonDoc* OpenRoom(int number, bool connected)
    {
        auto* room = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, number, "demo"));
        // The state change the frame gets for that window number is what makes the window count as
        // logged in for the join tests below.
        if (room && connected)
            m_frame->OnStateChanged(14, 15, number);
        return room;
    }

    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(m_view->Control(id)); }

    // The right press goes straight to the list's viewport in viewport coordinates, the ones
    // ItemRect gives, and is delivered at once.
    void PressRight(const QPoint& at)
    {
        QWidget* viewport = m_view->List()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // No Config.ini here: a new connection cannot start.
        QDir::setCurrent(QDir::tempPath());
        QFile::remove(QStringLiteral("Config.ini"));
    }

    void init()
    {
        // The real application and session frame, so directory actions reach real room windows.
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        // Directory window number 300, with an empty key.
        m_doc = qobject_cast<CVuroSalonsDoc*>(m_frame->CreateWindow(m_frame->templates.roomDirectory, 300, {}));
        QVERIFY(m_doc);
        m_view = qobject_cast<CVuroSalonsView*>(m_doc->Views().front());
        QVERIFY(m_view);
    }

    void cleanup()
    {
        m_app.reset();
        // Delivers the deferred deletes left by resetting the app before the next init.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // SplitRoomName cuts at the last '#' ("A#B#3" gives "A#B" and 3), then skips blanks, reads a
    // sign and stops at the first non-digit ("Rock# -7x" gives -7); no '#' or no digits gives 0,
    // and too many digits stop at the int maximum.
    void typedNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("name and number") << "Jazz#12" << "Jazz" << 12;
        QTest::newRow("split at the last #") << "A#B#3" << "A#B" << 3;
        QTest::newRow("no digits") << "Jazz#" << "Jazz" << 0;
        QTest::newRow("no #") << "Jazz" << "Jazz" << 0;
        QTest::newRow("blanks and sign") << "Rock# -7x" << "Rock" << -7;
        QTest::newRow("digits stop at a letter") << "Rock#12ab3" << "Rock" << 12;
        QTest::newRow("too large stops at the limit") << "Big#99999999999" << "Big" << 2147483647;
        QTest::newRow("accents") << "Été#2" << "Été" << 2;
    }

    void typedNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(int, number);
        std::string gotName;
        // Starts at -1, so a call that never writes the number fails every row.
        int gotNumber = -1;
        // Typed text goes in as Windows-1252, so "Été" is three bytes.
        SplitRoomName(framework::ToCp1252(typed), gotName, gotNumber);
        QCOMPARE(framework::FromCp1252(gotName), name);
        QCOMPARE(gotNumber, number);
    }

    // With rooms, their kind picks the word, so kind 0 after a request for 4 says "publics"; an
    // empty list falls back to the requested kind; there is no singular, e.g. "1 salons publics".
    void statusLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lastKind");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("text");
        QTest::newRow("permanent") << 12 << 4 << 4 << "12 salons permanents";
        QTest::newRow("public") << 3 << 0 << 4 << "3 salons publics";
        QTest::newRow("one") << 1 << 0 << 0 << "1 salons publics";
        QTest::newRow("empty after a public request") << 0 << 0 << 0 << "0 salons publics";
        QTest::newRow("empty after a permanent request") << 0 << 0 << 4 << "0 salons permanents";
    }

    void statusLine()
    {
        QFETCH(int, count);
        QFETCH(int, lastKind);
        QFETCH(int, requested);
        QFETCH(QString, text);
        std::vector<RoomInfo> rooms;
        for (int i = 0; i < count; ++i)
            rooms.push_back(Room("S" + std::to_string(i), i, 1, "", lastKind));
        QCOMPARE(QString::fromStdString(RoomCountText(rooms, requested)), text);
        // The view shows it when the list arrives.
        m_doc->RequestRoomList(requested);
        m_frame->OnRoomList(rooms, 1025);
        QCOMPARE(m_view->Status()->text(), text);
    }

    void listedRooms()
    {
        // A request with no connection sends nothing, but the line says it is waiting.
        QTest::mouseClick(Button(res::IDC_SALONS_PUBLIC), Qt::LeftButton);
        QCOMPARE(m_view->Status()->text(), QStringLiteral("Réception salons publics..."));
        QTest::mouseClick(Button(res::IDC_SALONS_PERMANENT), Qt::LeftButton);
        QCOMPARE(m_view->Status()->text(), QStringLiteral("Réception salons permanents..."));
        // The last button pressed sets the requested kind, 4 for permanent.
        QCOMPARE(m_doc->LastRequestedKind(), 4);

        // Cleared first, so the following IsModified shows that the arriving list set the flag.
        m_doc->SetModifiedFlag(false);
        m_frame->OnRoomList({Room(framework::ToCp1252(QStringLiteral("Amitié")), 2, 12, "Bienvenue", 4),
                             Room("Jazz", 1, 3, "Swing", 4), Room("Jazz", 2, 0, "", 4), Room("cinema", 5, 7, "Films", 4)},
                            1025);
        QVERIFY(m_doc->IsModified());
        // Each line is name, user count in brackets and description; cinema comes between Amitié
        // and Jazz, so letter case is ignored, and Jazz numbered 2 comes before Jazz numbered 1.
        QCOMPARE(ListTexts(), (QStringList{"Amitié (12) Bienvenue", "cinema (7) Films", "Jazz (0) ", "Jazz (3) Swing"}));
        QCOMPARE(m_view->Status()->text(), QStringLiteral("4 salons permanents"));
        // Rooms of one name stay apart by their keys.
        CSalonsListBox* list = m_view->List();
        // A key is the name followed by the number.
        QCOMPARE(list->GetKey(2), std::string("Jazz2"));
        QCOMPARE(list->GetKey(3), std::string("Jazz1"));
        const ColorEntry* entry = list->GetEntry(0);
        // Four runs: name with "(", the count, ") ", then the description; the first run's length
        // is its Windows-1252 byte count, 8 for "Amitié (".
        QCOMPARE(entry->runs.size(), std::size_t(4));
        const std::string amitie = framework::ToCp1252(QStringLiteral("Amitié ("));
        QCOMPARE(entry->runs[0].length, amitie.size());
        QCOMPARE(entry->runs[0].colour, CChatPalette::ChatColor(0));
        QCOMPARE(entry->text.substr(entry->runs[1].start, entry->runs[1].length), std::string("12"));
        QCOMPARE(entry->runs[1].colour, CChatPalette::ChatColor(2));
        QCOMPARE(entry->text.substr(entry->runs[2].start, entry->runs[2].length), std::string(") "));
        QCOMPARE(entry->text.substr(entry->runs[3].start, entry->runs[3].length), std::string("Bienvenue"));
        QCOMPARE(entry->runs[3].colour, CChatPalette::ChatColor(1));

        // A new list replaces the old one.
        m_frame->OnRoomList({Room("Rock", 1, 2, "Guitares", 0)}, 1026);
        QCOMPARE(ListTexts(), QStringList{"Rock (2) Guitares"});
        // A list for another window number, 1026, still replaces the directory's list, and the
        // document's own room list holds only the new room.
        QCOMPARE(m_doc->Rooms().size(), std::size_t(1));
    }

    void targetMenuWithoutRooms()
    {
        ScopedScriptedPrompts prompts;
        m_view->findChild<QLineEdit*>(QString::number(res::IDC_SALONS_NAME))->setText(QString());
        // Dismissed: nothing, not even the empty-name message.
        QTest::mouseClick(Button(res::IDC_SALONS_CREATE), Qt::LeftButton);
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        const auto& menu = prompts->shown[0].menu;
        QCOMPARE(menu.size(), std::size_t(3));
        // Without room windows the menu holds the default entry 32776, a separator with id 0, and
        // a disabled "Aucun Salon ouvert".
        QCOMPARE(menu[0].id, 32776);
        QCOMPARE(menu[0].text, QStringLiteral("Connexion/Nouveau Salon"));
        QVERIFY(menu[0].isDefault && menu[0].enabled);
        QCOMPARE(menu[1].id, 0);
        QCOMPARE(menu[2].text, QStringLiteral("Aucun Salon ouvert"));
        QVERIFY(!menu[2].enabled);
        QVERIFY(prompts->Messages().isEmpty());

        // A target chosen: now the empty name is reported.
        prompts->menuAnswers.push_back(32776);
        QTest::mouseClick(Button(res::IDC_SALONS_CREATE), Qt::LeftButton);
        QCOMPARE(prompts->Messages(), QStringList{QStringLiteral("Vous devez entrer un nom de salon !")});
        // Joining needs a selected room.
        prompts->menuAnswers.push_back(32776);
        QTest::mouseClick(Button(res::IDC_SALONS_JOIN), Qt::LeftButton);
        QCOMPARE(prompts->Messages().last(), QStringLiteral("Vous devez selectionner un salon !"));
        // "Connexion/Nouveau Salon" here is a target, never the main menu's
        // command, and without a profile it cannot connect: no window opens.
        QCOMPARE(m_frame->templates.room->Documents().size(), std::size_t(0));
    }

    void creatingAndJoiningByName_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("publicChecked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind");
        // Create reads its type from the radio buttons; the private join gives kind 1 even with
        // public checked, and "Secret" with no '#' gets number 0.
        QTest::newRow("create public") << res::IDC_SALONS_CREATE << true << "Jazz#12" << "#Jazz 12" << 0;
        QTest::newRow("create private") << res::IDC_SALONS_CREATE << false << "A#B#3" << "#A#B 3" << 1;
        QTest::newRow("join private") << res::IDC_SALONS_PRIVATE_JOIN << true << "Secret" << "#Secret 0" << 1;
    }

    void creatingAndJoiningByName()
    {
        QFETCH(int, button);
        QFETCH(bool, publicChecked);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(int, kind);
        ScopedScriptedPrompts prompts;
        CVuroSalonDoc* first = OpenRoom(1025, true);
        CVuroSalonDoc* second = OpenRoom(1026, true);
        const std::size_t windows = m_frame->templates.room->Documents().size();

        m_view->findChild<QRadioButton*>(QString::number(publicChecked ? res::IDC_SALONS_TYPE_PUBLIC
                                                                         : res::IDC_SALONS_TYPE_PRIVATE))
            ->setChecked(true);
        // Create reads the room name edit, the private join button reads the private name edit.
        const int edit = button == res::IDC_SALONS_CREATE ? res::IDC_SALONS_NAME : res::IDC_SALONS_PRIVATE_NAME;
        m_view->findChild<QLineEdit*>(QString::number(edit))->setText(typed);
        // Menu ids are 32776 plus the window number, so this answer picks window 1026.
        prompts->menuAnswers.push_back(32776 + 1026);
        QTest::mouseClick(Button(button), Qt::LeftButton);

        // The menu lists the open room windows by title, numbered above 32776.
        const auto& menu = prompts->shown[0].menu;
        QCOMPARE(menu.size(), std::size_t(4));
        QCOMPARE(menu[2].id, 32776 + 1025);
        QCOMPARE(menu[2].text, QStringLiteral("Aucun Salon"));
        QCOMPARE(menu[3].id, 32776 + 1026);
        // The chosen window takes the room; the other keeps none; no window opened.
        QCOMPARE(second->GetTitle(), title);
        QVERIFY(second->RoomChosen());
        QCOMPARE(second->Room().kind, kind);
        QCOMPARE(first->GetTitle(), QStringLiteral("Aucun Salon"));
        QVERIFY(!first->RoomChosen());
        // The room goes to an existing window, so the count of room windows is unchanged.
        QCOMPARE(m_frame->templates.room->Documents().size(), windows);
    }

    void joiningListedRooms()
    {
        ScopedScriptedPrompts prompts;
        CVuroSalonDoc* busy = OpenRoom(1025, true);
        // Chosen before the list arrives, so the double click below passes this window over.
        busy->GoToRoom(Room("Autre", 1, 0, "", 4)); // already chose a room
        CVuroSalonDoc* free = OpenRoom(1026, true);
        // "Jazz1" numbered 2 and "Jazz" numbered 12 share the key "Jazz12".
        m_frame->OnRoomList({Room("Jazz1", 2, 4, "premier", 4), Room("Jazz", 12, 9, "second", 4)}, 1025);
        CSalonsListBox* list = m_view->List();
        QCOMPARE(list->GetKey(0), std::string("Jazz12"));
        QCOMPARE(list->GetKey(1), std::string("Jazz12"));

        // A double click joins at once with the first logged-in window not yet in a room.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(1).center());
        QCOMPARE(free->GetTitle(), QStringLiteral("#Jazz1 2")); // the first of the received list
        QCOMPARE(busy->GetTitle(), QStringLiteral("#Autre 1"));
        QVERIFY(prompts->shown.empty());

        // A right press on an entry selects it and asks for the target.
        m_frame->OnRoomList({Room("Rock", 3, 1, "", 4), Room("Blues", 4, 1, "", 4)}, 1025);
        prompts->menuAnswers.push_back(32776 + 1025);
        // Entry 1 is Rock, and choosing window 1025 gives it the room although it had already
        // chosen one.
        PressRight(list->ItemRect(1).center());
        QCOMPARE(list->GetCurSel(), 1);
        QCOMPARE(busy->GetTitle(), QStringLiteral("#Rock 3"));
        // Below the last entry: nothing.
        PressRight(QPoint(5, list->ItemRect(1).bottom() + 30));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        // The button, dismissed: nothing moves.
        list->SetCurSel(0);
        // No answer is queued, so this second menu is dismissed.
        QTest::mouseClick(Button(res::IDC_SALONS_JOIN), Qt::LeftButton);
        QCOMPARE(prompts->shown.size(), std::size_t(2));
        QCOMPARE(free->GetTitle(), QStringLiteral("#Jazz1 2"));
    }

    void aClickBelowTheRoomsKeepsTheChoice()
    {
        ScopedScriptedPrompts prompts;
        CVuroSalonDoc* room = OpenRoom(1025, true);
        m_frame->OnRoomList({Room("Blues", 1, 1, "", 4), Room("Jazz", 2, 1, "", 4), Room("Rock", 3, 1, "", 4)}, 1025);
        // The frame is shown and exposed before clicks are sent to the list.
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        CSalonsListBox* list = m_view->List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(1).center());
        QCOMPARE(list->GetCurSel(), 1);
        // Twelve pixels below the third and last entry, still inside the viewport but on no entry.
        const QPoint below(list->ItemRect(2).center().x(), list->ItemRect(2).bottom() + 12);
        QVERIFY(list->viewport()->rect().contains(below));
        QCOMPARE(list->ItemFromPoint(below), -1);
        // A click on empty space must leave the selection on Jazz.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);

        // "Rejoindre..." still joins Jazz.
        prompts->menuAnswers.push_back(32776 + 1025);
        QTest::mouseClick(Button(res::IDC_SALONS_JOIN), Qt::LeftButton);
        QCOMPARE(prompts->Messages(), QStringList());
        QCOMPARE(room->GetTitle(), QStringLiteral("#Jazz 2"));
    }

    void closingOnlyMinimises()
    {
        framework::MdiChildFrame* frame = m_view->ParentFrame();
        QVERIFY(qobject_cast<CVuroSalonsChildFrame*>(frame));
        // Closing the directory's frame minimises it, and the document stays with its template
        // until OnFinalRelease removes it.
        frame->close();
        QVERIFY(frame->isMinimized());
        QCOMPARE(m_frame->templates.roomDirectory->Documents().size(), std::size_t(1));
        m_doc->OnFinalRelease();
        QVERIFY(m_frame->templates.roomDirectory->Documents().empty());
        // Events for the closed directory are dropped.
        m_frame->OnRoomList({Room("Rock", 1, 2, "", 0)}, 1025);
    }
};

QTEST_MAIN(TestSalons)
#include "tst_salons.moc"
