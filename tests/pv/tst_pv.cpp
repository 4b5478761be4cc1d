// The private-dialogue window without a server: the category of a partner,
// the time stamp, the one-time recolouring, the tips, stamps shown and
// hidden, the cap on lines, a message that cannot leave, and which room
// hears of a dialogue that closes.
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/PrivateRichEdit.h"
#include "chat/VuroPVDoc.h"
#include "chat/VuroPVView.h"
#include "chat/VuroSalonDoc.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/MdiChildFrame.h"
#include "framework/ScriptedPrompts.h"
#include "support/ChatTextShown.h"

#include "res/ChatPalette.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <ctime>

namespace {

// Builds a partner record from key, pseudonym, sex and status; age 30 and town Brest are fixed so
// that the tip text asserted later ("30, H, Brest, ...") has known values.
ChatUser User(const std::string& key, const std::string& pseudo, int sex, int status = 0)
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    user.sex = sex;
    user.status = status;
    user.age = 30;
    user.town = "Brest";
    return user;
}

// Turns a wall-clock hour, minute and second on one fixed calendar day into a time point through
// mktime, so the stamp is checked in the machine's local time; tm_isdst of -1 lets mktime decide
// whether daylight saving applies instead of forcing either way.
std::chrono::system_clock::time_point AtLocalTime(int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 4;
    local.tm_mday = 12;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// Test literals are UTF-8 source text while documents hold CP1252 strings, so an accented
// pseudonym goes through this conversion before it reaches a document.
std::string Cp1252(const char* utf8)
{
    return framework::ToCp1252(QString::fromUtf8(utf8));
}

} // namespace

// init() builds a fresh application and main frame for every test function, so no document or
// window carries over from one test to the next.
class TestPrivateDialogue : public QObject {
    Q_OBJECT

    std::unique_ptr<CVuroClient3App> m_app;
    // Set in init() from the application's main window; it is not valid once cleanup() has
    // destroyed that application.
    CSessionFrame* m_frame = nullptr;

    // Opens a private-dialogue window for connection `number`, keyed by the partner's key, then
    // hands it the partner record and the user's own record; the own record (sex 1) is what gives
    // the user's lines category 1 in the tests below.
    CVuroPVDoc* OpenDialogue(int number, const ChatUser& partner)
    {
        auto* doc = qobject_cast<CVuroPVDoc*>(m_frame->CreateWindow(m_frame->templates.privateDialogue, number,
                                                                   partner.key));
        doc->OnUserInfo(partner);
        doc->SetOwnUser(User("u1", "Pierrot", 1));
        return doc;
    }
    // Returns the first view of the document; a dialogue created through the frame is expected to
    // have at least one.
    static CVuroPVView* ViewOf(CVuroPVDoc* doc) { return qobject_cast<CVuroPVView*>(doc->Views().front()); }
    // Reads the character colour at a text position of the view's rich edit, so tests check that a
    // recolouring reached the display and not only the line records.
    static QColor ColourAt(CVuroPVDoc* doc, int position)
    {
        return ViewOf(doc)->Text()->FormatAt(position).colour;
    }

private slots:
    // Test mode redirects the standard locations to test folders, so the application's files stay
    // apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // InitInstance must succeed before MainWindow() gives the session frame that every test works
    // through.
    void init()
    {
        m_app = std::make_unique<CVuroClient3App>();
        QVERIFY(m_app->InitInstance());
        m_frame = qobject_cast<CSessionFrame*>(m_app->MainWindow());
    }

