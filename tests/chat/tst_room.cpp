// The room window: the document's texts, categories and lists, and what the
// view shows of them. Events enter where the connection table hands them to
// the main window, for a room window numbered 1025 that has no live
// connection (its requests to the server go nowhere here; the end-to-end
// tests follow them onto the wire).
#include "TopOfView.h"
#include "app/SessionFrame.h"
#include "net/RecordingManager.h"
#include "support/ListTexts.h"
#include "app/VuroClient3App.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "controls/MemberListBox.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "net/WebPageOpener.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// The room window's number; events passed with kRoom reach it, and kRoom + 1 reaches none, as
// notices checks.
constexpr int kRoom = 1025;

// Age is always 30 and town always Lyon, which is why the tips read "30, F, Lyon, ..." for a
// woman.
ChatUser User(const std::string& key, const std::string& pseudo, int sex, int status = 0, int flags = 0)
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    user.sex = sex;
    user.status = status;
    user.flags = flags;
    user.age = 30;
    user.town = "Lyon";
    return user;
}

std::string Cp(const char* utf8)
{
    // Turns UTF-8 literals into the Windows-1252 bytes the documents store, so accented pseudonyms
    // and texts can be fed to the handlers.
    return framework::ToCp1252(QString::fromUtf8(utf8));
}

} // namespace

