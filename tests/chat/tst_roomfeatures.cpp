// What a room window adds for its reader: time stamps before the lines when
// the option asks for them, the lines that name the user, and how much each
// window's tab tells of what came while it was behind.
#include "app/SessionFrame.h"
#include "app/ViewManager.h"
#include "app/ViewTabCtrl.h"
#include "app/VuroClient3App.h"
#include "app/WindowManager.h"
#include "chat/ChatLineShown.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "support/ChatTextShown.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Two room numbers: the second opens a window that pushes the first one's window behind it.
constexpr int kRoom = 1025;
constexpr int kOtherRoom = 1026;

// Only key, pseudonym and sex vary between callers. Age and town are fixed, so every built user
// carries the same details. Key "u1" is the one Connected gives the user, so lines sent with it
// count as the user's own.
ChatUser User(const std::string& key, const std::string& pseudo, int sex)
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    user.sex = sex;
    user.age = 30;
    user.town = "Lyon";
    return user;
}

// The frame takes Cp1252 byte strings, so accented literals such as "Mélodie" or "Œdipe" must pass
// through here before they reach it.
std::string Cp(const QString& text)
{
    return framework::ToCp1252(text);
}

} // namespace

// Each slot gets a fresh application, session frame, one room document and its view, all built in
// init and torn down in cleanup.
class TestRoomFeatures : public QObject {
    Q_OBJECT

    std::unique_ptr<CVuroClient3App> m_app;
    CSessionFrame* m_frame = nullptr;
    CVuroSalonDoc* m_doc = nullptr;
    CVuroSalonView* m_view = nullptr;

    // Sets the user's identity on the room (own key "u1" with the given pseudonym), then reports
    // the state change for that room number to the frame with fixed arguments.
    void Connected(CVuroSalonDoc* room, int number, const std::string& ownPseudo)
    {
        SessionParams params;
        params.login = "demo";
        params.own = User("u1", ownPseudo, 1);
        room->OnIdentity(params);
        m_frame->OnStateChanged(14, 15, number);
    }

    CViewTabCtrl* Strip() const { return m_frame->WindowManager()->ViewManager()->TabCtrl(); }

    // Runs the idle update first so the strip matches the current windows. It then finds the tab
    // whose frame is the parent frame of the document's first view, and returns -1 when no tab has
    // it.
    int TabOf(const framework::Document* document)
    {
        m_frame->WindowManager()->ViewManager()->OnIdleUpdate();
        CViewTabCtrl* strip = Strip();
        for (int i = 0; i < strip->count(); ++i)
            if (strip->ItemFrame(i) == static_cast<QMdiSubWindow*>(document->Views().front()->ParentFrame()))
                return i;
        return -1;
    }