    // Destroying the application schedules widget deletions; flushing DeferredDelete events here
    // runs them before the next init() builds a new application.
    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each row gives a partner's status, sex and flags and the category PrivateCategory must
    // return: a non-zero status decides before sex (statuses 1 and 2 ignore sex, and status 7
    // gives the same 5 as an odd sex), and sex only counts when status is 0.
    void category_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sex");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("category");
        QTest::newRow("status 1") << 1 << 0 << 0 << 8;
        QTest::newRow("status 2") << 2 << 1 << 0 << 2;
        QTest::newRow("other status") << 7 << -1 << 0 << 5;
        QTest::newRow("unknown sex") << 0 << -1 << 0 << 10;
        QTest::newRow("woman") << 0 << 0 << 0 << 3;
        QTest::newRow("man") << 0 << 1 << 0 << 1;
        QTest::newRow("odd sex") << 0 << 4 << 0 << 5;
        // Unlike a room, the flag of value 64 does not count.
        QTest::newRow("flag 64") << 0 << 0 << 64 << 3;
    }

    void category()
    {
        QFETCH(int, status);
        QFETCH(int, sex);
        QFETCH(int, flags);
        ChatUser user = User("k", "p", sex, status);
        // User() has no parameter for flags, so they are set afterwards.
        user.flags = flags;
        QTEST(PrivateCategory(user), "category");
    }

    // The rows fix the stamp format: each field is two characters wide and padded with a blank
    // rather than a zero, inside parentheses and followed by one space; 9:05:03 gives "( 9: 5: 3)
    // ".
    void timeStamp_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("padded with blanks") << 9 << 5 << 3 << "( 9: 5: 3) ";
        QTest::newRow("two digits") << 23 << 59 << 10 << "(23:59:10) ";
        QTest::newRow("midnight") << 0 << 0 << 0 << "( 0: 0: 0) ";
    }

    void timeStamp()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        // TimeStamp returns a std::string, and converting it lets QTEST compare it with the
        // QString column.
        QTEST(QString::fromStdString(TimeStamp(AtLocalTime(hour, minute, second))), "stamp");
    }

    void firstPartnerRecordRecoloursOnce()
    {
        // The partner starts with sex 0 and status 0, so before any record her line takes category
        // 3, the same value as the "woman" row of category_data.
        CVuroPVDoc* doc = OpenDialogue(1025, User("u5", "Mila", 0));
        QCOMPARE(doc->GetTitle(), QStringLiteral("Mila"));
        // A partner line, then one of the user's own, then a disconnection notice: three lines,
        // indexed 0, 1 and 2 below.
        doc->OnPrivateMessage(false, 1, 0, "salut");
        doc->OnPrivateMessage(true, 1, 0, "bonjour");
        doc->OnPeerDisconnected();
        QCOMPARE(doc->Lines()[0].category, 3);
        QCOMPARE(ColourAt(doc, doc->Lines()[0].start), CChatPalette::ChatColor(3));

        // The server's record: no pseudonym, a status that colours her green.
        ChatUser info = User("u5", "", 0, 1);
        info.town = "Rennes";
        // The record's pseudonym is empty, so the known pseudonym and the title are kept while the
        // other fields, such as the town, are taken; status 1 moves her lines to category 8, as in
        // the "status 1" row.
        doc->OnUserInfo(info);
        QVERIFY(doc->PartnerInfoReceived());
        QCOMPARE(doc->Partner().pseudo, std::string("Mila"));
        QCOMPARE(doc->Partner().town, std::string("Rennes"));
        QCOMPARE(doc->GetTitle(), QStringLiteral("Mila"));
        QCOMPARE(doc->Lines()[0].category, 8);
        QCOMPARE(doc->Lines()[1].category, 1); // the user's own line, from the own record
        QCOMPARE(ColourAt(doc, doc->Lines()[0].start), CChatPalette::ChatColor(8));
        QCOMPARE(ColourAt(doc, doc->Lines()[0].start + 5), CChatPalette::ChatColor(8)); // "> " too
        QCOMPARE(doc->Lines()[2].category, 0);                                           // the notice

        // A second record changes her data, not the colours.
        doc->OnUserInfo(User("u5", "", 0, 2));
        // The new status is stored, but her lines keep category 8: only the first record
        // recolours.
        QCOMPARE(doc->Partner().status, 2);
        QCOMPARE(doc->Lines()[0].category, 8);
        QCOMPARE(ColourAt(doc, doc->Lines()[0].start), CChatPalette::ChatColor(8));

        // Tips: the sender of a line; none over a notice.
        InfoTipText tip;
        // Three characters into the user's own line fall inside the sender's pseudonym; the tip
        // lists age, sex letter, town and pseudonym from the own record, coloured with that line's
        // category.
        QVERIFY(doc->LineInfoAt(doc->Lines()[1].start + 3, tip));
        QCOMPARE(framework::FromCp1252(tip.text), QStringLiteral("30, H, Brest, Pierrot"));
        QCOMPARE(tip.colour, CChatPalette::ChatColor(1));
        // A notice has no sender, so LineInfoAt returns false over it.
        QVERIFY(!doc->LineInfoAt(doc->Lines()[2].start + 3, tip));
    }

    void recolouringIsOneEditOfTheLinesThatChange()
    {
        CVuroPVDoc* doc = OpenDialogue(1025, User("u5", "Mila", 0));
        // Twenty lines alternating partner and user, so her lines run from the first line to the
        // second-to-last.
        for (int i = 0; i < 10; ++i) {
            doc->OnPrivateMessage(false, 1, 0, "salut");
            doc->OnPrivateMessage(true, 1, 0, "bonjour");
        }
        // contentsChange carries position, characters removed and characters added; the spy is
        // attached only after the lines exist, so it counts only the recolouring.
        QSignalSpy edits(ViewOf(doc)->Text(), &CChatRichEdit::contentsChange);
        // Her status turns her green; the user's own lines keep their colour.
        doc->OnUserInfo(User("u5", "", 0, 1));
        QCOMPARE(edits.size(), 1);
        const ChatLine& first = doc->Lines().front();
        const ChatLine& lastOfHers = doc->Lines()[doc->Lines().size() - 2];
        QCOMPARE(edits[0][0].toInt(), first.start);
        // The single edit runs from the first line's start to six characters past the start of her
        // last line, which is the end of her four-letter pseudonym and "> ", so the user's own
        // last line lies outside it.
        QCOMPARE(edits[0][0].toInt() + edits[0][2].toInt(), lastOfHers.start + 6);
        for (const ChatLine& line : doc->Lines()) {
            // highlight marks the user's own lines, which keep category 1 from the own record,
            // while every partner line must now be 8.
            const int category = line.highlight ? 1 : 8;
            QCOMPARE(line.category, category);
            QCOMPARE(ColourAt(doc, line.start), CChatPalette::ChatColor(category));
        }
    }

    void stampsComeAndGoInOneEdit()
    {
        // The accented pseudonym is stored in CP1252, and the expected text below decodes it back
        // with FromCp1252.
        CVuroPVDoc* doc = OpenDialogue(1025, User("u5", Cp1252("Mélodie"), 0));
        CVuroPVView* view = ViewOf(doc);
        // Thirty messages from both sides with varied second and third arguments, and a
        // disconnection notice after i = 0, 7, 14, 21 and 28, so lines with and without a sender
        // are mixed.
        for (int i = 0; i < 30; ++i) {
            doc->OnPrivateMessage(i % 2 == 0, i % 4, i % 12, "message " + std::to_string(i));
            if (i % 7 == 0)
                doc->OnPeerDisconnected();
        }
        // The plain text and the shown characters are taken before any stamp appears, so hiding
        // the stamps can be checked to restore both exactly.
        const QString plain = view->Text()->toPlainText();
        const QStringList shown = ShownCharacters(*view->Text());
        auto* times = qobject_cast<QCheckBox*>(view->Control(res::IDC_PV_TIMES));
        QSignalSpy edits(view->Text(), &CChatRichEdit::contentsChange);

        // One click on the times box must insert the stamps of every line in a single contents
        // change.
        QTest::mouseClick(times, Qt::LeftButton);
        QCOMPARE(edits.size(), 1);
        const QStringList stamped = view->Text()->toPlainText().split('\n');
        for (std::size_t i = 0; i < doc->Lines().size(); ++i) {
            const ChatLine& line = doc->Lines()[i];
            // With stamps shown, a line reads sender prefix, then the stamp of its own time, then
            // its text; a notice has no sender and starts directly with its stamp.
            const QString prefix = line.senderPseudo.empty() ? QString() : framework::FromCp1252(line.senderPseudo) + "> ";
            QCOMPARE(stamped[int(i)], prefix + QString::fromStdString(TimeStamp(line.time)) + framework::FromCp1252(line.text));
            // Each stored line start must still begin a line after the insertion, so positions are
            // moved along with the text.
            QVERIFY(StartsALine(*view->Text(), line.start));
        }

        edits.clear();
        // The second click removes the stamps, again in a single edit, and must give back the text
        // and shown characters captured before.
        QTest::mouseClick(times, Qt::LeftButton);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(view->Text()->toPlainText(), plain);
        QCOMPARE(ShownCharacters(*view->Text()), shown);
    }

    void linesAreCappedAndTheOldestGoTogether()
    {
        CVuroPVDoc* doc = OpenDialogue(1025, User("u5", "Mila", 0));
        CVuroPVView* view = ViewOf(doc);
        // Every third message is the user's own and the rest are the partner's; the index in the
        // text tells which lines survive a trim.
        auto say = [&](std::size_t i) { doc->OnPrivateMessage(i % 3 == 0, 1, 0, "message " + std::to_string(i)); };
        for (std::size_t i = 0; i < kMaxChatLines; ++i)
            say(i);
        // Filling exactly to kMaxChatLines trims nothing; only the line after it does.
        QCOMPARE(doc->Lines().size(), kMaxChatLines);
        // With stamps shown, the line over the cap takes the oldest ones away.
        QTest::mouseClick(qobject_cast<QCheckBox*>(view->Control(res::IDC_PV_TIMES)), Qt::LeftButton);
        say(kMaxChatLines);
        // The line over the cap removes the kTrimChatLines oldest lines at once, leaving
        // kMaxChatLines + 1 - kTrimChatLines, and the oldest survivor is message number
        // kTrimChatLines.
        QCOMPARE(doc->Lines().size(), kMaxChatLines + 1 - kTrimChatLines);
        // The survivors' positions are shifted back by the removed text, so the first line starts
        // at 0 again.
        QCOMPARE(doc->Lines().front().start, 0);
        QCOMPARE(doc->Lines().front().text, "message " + std::to_string(kTrimChatLines));
        const QString shown = view->Text()->toPlainText();
        // Samples the first, second, one middle and the last line; index 2500 needs at least that
        // many lines left after the trim.
        for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(2500), doc->Lines().size() - 1}) {
            const ChatLine& line = doc->Lines()[i];
            // With stamps shown, the sender's pseudonym still sits at line.start, and a tip two
            // characters further names that sender, so stored positions remain exact after the
            // trim.
            QCOMPARE(shown.mid(line.start, int(line.senderPseudo.size())), QString::fromStdString(line.senderPseudo));
            InfoTipText tip;
            QVERIFY(doc->LineInfoAt(line.start + 2, tip));
            QVERIFY(QString::fromStdString(tip.text).endsWith(QString::fromStdString(line.senderPseudo)));
        }
        // Hidden again, every line is as it was written.
        QTest::mouseClick(qobject_cast<QCheckBox*>(view->Control(res::IDC_PV_TIMES)), Qt::LeftButton);
        // Splitting gives one more piece than there are lines, because the text ends with a line
        // break after the last line.
        const QStringList lines = view->Text()->toPlainText().split('\n');
        QCOMPARE(lines.size(), int(doc->Lines().size()) + 1);
        // The first line is message kTrimChatLines and the last is the message that forced the
        // trim, both shown without a stamp.
        QCOMPARE(lines.front(), QStringLiteral("Mila> message %1").arg(kTrimChatLines));
        QCOMPARE(lines[int(doc->Lines().size()) - 1], QStringLiteral("Mila> message %1").arg(kMaxChatLines));
    }

    void aMessageThatCannotLeaveStaysTyped()
    {
        // The dialogue's connection is not there: the line stays, said once.
        CVuroPVDoc* doc = OpenDialogue(1025, User("u5", "Mila", 0));
        QLineEdit* input = ViewOf(doc)->Input();
        input->setText(QStringLiteral("tu es là ?"));
        // Return twice while the connection is missing: the typed text stays in the input and only
        // one refusal notice is added.
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(input->text(), QStringLiteral("tu es là ?"));
        // One line, not two: the second failed send adds no second notice.
        QCOMPARE(doc->Lines().size(), std::size_t(1));
        QCOMPARE(framework::FromCp1252(doc->Lines().back().text), QStringLiteral("Vous n'êtes pas connecté(e) au chat."));
        QVERIFY(doc->Lines().back().senderPseudo.empty());
        // Heard of again (the dialogue reopens): a new refusal is said again.
        doc->OnUserInfo(User("u5", "", 0));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(doc->Lines().size(), std::size_t(2));
    }

    void closingTellsTheRoomOfItsOwnConnection()
    {
        // One partner in dialogue on two connections.
        auto* first = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, 1025, "demo"));
        auto* second = qobject_cast<CVuroSalonDoc*>(m_frame->CreateWindow(m_frame->templates.room, 1026, "demo"));
        const ChatUser mila = User("u5", "Mila", 0);
        first->AddPrivatePartner(mila);
        second->AddPrivatePartner(mila);
        OpenDialogue(1025, mila);
        CVuroPVDoc* later = OpenDialogue(1026, mila);

        // Closing with the end button of the dialogue on connection 1026 must remove the partner
        // only from the room on 1026.
        QTest::mouseClick(qobject_cast<QPushButton*>(ViewOf(later)->Control(res::IDC_PV_END)), Qt::LeftButton);
        QVERIFY(second->PrivatePartners().empty());
        QCOMPARE(first->PrivatePartners().size(), std::size_t(1));
        // Only the dialogue on 1026 closes; FindDialogue still finds the one on 1025 for the same
        // key.
        QCOMPARE(m_frame->templates.privateDialogue->Documents().size(), std::size_t(1));
        QVERIFY(m_frame->FindDialogue(1025, "u5"));
    }
};

QTEST_MAIN(TestPrivateDialogue)
#include "tst_pv.moc"