// Most tests call the frame's On... handlers directly with kRoom, with no socket behind them.
// LogIn is used only where what leaves on the wire, or the real connection state, matters. Each
// test gets a fresh application and room window from init.
class TestRoom : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSocketFactory> m_sockets; // outlives the connections
    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    CVuroSalonDoc* m_doc = nullptr;
    // The room document's first view, taken once in init; it stays valid until cleanup resets the
    // application.
    CVuroSalonView* m_view = nullptr;

    // The member list's texts in display order, so sort order can be compared as a list.
    QStringList MemberTexts() const { return ListTexts(*m_view->Members()); }

    QString Counts() const { return qobject_cast<QLabel*>(m_view->Control(res::IDC_ROOM_COUNTS))->text(); }

    QString LastLine() const { return framework::FromCp1252(m_doc->Lines().back().text); }

    // Weight of the character at a position of the room's text.
    bool BoldAt(int position) const { return m_view->Text()->FormatAt(position).bold; }

    QColor ColourAt(int position) const { return m_view->Text()->FormatAt(position).colour; }

    // Gives the room an identity, own key u1 and pseudonym "Pierrot", then reports state 15.
    // roomMessages relies on that pseudonym to decide which lines are addressed to the user.
    void Connected(const std::string& ownKey = "u1", const std::string& ownPseudo = "Pierrot")
    {
        SessionParams params;
        params.login = "demo";
        params.own = User(ownKey, ownPseudo, 1);
        m_frame->OnIdentity(params, kRoom);
        m_frame->OnStateChanged(14, 15, kRoom);
    }

    // The room's own connection, logged in on in-memory sockets that record
    // what it sends.
    bool LogIn()
    {
        m_sockets = std::make_unique<FakeSocketFactory>();
        CAsyncSocket::SetFactory(m_sockets.get());
        CChatSessionManager* sessions = m_frame->GetSessionManager();
        // The login is tried only if the new connection received kRoom, so its events reach this
        // window.
        return sessions->CreateConnection() == kRoom && LoginInMemory(*sessions, *m_sockets, kRoom);
    }

    // A left click on a character of the room's text.
    void ClickText(int position)
    {
        CRoomRichEdit* text = m_view->Text();
        // CharRect is in viewport coordinates, so the position is scrolled into view first;
        // otherwise the point could lie outside the viewport and the click would miss.
        text->EnsureVisible(position);
        const QPoint at = text->CharRect(position).center() + QPoint(2, 0);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        // The room window is created under kRoom with no connection, so the handlers below are its
        // only source of events.
        m_doc = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, kRoom, "demo"));
        QVERIFY(m_doc);
        m_view = qobject_cast<CVuroSalonView*>(m_doc->Views().front());
        QVERIFY(m_view);
    }

    void cleanup()
    {
        // Same order as in the request bar tests: application, deferred deletions, then sockets.
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_sockets.reset();
    }

    void memberCategories_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sex");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<int>("category");
        // The rows fix the priority: ignored gives 5 before anything else, then flag 64 gives 4,
        // then status 1 gives 8, status 2 gives 2 and any other non-zero status 5. Only with
        // status 0 does sex decide: -1 gives 10, 0 gives 3, 1 gives 1, anything else 5.
        QTest::newRow("ignored wins") << 64 << 1 << 0 << true << 5;
        QTest::newRow("flag 64") << (64 | 2) << 1 << 0 << false << 4;
        QTest::newRow("status 1") << 2 << 1 << 0 << false << 8;
        QTest::newRow("status 2") << 0 << 2 << 1 << false << 2;
        QTest::newRow("other status") << 0 << 7 << 1 << false << 5;
        QTest::newRow("sex not given") << 0 << 0 << -1 << false << 10;
        QTest::newRow("woman") << 0 << 0 << 0 << false << 3;
        QTest::newRow("man") << 0 << 0 << 1 << false << 1;
        QTest::newRow("other sex") << 0 << 0 << 4 << false << 5;
    }

    void memberCategories()
    {
        QFETCH(int, flags);
        QFETCH(int, status);
        QFETCH(int, sex);
        QFETCH(bool, ignored);
        QFETCH(int, category);
        QCOMPARE(MemberCategory(User("k", "p", sex, status, flags), ignored), category);
        // Through the room: the same, and 5 for a key that is not a member.
        m_frame->OnRoomMembers({User("k", "p", sex, status, flags)}, kRoom);
        // The ignore list comes after the members, as the server would send it.
        if (ignored)
            m_frame->OnIgnoreList({User("k", "", 0)}, kRoom);
        QCOMPARE(m_doc->CategoryOf("k"), category);
        // A key absent from the members falls to 5, the same as an ignored member.
        QCOMPARE(m_doc->CategoryOf("nobody"), 5);
    }

    void progressConsole_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("highlight");
        QTest::newRow("0") << 0 << "La connexion avec le serveur a été interrompue." << true;
        QTest::newRow("1") << 1 << "Demande du cookie..." << false;
        QTest::newRow("2") << 2 << "Connexion réussie : attente de la réponse..." << false;
        QTest::newRow("3") << 3 << "Cookie reçu avec succes." << false;
        QTest::newRow("4") << 4 << "Demande de la page html de chat..." << false;
        QTest::newRow("5") << 5 << "Connexion au serveur html réussie : attente de la réponse..." << false;
        QTest::newRow("6") << 6 << "Page reçu avec succes." << false;
        QTest::newRow("7") << 7 << "Connexion intermédiaire d'autorisation..." << false;
        QTest::newRow("8") << 8 << "Connexion au serveur réussie : attente de la réponse..." << false;
        QTest::newRow("9") << 9 << "Connexion intermédiare réussie." << false;
        QTest::newRow("10") << 10 << "Demande du TempID..." << false;
        // State 11 shows the same text as state 8.
        QTest::newRow("11, as 8") << 11 << "Connexion au serveur réussie : attente de la réponse..." << false;
        QTest::newRow("12") << 12 << "TempID reçu avec succes." << false;
        QTest::newRow("13") << 13 << "Connexion au chat..." << false;
        QTest::newRow("14") << 14 << "Connexion au serveur de chat réussie : attente de la réponse..." << false;
        // State 15 adds the hint to choose a room only while none is chosen; compare
        // connectedWithARoomChosenJoinsWithoutTheHint.
        QTest::newRow("15, no room yet")
            << 15 << "Vous êtes connecté(e) sur le chat de vuromail.\nVous pouvez maintenant choisir un salon." << true;
        const QString forum = QStringLiteral("Erreur : contactez-nous sur le forum de http://forum.vuroclient3.fr");
        // 16 and -1 both fall to the same error text.
        QTest::newRow("16") << 16 << forum << true;
        QTest::newRow("-1") << -1 << forum << true;
    }

    void progressConsole()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, highlight);
        // The second value becomes the document's state, as the last QCOMPARE checks.
        m_frame->OnStateChanged(3, code, kRoom);
        QCOMPARE(m_doc->Lines().size(), std::size_t(1));
        const ChatLine& line = m_doc->Lines().back();
        QCOMPARE(LastLine(), text);
        QCOMPARE(line.highlight, highlight ? 1 : 0);
        QVERIFY(line.senderPseudo.empty());
        QCOMPARE(line.colour, 2);
        // The view shows it in red, bold when highlighted.
        QCOMPARE(m_view->Text()->toPlainText(), text + QLatin1Char('\n'));
        QCOMPARE(ColourAt(0), QColor(255, 0, 0));
        QCOMPARE(BoldAt(0), highlight);
        QCOMPARE(m_doc->State(), code);
    }

    void connectedWithARoomChosenJoinsWithoutTheHint()
    {
        m_frame->OnStateChanged(4, 5, kRoom);
        RoomInfo room;
        room.name = "France";
        room.number = 1;
        // Chosen while still logging in: the title changes at once, and the join waits for state
        // 15.
        m_doc->GoToRoom(room); // logging in: the join waits for state 15
        QVERIFY(m_doc->RoomChosen());
        QCOMPARE(m_doc->GetTitle(), QStringLiteral("#France 1"));
        m_frame->OnStateChanged(14, 15, kRoom);
        // With a room already chosen, state 15 shows only the first sentence, without the hint.
        QCOMPARE(LastLine(), QStringLiteral("Vous êtes connecté(e) sur le chat de vuromail."));
        QVERIFY(m_doc->IsModified());
    }

    void connectionErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Codes 0 and 9 add no line at all.
        QTest::newRow("0, closed by the user") << 0 << QString();
        QTest::newRow("1") << 1 << "Connexion impossible.";
        QTest::newRow("2") << 2 << "Aucune réponse du serveur.";
        QTest::newRow("3") << 3 << "Envoi d'information vers le serveur impossible.";
        QTest::newRow("4") << 4 << "Type d'erreur inconnue. Veuillez nous contacter en spécifiant les actions effectuées.";
        QTest::newRow("5") << 5
                           << "Login ou mot de passe incorrects : vérifiez les options de connexion. Si vous avez "
                              "changé de disque dur ou d'ordinateur, vous devez réentrer votre mot de passe.";
        QTest::newRow("6") << 6 << "Alias incorrect : vérifiez les options de connexion.";
        QTest::newRow("7") << 7 << "Proxy non autorisé. Vous devez peut-être vérifier les options de connexion.";
        QTest::newRow("8") << 8
                           << "Razovevo limite le nombre de connexions par pseudo à 3.Veuillez sélectionner un autre "
                              "peudo dans les paramètres de connection.";
        QTest::newRow("9") << 9 << QString();
    }

    void connectionErrors()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        m_frame->OnConnectionError(code, kRoom);
        if (text.isEmpty()) {
            QVERIFY(m_doc->Lines().empty());
            return;
        }
        QCOMPARE(m_doc->Lines().size(), std::size_t(1));
        QCOMPARE(LastLine(), text);
        QCOMPARE(m_doc->Lines().back().highlight, 1);
        // Error lines are highlighted yet leave the room unmarked, unlike the information notice
        // in notices.
        QVERIFY(!m_doc->IsModified());
    }

    void notices()
    {
        // An information notice is highlighted and marks the room.
        m_frame->OnInformation(Cp("Maintenance à 23 h"), kRoom);
        QCOMPARE(LastLine(), QStringLiteral("Information : Maintenance à 23 h"));
        QVERIFY(m_doc->IsModified());
        QCOMPARE(m_doc->Lines().back().highlight, 1);
        m_doc->SetModifiedFlag(false);

        // A kick line is neither highlighted nor marking.
        m_frame->OnKicked(User("b4", "Gaston", 1), User("b3", Cp("Modo_Léa"), 0), kRoom);
        QCOMPARE(LastLine(), QStringLiteral("Gaston a été éjécté(e) par Modo_Léa"));
        QCOMPARE(m_doc->Lines().back().highlight, 0);
        QVERIFY(!m_doc->IsModified());

        // Being ignored by someone does mark the room.
        m_frame->OnIgnoredBy(User("u9", "Toto", 1), kRoom);
        QCOMPARE(LastLine(), QStringLiteral("Vous avez été ignoré par Toto"));
        QVERIFY(m_doc->IsModified());

        m_frame->OnUnknownLine("999\tquoi", kRoom);
        QCOMPARE(LastLine(), QStringLiteral("Une commande inconnue à VuroClient3 est survenue : veuillez nous "
                                            "contacter en précisant la ligne suivante : \n999\tquoi"));
        // Events of another connection reach no window.
        const std::size_t lines = m_doc->Lines().size();
        // Events tagged with another connection's number are dropped.
        m_frame->OnInformation("ailleurs", kRoom + 1);
        QCOMPARE(m_doc->Lines().size(), lines);
    }

    void roomMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("senderKey");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("marked");
        // Bold needs the line to start with the user's exact pseudonym, compared up to the first
        // '>'. Marking needs only the pseudonym as a whole word anywhere, whatever its case. The
        // user's own lines are bold but never mark the room.
        QTest::newRow("addressed to me") << "Pierrot> salut" << "b1" << true << true;
        // Not addressed, yet naming the user as a word: marked, not bold.
        QTest::newRow("other letter case") << "pierrot> salut" << "b1" << false << true;
        QTest::newRow("compared before the first mark") << "Pierrot> > oui" << "b1" << true << true;
        QTest::newRow("my name after another") << "Toto> Pierrot> oui" << "b1" << false << true;
        QTest::newRow("no mark") << "Pierrot salut" << "b1" << false << true;
        QTest::newRow("neither addressed nor named") << "Pierrots> salut" << "b1" << false << false;
        QTest::newRow("my own message") << "bonjour" << "u1" << true << false;
    }

    void roomMessages()
    {
        QFETCH(QString, text);
        QFETCH(QString, senderKey);
        QFETCH(bool, bold);
        QFETCH(bool, marked);
        Connected();
        m_doc->SetModifiedFlag(false);
        const int start = m_view->Text()->TextLength();
        // The fourth argument is the text's palette entry, 4 here, which ColourAt(start + 6)
        // checks.
        m_frame->OnRoomMessage(User(senderKey.toStdString(), "Toto", 1), 1, 4, framework::ToCp1252(text), kRoom);
        const ChatLine& line = m_doc->Lines().back();
        // A line's start is its offset in the view's text, which equals the text's length just
        // before it was added.
        QCOMPARE(line.start, start);
        QCOMPARE(line.highlight, bold ? 1 : 0);
        QCOMPARE(m_doc->IsModified(), marked);
        // "Toto> " in the sender's category (5: not a member), then the text in orange.
        QCOMPARE(m_view->Text()->toPlainText().mid(start), "Toto> " + text + "\n");
        QCOMPARE(ColourAt(start), CChatPalette::ChatColor(5));
        QCOMPARE(ColourAt(start + 6), CChatPalette::ChatColor(4));
        QCOMPARE(BoldAt(start), bold);
        QCOMPARE(BoldAt(start + 6), bold);
    }

    void ignoredSendersAreNotShown()
    {
        Connected();
        m_frame->OnRoomMembers({User("b1", "Toto", 1)}, kRoom);
        m_frame->OnIgnoreList({User("b1", "", 0)}, kRoom);
        const std::size_t lines = m_doc->Lines().size();
        const int length = m_view->Text()->TextLength();
        // Although addressed to the user, the ignored sender's line is dropped entirely: no
        // document line and no text in the view.
        m_frame->OnRoomMessage(User("b1", "Toto", 1), 1, 0, "Pierrot> coucou", kRoom);
        QCOMPARE(m_doc->Lines().size(), lines);
        QCOMPARE(m_view->Text()->TextLength(), length);
        QVERIFY(m_doc->IsIgnored(User("b1", "", 0)));
        // The ignored member is greyed in the list.
        QCOMPARE(m_view->Members()->GetEntry(0)->runs[0].colour, CChatPalette::ChatColor(5));
    }

    void membersSortedCountedAndColoured()
    {
        Connected();
        m_frame->OnRoomMembers({User("b1", "zoe", 0), User("b2", "Bob", 1), User("b3", "alice", 0),
                                User("b4", "Zed", -1), User("b5", "Anne", 0, 1), User("b6", "Gaston", 1, 2)},
                               kRoom);
        // Sorted by sex, women first, then men, then anyone else; within a group the order is
        // plain byte order, so "Anne" comes before "alice". The counts are 3 women, 2 men, 1 other
        // and 6 in total, and Anne's status 1 does not change her sex group.
        QCOMPARE(MemberTexts(), (QStringList{"Anne", "alice", "zoe", "Bob", "Gaston", "Zed"}));
        QCOMPARE(Counts(), QStringLiteral("F:3      H:2      A:1      T:6"));
        const int anne = m_view->Members()->FindKey("b5");
        QCOMPARE(m_view->Members()->GetEntry(anne)->runs[0].colour, CChatPalette::ChatColor(8));
        QCOMPARE(m_view->Members()->GetEntry(m_view->Members()->FindKey("b6"))->runs[0].colour,
                 CChatPalette::ChatColor(2));

        auto* byPseudo = qobject_cast<QRadioButton*>(m_view->Control(res::IDC_ROOM_SORT_PSEUDO));
        auto* bySex = qobject_cast<QRadioButton*>(m_view->Control(res::IDC_ROOM_SORT_SEX));
        QVERIFY(bySex->isChecked() && !byPseudo->isChecked());
        QTest::mouseClick(byPseudo, Qt::LeftButton);
        QCOMPARE(MemberTexts(), (QStringList{"Anne", "Bob", "Gaston", "Zed", "alice", "zoe"}));
        // A radio button that is already checked stays checked when clicked again, and the order
        // does not change.
        QTest::mouseClick(byPseudo, Qt::LeftButton); // already checked: stays so
        QVERIFY(byPseudo->isChecked() && !bySex->isChecked());
        QCOMPARE(MemberTexts(), (QStringList{"Anne", "Bob", "Gaston", "Zed", "alice", "zoe"}));
        QTest::mouseClick(bySex, Qt::LeftButton);
        QCOMPARE(MemberTexts(), (QStringList{"Anne", "alice", "zoe", "Bob", "Gaston", "Zed"}));

        // A member who joins, then changes (here their sex), is counted once.
        m_frame->OnMemberJoined(User("b7", "Nina", 0), kRoom);
        QCOMPARE(Counts(), QStringLiteral("F:4      H:2      A:1      T:7"));
        // The same key again replaces the entry rather than adding one. Sex -1 moves Nina from F
        // to A, T stays 7, and flag 64 gives her colour 4.
        m_frame->OnMemberJoined(User("b7", "Nina", -1, 0, 64), kRoom);
        QCOMPARE(Counts(), QStringLiteral("F:3      H:2      A:2      T:7"));
        QCOMPARE(m_doc->Members().size(), std::size_t(7));
        QCOMPARE(MemberTexts().last(), QStringLiteral("Zed"));
        QCOMPARE(m_view->Members()->GetEntry(m_view->Members()->FindKey("b7"))->runs[0].colour,
                 CChatPalette::ChatColor(4));

        // A member leaves by key alone; the pseudonym can be empty.
        m_frame->OnMemberLeft(User("b2", "", 0), kRoom);
        QCOMPARE(Counts(), QStringLiteral("F:3      H:1      A:2      T:6"));
        QCOMPARE(m_view->Members()->FindKey("b2"), -1);
        // Someone who is not in the list leaves: nothing changes on screen.
        m_frame->OnMemberLeft(User("b99", "", 0), kRoom);
        QCOMPARE(m_doc->Members().size(), std::size_t(6));
        QCOMPARE(Counts(), QStringLiteral("F:3      H:1      A:2      T:6"));

        // A broken connection empties the lists and zeroes the counts; the lines stay.
        m_frame->OnRoomMessage(User("b1", "zoe", 0), 1, 0, "salut", kRoom);
        // Own flags 2 tick the refuse-private box, so the reset below can be seen to untick it.
        m_frame->OnOwnFlags(2, kRoom);
        auto* refuse = qobject_cast<QCheckBox*>(m_view->Control(res::IDC_ROOM_NO_PRIVATE));
        QVERIFY(refuse->isChecked());
        const std::size_t lines = m_doc->Lines().size();
        // Falling to state 0 empties members and the ignore list, clears own flags, the box and
        // the counts, and adds one line, the interruption notice of progressConsole's row 0.
        m_frame->OnStateChanged(15, 0, kRoom);
        QVERIFY(m_doc->Members().empty());
        QVERIFY(m_doc->IgnoreList().empty());
        QCOMPARE(m_doc->Params().own.flags, 0);
        QVERIFY(!refuse->isChecked());
        QCOMPARE(m_view->Members()->GetCount(), 0);
        QCOMPARE(Counts(), QStringLiteral("F:0      H:0      A:0      T:0"));
        QCOMPARE(m_doc->Lines().size(), lines + 1);
    }

    void newMemberListRecoloursPseudonyms()
    {
        Connected();
        m_frame->OnRoomMessage(User("b1", "Nina", 0), 1, 0, "coucou", kRoom);
        const int start = m_doc->Lines().back().start;
        // The line arrived before Nina was a member, so her pseudonym has the non-member colour.
        QCOMPARE(ColourAt(start), CChatPalette::ChatColor(5)); // not a member yet
        m_frame->OnRoomMembers({User("b1", "Nina", 0)}, kRoom);
        QCOMPARE(m_doc->Lines().back().category, 3);
        QCOMPARE(ColourAt(start), CChatPalette::ChatColor(3));
        // The space after the pseudonym takes the new category with it, while the text at start +
        // 6 keeps its own colour.
        QCOMPARE(ColourAt(start + 5), CChatPalette::ChatColor(3)); // the "> " too
        QCOMPARE(ColourAt(start + 6), CChatPalette::ChatColor(0)); // the text keeps its colour
        // A new ignore list greys the member but leaves the lines shown.
        m_frame->OnIgnoreList({User("b1", "", 0)}, kRoom);
        // An ignore list does not recolour lines already shown.
        QCOMPARE(ColourAt(start), CChatPalette::ChatColor(3));
    }

    void newMemberListRecoloursOnlyWhatChangedInOneEdit()
    {
        Connected();
        m_frame->OnRoomMembers({User("b1", "Nina", 0)}, kRoom);
        // Interleaving 60 lines spreads Toto's lines across the whole text, with Nina's and Zoe's
        // between them.
        for (int i = 0; i < 20; ++i) {
            m_frame->OnRoomMessage(User("b1", "Nina", 0), 1, 0, "coucou", kRoom);
            m_frame->OnRoomMessage(User("b2", "Toto", 1), 1, 0, "salut", kRoom);
            m_frame->OnRoomMessage(User("b3", "Zoe", 0), 1, 0, "hello", kRoom);
        }
        // A notice gives one line with no sender, which recolouring must skip.
        m_frame->OnInformation("notice", kRoom);
        auto linesOf = [&](const std::string& key) {
            std::vector<const ChatLine*> lines;
            for (const ChatLine& line : m_doc->Lines())
                if (line.senderKey == key)
                    lines.push_back(&line);
            return lines;
        };
        QCOMPARE(ColourAt(linesOf("b2").front()->start), CChatPalette::ChatColor(5));

        // Toto is a member now; Nina is as she was; Zoe is still unknown.
        QSignalSpy edits(m_view->Text(), &CChatRichEdit::contentsChange);
        m_frame->OnRoomMembers({User("b1", "Nina", 0), User("b2", "Toto", 1)}, kRoom);
        // A single contentsChange covers Toto's lines; Nina's, unchanged, and Zoe's, still
        // unknown, cause no edit of their own.
        QCOMPARE(edits.size(), 1);
        // The one change runs from Toto's first pseudonym to his last one.
        const int first = linesOf("b2").front()->start;
        const int last = linesOf("b2").back()->start + 6;
        // The spy's first argument is compared with the edit's position and its third with the
        // length, from Toto's first pseudonym to the end of his last "Toto> ".
        QCOMPARE(edits[0][0].toInt(), first);
        QCOMPARE(edits[0][2].toInt(), last - first);
        for (const auto& [key, category] : {std::pair{"b1", 3}, std::pair{"b2", 1}, std::pair{"b3", 5}})
            for (const ChatLine* line : linesOf(key)) {
                QCOMPARE(line->category, category);
                QCOMPARE(ColourAt(line->start), CChatPalette::ChatColor(category));
                // For a pseudonym of size n, offset n + 1 is the space after '>' and takes the
                // category colour; the text starts at n + 2 in colour 0. With "Toto", 5 is the
                // space and 6 the first letter.
                QCOMPARE(ColourAt(line->start + int(line->senderPseudo.size()) + 1), CChatPalette::ChatColor(category));
                QCOMPARE(ColourAt(line->start + int(line->senderPseudo.size()) + 2), CChatPalette::ChatColor(0));
            }

        // The same list again changes nothing at all.
        edits.clear();
        m_frame->OnRoomMembers({User("b1", "Nina", 0), User("b2", "Toto", 1)}, kRoom);
        // A list equal to the current one makes no edit at all.
        QCOMPARE(edits.size(), 0);
    }

    void aMessageThatCannotLeaveStaysTyped()
    {
        const QString notConnected = QStringLiteral("Vous n'êtes pas connecté(e) au chat.");
        QLineEdit* input = m_view->Input();
        auto* send = qobject_cast<QPushButton*>(m_view->Control(res::IDC_ROOM_SEND));
        auto said = [&] {
            return std::count_if(m_doc->Lines().begin(), m_doc->Lines().end(), [&](const ChatLine& line) {
                return framework::FromCp1252(line.text) == notConnected;
            });
        };

        // No connection yet: Enter keeps the text and the window says why, once.
        input->setText(QStringLiteral("bonjour à tous"));
        // Without a connection, Enter keeps the text and adds one highlighted line saying why.
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(input->text(), QStringLiteral("bonjour à tous"));
        QCOMPARE(LastLine(), notConnected);
        QCOMPARE(m_doc->Lines().back().highlight, 1);
        QTest::keyClick(input, Qt::Key_Return);
        QTest::mouseClick(send, Qt::LeftButton);
        // Further attempts while still not connected add nothing: the line appears once for each
        // time the connection is lost.
        QCOMPARE(said(), 1);
        QCOMPARE(input->text(), QStringLiteral("bonjour à tous"));

        // Logged in, the same line leaves and the input empties.
        QVERIFY(LogIn());
        // Clears the login's bytes so only the room message is compared.
        m_sockets->sent.clear();
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(input->text().isEmpty());
        // The sent line is code 70, the style digits and the text, with no tab between style and
        // text.
        QCOMPARE(QString::fromStdString(m_sockets->sent), QStringLiteral("70\t0100bonjour à tous\n"));

        // Disconnected again: refused and said once more, once.
        QVERIFY(m_frame->GetSessionManager()->Disconnect(kRoom));
        // The disconnection sets the state to 0, which allows the refusal line to be said once
        // more.
        QCOMPARE(m_doc->State(), 0);
        input->setText(QStringLiteral("encore là ?"));
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(said(), 2);
        QCOMPARE(LastLine(), notConnected);
        QCOMPARE(input->text(), QStringLiteral("encore là ?"));
    }

    void theViewStaysWhereTheUserReads()
    {
        QVERIFY(LogIn());
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        // 200 lines, with colours cycling through 12 entries, are enough to scroll.
        for (int i = 0; i < 200; ++i)
            m_frame->OnRoomMessage(User("b1", "Nina", 0), 1, i % 12, "ligne " + std::to_string(i), kRoom);
        QCoreApplication::processEvents();
        CRoomRichEdit* text = m_view->Text();
        QVERIFY(AtEnd(*text));

        // Scrolled up, new messages leave the view on its text.
        QScrollBar* bar = text->verticalScrollBar();
        // A third of the way up, far from the end, so following the end would move the view.
        bar->setValue(bar->maximum() / 3);
        const TopOfView reading = TopOf(*text);
        for (int i = 0; i < 5; ++i)
            m_frame->OnRoomMessage(User("b2", "Toto", 1), 2, 11, "nouveau " + std::to_string(i), kRoom);
        QCoreApplication::processEvents();
        QCOMPARE(TopOf(*text), reading);

        // Sending brings it back to the end, where it follows the echo.
        m_view->Input()->setText(QStringLiteral("me revoilà"));
        // Sending jumps back to the end, and the view then follows the new lines again.
        QTest::keyClick(m_view->Input(), Qt::Key_Return);
        QVERIFY(m_view->Input()->text().isEmpty());
        QVERIFY(AtEnd(*text));
        m_frame->OnRoomMessage(User("u1", "Pierrot", 1), 1, 0, Cp("me revoilà"), kRoom);
        QCoreApplication::processEvents();
        QVERIFY(AtEnd(*text));
    }

    void roomEnteredClearsTheText()
    {
        Connected();
        m_frame->OnRoomMessage(User("b1", "Nina", 0), 1, 0, "coucou", kRoom);
        RoomInfo room;
        room.name = Cp("Amitié");
        room.number = 2;
        // Entering a room empties the lines and the view, retitles the window "#name number" and
        // makes it the active document.
        m_frame->OnRoomEntered(room, false, kRoom);
        QCOMPARE(m_doc->GetTitle(), QStringLiteral("#Amitié 2"));
        QVERIFY(m_doc->Lines().empty());
        QCOMPARE(m_view->Text()->TextLength(), 0);
        QCOMPARE(m_frame->GetActiveDocument(), m_doc);
    }

    void addressingMembers()
    {
        ScopedScriptedPrompts prompts;
        Connected();
        m_frame->OnRoomMembers({User("b1", "Nina", 0), User("b2", "Toto", 1)}, kRoom);
        QLineEdit* input = m_view->Input();
        input->setText(QStringLiteral("Toto> tu viens ?"));
        CMemberListBox* list = m_view->Members();
        // Clicking a member replaces an existing "Toto> " address rather than adding a second one,
        // and leaves the cursor at the end.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(list->FindKey("b1")).center());
        QCOMPARE(input->text(), QStringLiteral("Nina> tu viens ?"));
        QCOMPARE(input->cursorPosition(), int(input->text().size()));

        // A click on a member's line addresses the sender; a click on a notice does nothing.
        m_frame->OnRoomMessage(User("b2", "Toto", 1), 1, 0, "salut", kRoom);
        const int line = m_doc->Lines().back().start;
        input->setText(QStringLiteral("bonjour"));
        // "Toto> " is 6 characters, so line + 8 falls in the message text; the click still
        // addresses the sender and puts the address in front of the typed text.
        ClickText(line + 8);
        QCOMPARE(input->text(), QStringLiteral("Toto> bonjour"));
        m_frame->OnInformation("notice", kRoom);
        // A click on a notice leaves the input unchanged.
        ClickText(m_doc->Lines().back().start + 3);
        QCOMPARE(input->text(), QStringLiteral("Toto> bonjour"));

        // Buttons that need a member say so when none is selected.
        list->SetCurSel(-1);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_ROOM_IGNORE)), Qt::LeftButton);
        QTest::mouseClick(qobject_cast<QPushButton*>(m_view->Control(res::IDC_ROOM_DIALOGUE)), Qt::LeftButton);
        // Each button shows the same prompt, and no dialogue window is created.
        QCOMPARE(prompts->Messages(), QStringList(2, QStringLiteral("Vous devez selectionner un pseudo !")));
        QVERIFY(m_frame->templates.privateDialogue->Documents().empty());
    }

    void lineTips()
    {
        Connected();
        m_frame->OnRoomMembers({User("b1", Cp("Mélodie"), 0)}, kRoom);
        m_frame->OnRoomMessage(User("b1", Cp("Mélodie"), 0), 1, 0, "coucou", kRoom);
        const int member = m_doc->Lines().back().start;
        m_frame->OnRoomMessage(User("b9", "Passant", 1), 1, 0, "je passe", kRoom);
        const int passer = m_doc->Lines().back().start;
        m_frame->OnInformation("notice", kRoom);
        const int notice = m_doc->Lines().back().start;

        InfoTipText tip;
        // The tip of a member's line reads "age, sex, town, pseudonym" and is coloured by the
        // member's category.
        QVERIFY(m_doc->LineInfoAt(member + 3, tip));
        QCOMPARE(framework::FromCp1252(tip.text), QStringLiteral("30, F, Lyon, Mélodie"));
        QVERIFY(tip.hasColour);
        QCOMPARE(tip.colour, CChatPalette::ChatColor(3));
        // Reset between checks so fields left by the previous call cannot make a later check pass.
        tip = {};
        // For a sender who is not a member, every detail shows as "?" and there is no colour.
        QVERIFY(m_doc->LineInfoAt(passer, tip));
        QCOMPARE(framework::FromCp1252(tip.text), QStringLiteral("?, ?, ?, Passant"));
        QVERIFY(!tip.hasColour);
        tip = {};
        // A notice still returns true, but with an empty text.
        QVERIFY(m_doc->LineInfoAt(notice + 1, tip));
        QVERIFY(tip.text.empty());

        // The member list's tip: the same text, for members only.
        tip = {};
        QVERIFY(m_doc->MemberInfo("b1", tip));
        QCOMPARE(framework::FromCp1252(tip.text), QStringLiteral("30, F, Lyon, Mélodie"));
        // The member list's tip exists for members only.
        QVERIFY(!m_doc->MemberInfo("b9", tip));
    }

    void hoveringOverTheText()
    {
        Connected();
        m_frame->OnRoomMembers({User("b1", Cp("Mélodie"), 0)}, kRoom);
        m_frame->OnRoomMessage(User("b1", Cp("Mélodie"), 0), 1, 0, "coucou tout le monde", kRoom);
        const int member = m_doc->Lines().back().start;
        m_frame->OnRoomMessage(User("b9", "Passant", 1), 1, 0, "je passe", kRoom);
        const int passer = m_doc->Lines().back().start;
        m_frame->OnInformation("notice", kRoom);
        const int notice = m_doc->Lines().back().start;
        CRoomRichEdit* text = m_view->Text();
        CInfoTip& tip = text->Tip();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        auto hover = [&](int position) {
            // Puts the cursor at the character's centre, and processEvents lets the move event
            // reach the text.
            QCursor::setPos(text->viewport()->mapToGlobal(text->CharRect(position).center()));
            QCoreApplication::processEvents();
        };
        auto top = [&](int position) { return text->viewport()->mapToGlobal(text->CharRect(position).topLeft()).y(); };

        hover(member + 10);
        QVERIFY(tip.IsShown());
        QCOMPARE(tip.Text(), QStringLiteral("30, F, Lyon, Mélodie"));
        QCOMPARE(tip.Background(), CChatPalette::ChatColor(3));
        QCOMPARE(tip.TextColour(), CInfoTip::InverseOf(CChatPalette::ChatColor(3)));
        // The tip is placed 10 pixels right of the text's left edge, at the top of the hovered
        // character's line.
        QCOMPARE(tip.RequestedPoint(), QPoint(text->mapToGlobal(QPoint(0, 0)).x() + 10, top(member + 10)));
        QVERIFY(!text->IsTracking());
        // The timer slot is called directly instead of waiting for the timer; with the mouse still
        // over the text, it starts tracking.
        text->OnTipTimer(); // the mouse is still over the text
        QVERIFY(text->IsTracking());
        // Along the same line: the tip stays where it was.
        hover(member + 3);
        // Moving along the same line keeps the tip at its first position.
        QCOMPARE(tip.RequestedPoint().y(), top(member + 10));
        QVERIFY(text->IsTracking());

        hover(passer + 2); // another line replaces the tip
        QCOMPARE(tip.Text(), QStringLiteral("?, ?, ?, Passant"));
        text->OnTipTimer();
        // Over a notice the tip hides, since its text is empty.
        hover(notice + 2); // a notice has none
        QVERIFY(!tip.IsShown());

        text->OnTipTimer();
        hover(member + 1);
        QVERIFY(tip.IsShown());
        QCursor::setPos(text->mapToGlobal(QPoint(-40, -40)));
        QCoreApplication::processEvents();
        text->OnTipTimer(); // the mouse left: the tip goes
        QVERIFY(!tip.IsShown());
        // Once the mouse has left, the timer hides the tip and forgets the remembered line, -1
        // meaning none.
        QCOMPARE(text->RememberedLine(), -1);
    }

    void lineAtPosition_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("line"); // -1: none
        // Lines start at 0, 10 and 25.
        QTest::newRow("first character") << 0 << 0;
        QTest::newRow("inside the first") << 9 << 0;
        QTest::newRow("start of the second") << 10 << 1;
        QTest::newRow("inside the last") << 30 << 2;
        QTest::newRow("far after the end") << 5000 << 2;
        // Only a negative position finds no line.
        QTest::newRow("negative") << -1 << -1;
    }

    void lineAtPosition()
    {
        QFETCH(int, position);
        QFETCH(int, line);
        // A document with no view gives its lines no real starts, so the test writes them itself
        // through const_cast.
        CVuroSalonDoc doc; // no view: the starts are set here
        doc.AddNotice("a", false);
        doc.AddNotice("b", false);
        doc.AddNotice("c", false);
        const int starts[] = {0, 10, 25};
        for (int i = 0; i < 3; ++i)
            const_cast<ChatLine&>(doc.Lines()[std::size_t(i)]).start = starts[i];
        const ChatLine* found = doc.LineAt(position);
        // The distance from the first line's address gives the found line's index.
        QCOMPARE(found ? int(found - &doc.Lines()[0]) : -1, line);
    }

    void oldestLinesGoTogether()
    {
        Connected();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        // One line past the maximum triggers the trim.
        const std::size_t total = kMaxChatLines + 1;
        const std::size_t before = m_doc->Lines().size();
        auto say = [&](std::size_t i) {
            m_frame->OnRoomMessage(User("k" + std::to_string(i), "P" + std::to_string(i), 1), i % 4, i % 12,
                                   "message " + std::to_string(i), kRoom);
        };
        // Starting at before makes line i hold message i, so after trimming the first kept line is
        // message kTrimChatLines.
        for (std::size_t i = before; i < total - 1; ++i)
            say(i);
        // The user reads lines that stay: the view keeps them in place.
        QCoreApplication::processEvents();
        CRoomRichEdit* text = m_view->Text();
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum() / 2);
        const TopOfView reading = TopOf(*text);
        say(total - 1);
        // Adding the line past the maximum drops the oldest kTrimChatLines lines in one go, which
        // leaves total - kTrimChatLines lines.
        QCOMPARE(m_doc->Lines().size(), total - kTrimChatLines);
        QCOMPARE(TopOf(*text), reading);
        const ChatLine& first = m_doc->Lines().front();
        // The starts are rebased, so the first kept line begins at offset 0 of the view's text.
        QCOMPARE(first.start, 0);
        QCOMPARE(first.senderPseudo, "P" + std::to_string(kTrimChatLines));
        QVERIFY(m_view->Text()->toPlainText().startsWith(QStringLiteral("P%1> message").arg(kTrimChatLines)));
        // Every kept line is still found at its place in the shown text.
        const QString shown = m_view->Text()->toPlainText();
        for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(2000), m_doc->Lines().size() - 1}) {
            const ChatLine& line = m_doc->Lines()[i];
            // Each sampled line's start still points at its pseudonym in the shown text, so starts
            // and text stayed in step after the cut.
            QCOMPARE(shown.mid(line.start, int(line.senderPseudo.size())), QString::fromStdString(line.senderPseudo));
            InfoTipText tip;
            m_doc->LineInfoAt(line.start + 4, tip);
            QCOMPARE(tip.text, "?, ?, ?, " + line.senderPseudo);
        }
        // A click on a kept line still addresses its sender.
        const ChatLine& middle = m_doc->Lines()[1000];
        ClickText(middle.start + 2);
        // Into an empty input, a click on a line puts the sender's pseudonym followed by "> ".
        QCOMPARE(m_view->Input()->text(), QString::fromStdString(middle.senderPseudo + "> "));
    }

    void closingAsksAboutPrivateDialogues()
    {
        ScopedScriptedPrompts prompts;
        Connected();
        m_doc->AddPrivatePartner(User("b1", "Alexandrine", 0));
        m_doc->AddPrivatePartner(User("b2", "Bartholomew_le_Grand", 1));
        // A partner already listed by key is not added twice, so the four calls above leave four
        // partners.
        m_doc->AddPrivatePartner(User("b1", "Alexandrine", 0)); // once only
        m_doc->AddPrivatePartner(User("b3", "Clementine_de_Marseilles", 0));
        m_doc->AddPrivatePartner(User("b4", "Dom", 1));
        QCOMPARE(m_doc->PrivatePartners().size(), std::size_t(4));

        prompts->yesNoAnswers.push_back(false);
        framework::MdiChildFrame* frame = m_view->ParentFrame();
        frame->close();
        // A connected room with partners asks once before closing.
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown[0].title, QStringLiteral("ATTENTION !"));
        // A line break after a partner once the line is longer than 60 characters.
        QCOMPARE(prompts->shown[0].text,
                 QStringLiteral("Les fenètres de dialogues en privé suivantes :\n"
                                "Alexandrine, Bartholomew_le_Grand, Clementine_de_Marseilles, \n"
                                "Dom, seront fermées si vous fermez ce salon\n"
                                "Etes-vous sur de vouloir faire cela ?"));
        QVERIFY(m_frame->FindRoom(kRoom)); // No keeps the window

        // Partners are removed by key.
        m_doc->RemovePrivatePartner("b2");
        QCOMPARE(m_doc->PrivatePartners().size(), std::size_t(3));
        prompts->yesNoAnswers.push_back(true);
        frame->close();
        QCOMPARE(prompts->shown.size(), std::size_t(2));
        // Yes closes the room window.
        QVERIFY(!m_frame->FindRoom(kRoom));
    }

    void closingAnIdleRoomNeverAsks()
    {
        ScopedScriptedPrompts prompts;
        // Never connected, so no question is asked even though a partner is listed.
        m_doc->AddPrivatePartner(User("b1", "Alexandrine", 0));
        m_view->ParentFrame()->close();
        QVERIFY(prompts->shown.empty());
        QVERIFY(!m_frame->FindRoom(kRoom));
    }

    void quittingNeverAsks()
    {
        ScopedScriptedPrompts prompts;
        Connected();
        m_doc->AddPrivatePartner(User("b1", "Alexandrine", 0));
        // Quitting closes every room without any question.
        QVERIFY(m_frame->RouteCommand(res::ID_APP_EXIT));
        QVERIFY(prompts->shown.empty());
        QVERIFY(m_frame->templates.room->Documents().empty());
    }

    void webPagesUseTheRoomsSession()
    {
        // Records each call, so the order and the targets of cookie and page can be compared.
        struct Browser : IWebBrowserService {
            QStringList calls;
            void SetCookie(const std::string& url, const std::string& name, const std::string&) override
            {
                calls << QString::fromStdString("cookie " + url + " " + name);
            }
            void OpenUrl(const std::string& url) override { calls << QString::fromStdString("open " + url); }
        } browser;
        IWebBrowserService* previous = CWebPageOpener::GetDefaultService();
        // The page opener uses whatever default service is set; the previous one is restored at
        // the end.
        CWebPageOpener::SetDefaultService(&browser);
        SessionParams params;
        params.login = "demo";
        // The cookie and the server come from the room's identity, which later calls find by login
        // or by number.
        params.cookie = "RZSID=abc123";
        params.htmlServer = "web.example";
        m_frame->OnIdentity(params, kRoom);

        // No room has the identity "autre", so nothing is called.
        m_frame->OpenWebPage(4, "Toto", -1, "autre"); // no room of that identity
        QVERIFY(browser.calls.isEmpty());
        // Found by identity: the cookie is set on the session's server first, then the page is
        // opened there.
        m_frame->OpenWebPage(4, "Toto", -1, "demo"); // by identity
        QCOMPARE(browser.calls.size(), 2);
        QVERIFY(browser.calls[0].startsWith(QStringLiteral("cookie http://web.example")));
        QVERIFY(browser.calls[1].startsWith(QStringLiteral("open http://web.example")));
        QVERIFY(browser.calls[1].contains(QStringLiteral("Toto")));
        // Found by number, with an empty identity: one more cookie and page pair.
        m_frame->OpenWebPage(2, {}, kRoom, {}); // by number
        QCOMPARE(browser.calls.size(), 4);
        CWebPageOpener::SetDefaultService(previous);
    }

    void layoutFollowsTheWindow()
    {
        framework::MdiChildFrame* frame = m_view->ParentFrame();
        frame->showNormal();
        QWidget* form = m_view->Form();
        const QSize minimum = form->minimumSize();
        const auto& units = m_view->Units();
        // Width: the text side with its margins beside the member column; height: the groups'.
        QCOMPARE(minimum, QSize(units.X(4 + 202) + 2 * units.X(4) + (units.X(210 + 124) - units.X(210)),
                                units.Y(3) + units.Y(3 + 88)));
        // Exactly the minimum, so the reference geometries below are those of the smallest layout.
        form->resize(minimum);
        QCoreApplication::processEvents();
        const QRect text = m_view->Control(res::IDC_ROOM_TEXT)->geometry();
        const QRect send = m_view->Control(res::IDC_ROOM_SEND)->geometry();
        const QRect list = m_view->Control(res::IDC_ROOM_MEMBERS)->geometry();
        const QRect colour = m_view->Control(res::IDC_ROOM_COLOUR)->geometry();
        const QRect input = m_view->Control(res::IDC_ROOM_INPUT)->geometry();
        // The text control sits at 9, 13 in dialog units, 191 wide and 41 high.
        QCOMPARE(text, units.Rect(9, 13, 191, 41));

        form->resize(minimum + QSize(100, 60));
        QCoreApplication::processEvents();
        // Growing by 100 x 60 widens and heightens the text, moves send right and down, moves the
        // members right and lengthens them, moves the colour control down, and moves the input
        // down while widening it.
        QCOMPARE(m_view->Control(res::IDC_ROOM_TEXT)->geometry(), text.adjusted(0, 0, 100, 60));
        QCOMPARE(m_view->Control(res::IDC_ROOM_SEND)->geometry(), send.translated(100, 60));
        QCOMPARE(m_view->Control(res::IDC_ROOM_MEMBERS)->geometry(), list.translated(100, 0).adjusted(0, 0, 0, 60));
        QCOMPARE(m_view->Control(res::IDC_ROOM_COLOUR)->geometry(), colour.translated(0, 60));
        QCOMPARE(m_view->Control(res::IDC_ROOM_INPUT)->geometry(), input.translated(0, 60).adjusted(0, 0, 100, 0));

        // Smaller than the minimum: the controls keep their minimum layout.
        form->resize(minimum - QSize(50, 30));
        QCoreApplication::processEvents();
        // Below the minimum, the controls keep the minimum layout rather than shrinking.
        QCOMPARE(m_view->Control(res::IDC_ROOM_SEND)->geometry(), send);
    }
};

QTEST_MAIN(TestRoom)
#include "tst_room.moc"