    // How a tab looks: "gold", "new" (title in the new-text colour on the
    // face) or "plain".
    QString TabLook(int index)
    {
        // Posted events are sent before the grab so that pending repaints of the strip reach the
        // image.
        CViewTabCtrl* strip = Strip();
        QCoreApplication::sendPostedEvents();
        const QImage image = strip->grab().toImage();
        const QRect tab = strip->tabRect(index);
        // The gold check comes first: one pixel 7 px inside the tab's right edge, at mid-height. A
        // tab that has it is never reported as "new", even if its title also uses the new-text
        // colour.
        if (image.pixelColor(tab.right() - 7, tab.center().y()) == strip->ActivityColor())
            return QStringLiteral("gold");
        // The title, right of the icon.
        for (int y = tab.top(); y <= tab.bottom(); ++y)
            for (int x = tab.left() + 32; x < tab.right() - 8; ++x)
                if (image.pixelColor(x, y) == strip->NewTextColor())
                    return QStringLiteral("new");
        // Neither colour found: no pixel of the title area, from 32 px past the left edge to 8 px
        // before the right, is in the new-text colour.
        return QStringLiteral("plain");
    }

private slots:
    // Test mode sends standard paths, and so any saved options or files, to test locations instead
    // of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The options object is a single instance that outlives each application. Stamps are
        // switched off before the application is built so every room starts unstamped, whatever an
        // earlier slot left.
        framework::ChatOptions::Instance().SetRoomTimeStamps(false);
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
        QVERIFY(m_frame);
        m_doc = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, kRoom, "demo"));
        QVERIFY(m_doc);
        m_view = qobject_cast<CVuroSalonView*>(m_doc->Views().front());
        QVERIFY(m_view);
    }

    void cleanup()
    {
        framework::ChatOptions::Instance().SetRoomTimeStamps(false);
        m_app.reset();
        // Windows deleted with deleteLater are destroyed here, before the next init builds a new
        // application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- Time stamps ------------------------------------------------------------

    void stampsComeAndGoWithTheOption()
    {
        Connected(m_doc, kRoom, "Pierrot");
        m_frame->OnRoomMembers({User("b1", Cp(QStringLiteral("Mélodie")), 0)}, kRoom);
        // Every kind of line the room shows: members and passers-by in every
        // colour and mode, the user's own bold lines, notices, mentions.
        std::size_t i = m_doc->Lines().size();
        // The count starts at the lines already there, so the room ends with exactly
        // kMaxChatLines. Each pass adds one line, so a line's index equals the i that made it: i=7
        // gives 7%5=2, an own line with colour argument 1 and 7%12=7.
        for (; i < kMaxChatLines; ++i) {
            const std::string n = std::to_string(i);
            switch (i % 5) {
            case 0:
                // "b1" is the member from the list above, so these lines come from a known member
                // with accented text.
                m_frame->OnRoomMessage(User("b1", Cp(QStringLiteral("Mélodie")), 0), int(i % 4), int(i % 12),
                                       Cp(QStringLiteral("ligne %1 été").arg(i)), kRoom);
                break;
            case 1:
                m_frame->OnRoomMessage(User("k" + n, "P" + n, 1), int(i % 4), int(i % 12), "message " + n, kRoom);
                break;
            case 2:
                m_frame->OnRoomMessage(User("u1", "Pierrot", 1), 1, int(i % 12), "moi " + n, kRoom);
                break;
            case 3:
                // The text names "pierrot", which is the user's pseudonym in another case, so
                // every fifth line is a mention.
                m_frame->OnRoomMessage(User("k" + n, "P" + n, 0), 3, 11, "salut pierrot " + n, kRoom);
                break;
            default:
                m_frame->OnInformation("notice " + n, kRoom);
                break;
            }
        }
        QCOMPARE(m_doc->Lines().size(), kMaxChatLines);
        CRoomRichEdit* text = m_view->Text();
        // Snapshots of what is drawn and of the plain text, to compare after the stamps are
        // removed.
        const QStringList before = ShownCharacters(*text);
        const QString plain = text->toPlainText();

        // Turning the option on restamps the lines already shown, not just the ones that come
        // later.
        framework::ChatOptions::Instance().SetRoomTimeStamps(true);
        QVERIFY(m_doc->TimeStamps());
        const QString stamped = text->toPlainText();
        for (const ChatLine& line : m_doc->Lines()) {
            // The stamp sits after the line's prefix, so each line's offset is its start plus that
            // prefix length.
            const int prefix = CChatRichEdit::PrefixLength(line);
            const QString stamp = QString::fromLatin1(TimeStamp(line.time).c_str());
            QCOMPARE(stamped.mid(line.start + prefix, stamp.size()), stamp);
            // Stamps are drawn in black whatever the line's colour, and in bold only when the line
            // is highlighted.
            QCOMPARE(text->FormatAt(line.start + prefix).colour, QColor(0, 0, 0));
            QCOMPARE(text->FormatAt(line.start + prefix).bold, line.highlight != 0);
            QCOMPARE(text->LineBackground(line.start),
                     line.mention ? MentionBackground() : QColor());
        }
        // Tips and clicks still find the line under the mouse.
        const ChatLine& late = m_doc->Lines()[4001];
        InfoTipText tip;
        // Offset 2 falls inside the pseudonym, which comes first on the line, so the lookup must
        // still land on this line with stamps shown.
        QVERIFY(m_doc->LineInfoAt(late.start + 2, tip));
        QCOMPARE(tip.text, "?, ?, ?, " + late.senderPseudo);
        // Offset 5+6=11 lies past "P4001> " in the rest of the line. A click there still addresses
        // the sender, filling the input with "P4001> ".
        m_doc->AddressLineAt(late.start + int(late.senderPseudo.size()) + 6);
        QCOMPARE(m_view->Input()->text(), QString::fromStdString(late.senderPseudo + "> "));

        framework::ChatOptions::Instance().SetRoomTimeStamps(false);
        QVERIFY(!m_doc->TimeStamps());
        // Turning the option off must restore the text and its drawing character for character,
        // mention backgrounds included.
        QCOMPARE(text->toPlainText(), plain);
        QCOMPARE(ShownCharacters(*text), before);
        for (const ChatLine& line : m_doc->Lines())
            QCOMPARE(text->LineBackground(line.start), line.mention ? MentionBackground() : QColor());
    }

    void newLinesFollowTheOption()
    {
        Connected(m_doc, kRoom, "Pierrot");
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 1, "sans heure", kRoom);
        // Without stamps a line reads pseudonym, "> ", text, then a newline.
        QCOMPARE(m_view->Text()->toPlainText().mid(m_doc->Lines().back().start), QStringLiteral("Zoe> sans heure\n"));
        framework::ChatOptions::Instance().SetRoomTimeStamps(true);
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 1, "avec", kRoom);
        const ChatLine& line = m_doc->Lines().back();
        // With stamps, the stamp goes between "Zoe> " and the text.
        QCOMPARE(m_view->Text()->toPlainText().mid(line.start),
                 QStringLiteral("Zoe> %1avec\n").arg(QString::fromLatin1(TimeStamp(line.time).c_str())));
        // A notice takes its stamp at the very start.
        m_frame->OnInformation("info", kRoom);
        const ChatLine& notice = m_doc->Lines().back();
        QVERIFY(m_view->Text()->toPlainText().mid(notice.start).startsWith(
            QString::fromLatin1(TimeStamp(notice.time).c_str()) + QStringLiteral("Information : info")));
    }

    void aNoticeChangesInPlace_data()
    {
        // Each row runs the in-place replacement once without stamps and once with them.
        QTest::addColumn<bool>("stamps");
        QTest::newRow("without stamps") << false;
        QTest::newRow("with stamps") << true;
    }
    // A count that changes each second (the reconnection's) takes the place
    // of its own line, as long as nothing came after it.
    void aNoticeChangesInPlace()
    {
        QFETCH(bool, stamps);
        framework::ChatOptions::Instance().SetRoomTimeStamps(stamps);
        Connected(m_doc, kRoom, "Pierrot");
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 1, "avant", kRoom);
        CRoomRichEdit* text = m_view->Text();
        // Marking the text inactive makes what follows unread, so the unread marker gets a
        // position to check.
        text->SetActive(false);
        int added = 0;
        // Counts lineAdded signals. An in-place replacement must not emit one.
        connect(m_doc, &CVuroClient3Doc::lineAdded, this, [&] { ++added; });

        const std::string first = Cp(QStringLiteral("Reconnexion dans 12 s…"));
        const std::string second = Cp(QStringLiteral("Reconnexion dans 9 s…"));
        m_doc->AddNotice(first, true);
        const std::size_t count = m_doc->Lines().size();
        const ChatLine& notice = m_doc->Lines().back();
        const int start = notice.start;
        // Everything drawn before the notice; the replacement must leave it untouched.
        const QStringList head = ShownCharacters(*text, 0, start);
        // Back in front: the unread text begins with the notice.
        text->SetActive(true);
        const int marker = text->UnreadMarker();
        QCOMPARE(marker, start);
        // With stamps, the notice's words start after the stamp's displayed length, so text is
        // compared from there.
        const int at = start + (stamps ? CChatRichEdit::DisplayedLength(TimeStamp(notice.time)) : 0);

        // The replaced line keeps its place, its start and the unread marker. Only its text
        // changes.
        m_doc->ReplaceNotice(first, second);
        QCOMPARE(m_doc->Lines().size(), count);
        QCOMPARE(m_doc->Lines().back().text, second);
        QCOMPARE(m_doc->Lines().back().start, start);
        QCOMPARE(text->toPlainText().mid(at), QStringLiteral("Reconnexion dans 9 s…\n"));
        QCOMPARE(ShownCharacters(*text, 0, start), head);
        QCOMPARE(text->UnreadMarker(), marker);
        // Drawn as the same notice said anew.
        const QStringList replaced = ShownCharacters(*text, at);
        // A fresh notice with the same text must be drawn exactly like the replaced one, at the
        // same offset from its start.
        m_doc->AddNotice(second, true);
        const ChatLine& fresh = m_doc->Lines().back();
        QCOMPARE(ShownCharacters(*text, fresh.start + (at - start)), replaced);

        // Not the last line any more: the count is said on a line of its own.
        m_doc->ReplaceNotice(first, Cp(QStringLiteral("Reconnexion dans 8 s…")));
        // Two more lines than after the first notice: the fresh notice and the appended count.
        QCOMPARE(m_doc->Lines().size(), count + 2);
        QVERIFY(text->toPlainText().endsWith(QStringLiteral("Reconnexion dans 8 s…\n")));
        // Three signals: the first notice, the fresh one and the appended count. The in-place
        // change added none.
        QCOMPARE(added, 3);
    }

    // --- Mentions -----------------------------------------------------------------

    void mentionByWholeWord_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mention");
        // Rows cover the whole-word rule: letters, digits, underscores and accented letters next
        // to the name block a match. Spaces, punctuation, hyphens and "> " do not. Case is
        // ignored, accented capitals included, but a missing accent is a different word.
        QTest::newRow("inside a sentence") << "Toto" << "salut toto !" << true;
        QTest::newRow("alone") << "Toto" << "Toto" << true;
        QTest::newRow("upper case, comma") << "Toto" << "TOTO, ça va ?" << true;
        QTest::newRow("start of a longer word") << "Toto" << "totoro" << false;
        QTest::newRow("end of a longer word") << "Toto" << "atoto" << false;
        QTest::newRow("digit after") << "Toto" << "toto2 est là" << false;
        QTest::newRow("underscore after") << "Toto" << "toto_ est là" << false;
        QTest::newRow("accented letter after") << "Toto" << "totoé" << false;
        QTest::newRow("hyphens around") << "Toto" << "x-toto-x" << true;
        QTest::newRow("after a look-alike") << "Toto" << "totoro et toto" << true;
        QTest::newRow("addressed") << "Toto" << "Toto> coucou" << true;
        QTest::newRow("accents, any case") << "Mélodie" << "bonjour MÉLODIE" << true;
        QTest::newRow("accent missing") << "Mélodie" << "bonjour melodie" << false;
        QTest::newRow("plural") << "Mélodie" << "les Mélodies" << false;
        QTest::newRow("ligature, any case") << "Œdipe" << "oh œdipe" << true;
        QTest::newRow("not named") << "Toto" << "bonjour" << false;
        QTest::newRow("empty text") << "Toto" << "" << false;
        QTest::newRow("no pseudonym yet") << "" << "salut" << false;
    }

    void mentionByWholeWord()
    {
        QFETCH(QString, own);
        QFETCH(QString, text);
        QFETCH(bool, mention);
        // The matching function is checked on its own first, then through a room line.
        QCOMPARE(NamesPseudo(Cp(text), Cp(own)), mention);

        // Behind another window, so that nothing clears the marks.
        Connected(m_doc, kRoom, Cp(own));
        // Opening the second room makes it active, so the first stays behind and nothing clears
        // its marks.
        m_frame->CreateWindow(m_frame->templates.room, kOtherRoom, "demo");
        // Clears the modified flag left by setup, so only the next line decides it.
        m_doc->SetModifiedFlag(false);
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 0, Cp(text), kRoom);
        const ChatLine& line = m_doc->Lines().back();
        QCOMPARE(line.mention, mention);
        QCOMPARE(m_view->Text()->LineBackground(line.start), mention ? MentionBackground() : QColor());
        // A line that begins with "own> " counts as addressed. The empty check keeps a missing
        // pseudonym from matching text that starts with "> ".
        const bool addressed = text.startsWith(own + QStringLiteral("> ")) && !own.isEmpty();
        QCOMPARE(m_doc->IsModified(), mention || addressed);

        // The user's own line never mentions the user.
        m_frame->OnRoomMessage(User("u1", Cp(own), 1), 1, 0, Cp(text), kRoom);
        QVERIFY(!m_doc->Lines().back().mention);
        QCOMPARE(m_view->Text()->LineBackground(m_doc->Lines().back().start), QColor());
    }

    // --- Activity levels ----------------------------------------------------------

    void tabLevels()
    {
        Connected(m_doc, kRoom, "Toto");
        auto* other = m_frame->CreateWindow(m_frame->templates.room, kOtherRoom, "demo");
        // The frame must be on screen, since TabLook reads the strip's pixels.
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        const int tab = TabOf(m_doc);
        QVERIFY(tab >= 0);
        // The room opened last is active, so its tab is the selected one.
        QCOMPARE(Strip()->Selected(), TabOf(other));
        // Clears whatever setup left, so the tab starts plain.
        m_doc->SetModifiedFlag(false);
        QCOMPARE(TabLook(tab), QStringLiteral("plain"));

        // Any line: the light level.
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 0, "bonjour", kRoom);
        QCOMPARE(m_doc->ActivityLevel(), framework::Document::NewText);
        QCOMPARE(TabLook(tab), QStringLiteral("new"));
        // A mention: gold; a later plain line keeps it gold.
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 0, "hein toto ?", kRoom);
        QCOMPARE(m_doc->ActivityLevel(), framework::Document::Marked);
        // Neither a later plain line nor a notice lowers the level once it is gold.
        m_frame->OnRoomMessage(User("b2", "Max", 1), 1, 0, "bof", kRoom);
        m_frame->OnInformation("info", kRoom);
        QCOMPARE(m_doc->ActivityLevel(), framework::Document::Marked);
        QCOMPARE(TabLook(tab), QStringLiteral("gold"));

        // Shown as selected: all marks go.
        QTest::mouseClick(Strip(), Qt::LeftButton, {}, Strip()->tabRect(tab).center());
        QCOMPARE(m_frame->GetActiveDocument(), m_doc);
        QCOMPARE(m_doc->ActivityLevel(), framework::Document::NoActivity);
        QCOMPARE(TabLook(tab), QStringLiteral("plain"));
        // Lines in the active window leave no mark once its tab is drawn.
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 0, "encore", kRoom);
        // The tab is drawn before the level is read again.
        TabLook(tab);
        QCOMPARE(m_doc->ActivityLevel(), framework::Document::NoActivity);

        // Back behind: a plain line is light again, and activating clears it.
        m_frame->MdiClient()->activatePreviousSubWindow();
        QCOMPARE(m_frame->GetActiveDocument(), other);
        m_frame->OnRoomMessage(User("b1", "Zoe", 0), 1, 0, "rien", kRoom);
        QCOMPARE(m_doc->ActivityLevel(), framework::Document::NewText);
        QCOMPARE(TabLook(tab), QStringLiteral("new"));
        m_frame->MdiClient()->activatePreviousSubWindow();
        QCOMPARE(m_frame->GetActiveDocument(), m_doc);
        QCOMPARE(m_doc->ActivityLevel(), framework::Document::NoActivity);
    }

    void dialogueLinesShowTheLightLevel()
    {
        Connected(m_doc, kRoom, "Toto");
        auto* dialogue = qobject_cast<CVuroPVDoc*>(
            m_frame->CreateWindowBehind(m_frame->templates.privateDialogue, kRoom, "b1"));
        QVERIFY(dialogue);
        dialogue->OnUserInfo(User("b1", "Zoe", 0));
        // Clears the flag left by setup, so the dialogue starts with no activity.
        dialogue->SetModifiedFlag(false);
        QCOMPARE(dialogue->ActivityLevel(), framework::Document::NoActivity);
        // A notice of its own is new text, not the gold mark.
        dialogue->AddNotice("note", false);
        QCOMPARE(dialogue->ActivityLevel(), framework::Document::NewText);
        // Unlike a room line, which needs a mention, any private message from the other person
        // raises the dialogue straight to gold.
        dialogue->OnPrivateMessage(false, 1, 0, "coucou");
        QCOMPARE(dialogue->ActivityLevel(), framework::Document::Marked);
        // A later notice of its own leaves the gold level in place.
        dialogue->AddNotice("note", false);
        QCOMPARE(dialogue->ActivityLevel(), framework::Document::Marked);
    }
};

// Creates the application object and runs each private slot in turn, with init and cleanup around
// every one.
QTEST_MAIN(TestRoomFeatures)
#include "tst_roomfeatures.moc"
