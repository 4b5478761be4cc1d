// Reading a chat text as in today's clients: web addresses shown as links
// that open in the browser, the find bar, the unread marker, and colours
// drawn readable on request. The room cases run in a room window as the
// main window routes its events.
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/ChatFindBar.h"
#include "chat/ChatLinks.h"
#include "chat/ChatRichEdit.h"
#include "chat/RoomRichEdit.h"
#include "chat/VuroSalonDoc.h"
#include "chat/VuroSalonView.h"
#include "controls/MemberListBox.h"
#include "framework/ChatOptions.h"
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/ScriptedPrompts.h"
#include "net/WebPageOpener.h"
#include "res/ChatPalette.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

constexpr int kRoom = 1025;

struct RecordingBrowser final : IWebBrowserService {
    QStringList opened;
    IWebBrowserService* previous = CWebPageOpener::GetDefaultService();
    RecordingBrowser() { CWebPageOpener::SetDefaultService(this); }
    ~RecordingBrowser() override { CWebPageOpener::SetDefaultService(previous); }
    void SetCookie(const std::string&, const std::string&, const std::string&) override {}
    void OpenUrl(const std::string& url) override { opened << framework::FromCp1252(url); }
};

// The addresses found in a text, as written.
QStringList Links(const QString& text)
{
    QStringList out;
    for (const CChatLinks::Link& link : CChatLinks::Find(text))
        out << text.mid(link.start, link.length);
    return out;
}

// A window with a chat text above an input line, shown.
struct Window {
    QWidget form;
    CChatRichEdit* text;
    QLineEdit* input;
    Window()
        : text(new CChatRichEdit(&form)),
          input(new QLineEdit(&form))
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(text);
        layout->addWidget(input);
        form.resize(400, 240);
        form.show();
        form.activateWindow();
    }
};

// The colour of the pixel one in from the top left of a character's cell.
QColor PixelAt(CChatRichEdit& edit, int position)
{
    const QImage image = edit.viewport()->grab().toImage();
    return image.pixelColor(edit.CharRect(position).topLeft() + QPoint(1, 1));
}

ChatUser User(const std::string& key, const std::string& pseudo)
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    user.sex = 1;
    user.age = 30;
    user.town = "Lyon";
    return user;
}

} // namespace

class TestChatReading : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { framework::ChatOptions::Instance().SetReadableColours(false); }

    void linkDetection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("http") << "voir http://exemple.fr/page?a=1&b=2 ici" << QStringList{"http://exemple.fr/page?a=1&b=2"};
        QTest::newRow("https, upper case") << "HTTPS://Exemple.FR" << QStringList{"HTTPS://Exemple.FR"};
        QTest::newRow("www") << "va sur www.razovevo.fr!" << QStringList{"www.razovevo.fr"};
        QTest::newRow("sentence ends") << "(http://a.fr/x), http://b.fr. www.c.fr? http://d.fr; \"http://e.fr\" http://f.fr:"
                                       << QStringList{"http://a.fr/x", "http://b.fr", "www.c.fr", "http://d.fr", "http://e.fr", "http://f.fr"};
        QTest::newRow("brackets that belong") << "http://fr.wiki.org/Lyon_(ville)." << QStringList{"http://fr.wiki.org/Lyon_(ville)"};
        QTest::newRow("two in a row, www inside one") << "http://www.a.fr www.b.fr" << QStringList{"http://www.a.fr", "www.b.fr"};
        QTest::newRow("accents in the path") << "http://a.fr/été" << QStringList{"http://a.fr/été"};
        QTest::newRow("one slash") << "http:/x.fr" << QStringList{};
        QTest::newRow("www without its dot") << "wwwx.fr" << QStringList{};
        QTest::newRow("www inside a word") << "awww.fr et a.www.fr" << QStringList{};
        QTest::newRow("javascript") << "javascript:alert(1)" << QStringList{};
        QTest::newRow("file") << "file:///etc/passwd" << QStringList{};
        QTest::newRow("ftp") << "ftp://serveur.fr/f" << QStringList{};
        QTest::newRow("scheme glued to a word") << "xhttp://a.fr 1http://b.fr" << QStringList{};
        QTest::newRow("nothing after the scheme") << "http:// et https://." << QStringList{};
        // Markup is text: only the address in it is a link, the quote ends it.
        QTest::newRow("markup") << "<a href='http://x.fr'>clic</a>" << QStringList{"http://x.fr"};
        QTest::newRow("markup, double quotes") << "<a href=\"javascript:alert(1)\">" << QStringList{};
        QTest::newRow("plain text") << "bonjour à tous :// www." << QStringList{};
    }

    void linkDetection()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QCOMPARE(Links(text), links);
    }

    void linksInTheText()
    {
        RecordingBrowser browser;
        Window window;
        CChatRichEdit& edit = *window.text;
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        edit.AppendLine("Toto> va voir www.exemple.fr, c'est bien", 2, 1, false);
        const int link = 16;
        QCOMPARE(edit.LinkAt(link), QStringLiteral("http://www.exemple.fr"));
        QVERIFY(edit.LinkAt(3).isEmpty());
        QVERIFY(edit.LinkAt(link + 15).isEmpty()); // the comma after it
        // Drawn in the line's own colour, and the pointer shows the hand over it only.
        QCOMPARE(edit.DrawnColourAt(link), CChatPalette::ChatColor(2));
        QTest::mouseMove(edit.viewport(), edit.CharRect(link).center() + QPoint(2, 0));
        QTRY_COMPARE(edit.viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(edit.viewport(), edit.CharRect(3).center() + QPoint(2, 0));
        QTRY_COMPARE(edit.viewport()->cursor().shape(), Qt::ArrowCursor);
        // A click opens it; a click elsewhere opens nothing.
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, edit.CharRect(link).center() + QPoint(2, 0));
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, edit.CharRect(3).center() + QPoint(2, 0));
        QCOMPARE(browser.opened, QStringList{"http://www.exemple.fr"});
    }

    void hiddenTextIsNoLink()
    {
        Window window;
        CChatRichEdit& edit = *window.text;
        // Text drawn in the colour behind it cannot be read: it is no link.
        QPalette palette = edit.viewport()->palette();
        palette.setColor(QPalette::Base, Qt::black);
        edit.viewport()->setPalette(palette);
        edit.setPalette(palette);
        edit.AppendLine("http://cache.fr", 0, 1, false);
        edit.AppendLine("http://vu.fr", 8, 1, false);
        QVERIFY(edit.LinkAt(3).isEmpty());
        QCOMPARE(edit.LinkAt(edit.Model().LineStart(1) + 3), QStringLiteral("http://vu.fr"));
    }

    void roomClicks()
    {
        framework::ScopedScriptedPrompts prompts;
        auto app = std::make_unique<CVuroClient3App>();
        QVERIFY(app->InitInstance());
        // After the application, which installs the desktop's browser.
        auto recording = std::make_unique<RecordingBrowser>();
        RecordingBrowser& browser = *recording;
        auto* frame = qobject_cast<CSessionFrame*>(app->MainWindow());
        QVERIFY(frame);
        auto* doc = qobject_cast<CVuroSalonDoc*>(frame->CreateWindow(frame->templates.room, kRoom, "demo"));
        QVERIFY(doc);
        auto* view = qobject_cast<CVuroSalonView*>(doc->Views().front());
        SessionParams params;
        params.login = "demo";
        params.own = User("u1", "Pierrot");
        frame->OnIdentity(params, kRoom);
        frame->OnStateChanged(14, 15, kRoom);
        frame->OnRoomMessage(User("b2", "Toto"), 1, 0, "lis https://a.fr/b et dis-moi", kRoom);
        const int start = doc->Lines().back().start;
        CRoomRichEdit* text = view->Text();
        QLineEdit* input = view->Input();
        auto click = [&](int position) {
            text->EnsureVisible(position);
            QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->CharRect(position).center() + QPoint(2, 0));
        };
        input->setText(QStringLiteral("bonjour"));
        click(start + 6 + 8); // inside the address
        QCOMPARE(browser.opened, QStringList{"https://a.fr/b"});
        QCOMPARE(input->text(), QStringLiteral("bonjour"));
        click(start + 6 + 1); // on the line, beside the address
        QCOMPARE(input->text(), QStringLiteral("Toto> bonjour"));
        QCOMPARE(browser.opened.size(), 1);
        recording.reset();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void findNextPreviousAndWrap()
    {
        Window window;
        CChatRichEdit& edit = *window.text;
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        for (int i = 0; i < 60; ++i)
            edit.AppendLine(i % 20 == 5 ? framework::ToCp1252(QStringLiteral("Le CAFÉ est prêt"))
                            : i % 20 == 9 ? "un cafe sans accent" : "ligne " + std::to_string(i),
                            0, 1, false);
        QCoreApplication::processEvents();
        window.input->setFocus();
        QTRY_VERIFY(window.input->hasFocus());
        QVERIFY(!edit.IsFindOpen());
        QTest::keyClick(window.input, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(edit.IsFindOpen());
        QLineEdit* find = edit.FindBar()->Edit();
        QTRY_VERIFY(find->hasFocus());
        QCOMPARE(find->placeholderText(), QStringLiteral("Rechercher"));
        // The bar sits under the text: the text gives it room.
        QVERIFY(edit.viewport()->geometry().bottom() < edit.FindBar()->geometry().top());

        // Case-insensitive, accents as typed: "café" finds the three "CAFÉ" lines only.
        QTest::keyClicks(find, QStringLiteral("caf"));
        find->insert(QStringLiteral("é")); // typed with a dead key
        const std::vector<int> matches = edit.FindMatches();
        const int firstCafe = edit.Model().LineStart(5) + 3;
        QCOMPARE(matches, (std::vector<int>{firstCafe, edit.Model().LineStart(25) + 3, edit.Model().LineStart(45) + 3}));
        QCOMPARE(edit.FindBar()->CountText(), QString("%1/3").arg(edit.CurrentMatch() + 1));

        // Enter and Shift+Enter walk the matches, wrapping at both ends, each shown in view.
        // A new text starts from the top of the view.
        find->clear();
        edit.verticalScrollBar()->setValue(0);
        QTest::keyClicks(find, QStringLiteral("CAF"));
        find->insert(QStringLiteral("É"));
        QCOMPARE(edit.CurrentMatch(), 0);
        QCOMPARE(edit.FindBar()->CountText(), QStringLiteral("1/3"));
        QStringList walk;
        for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_Return, {}}, {Qt::Key_Enter, {}}, {Qt::Key_Return, {}}, {Qt::Key_Return, Qt::ShiftModifier},
                 {Qt::Key_Return, Qt::ShiftModifier}}) {
            QTest::keyClick(find, key, modifiers);
            walk << edit.FindBar()->CountText();
            const QRect at = edit.CharRect(matches[std::size_t(edit.CurrentMatch())]);
            QVERIFY(edit.viewport()->rect().contains(at.center()));
        }
        QCOMPARE(walk, (QStringList{"2/3", "3/3", "1/3", "3/3", "2/3"}));
        // All matches are highlighted, the current one distinctly.
        const QColor current = PixelAt(edit, matches[1]);
        edit.EnsureVisible(matches[2]);
        const QColor other = PixelAt(edit, matches[2]);
        QVERIFY2(current != other && current != QColor(Qt::white) && other != QColor(Qt::white),
                 qPrintable(current.name() + " " + other.name()));

        find->clear();
        QTest::keyClicks(find, QStringLiteral("zzz"));
        QCOMPARE(edit.FindBar()->CountText(), QStringLiteral("Aucun résultat"));
        QVERIFY(edit.FindMatches().empty());

        // Escape closes the bar, the focus goes back to the input line, and
        // Escape is then left to whoever wanted it before.
        QTest::keyClick(find, Qt::Key_Escape);
        QVERIFY(!edit.IsFindOpen());
        QTRY_VERIFY(window.input->hasFocus());
        QVERIFY(edit.viewport()->geometry().bottom() >= edit.rect().bottom() - edit.frameWidth() - 1);
        struct EscapeSeen : QObject {
            QObject* target = nullptr;
            int seen = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (watched == target && event->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                    ++seen;
                return false;
            }
        } watcher;
        watcher.target = window.input;
        qApp->installEventFilter(&watcher);
        QTest::keyClick(window.input, Qt::Key_Escape);
        qApp->removeEventFilter(&watcher);
        QCOMPARE(watcher.seen, 1);
    }

    void findFollowsNewText()
    {
        Window window;
        CChatRichEdit& edit = *window.text;
        edit.AppendLine("salut", 0, 1, false);
        edit.OpenFind();
        edit.SetFindText(QStringLiteral("SAL"));
        QCOMPARE(edit.FindMatches().size(), std::size_t(1));
        edit.AppendLine("re-salut", 0, 1, false);
        QCOMPARE(edit.FindMatches(), (std::vector<int>{0, 9}));
        edit.RemoveHead(6);
        QCOMPARE(edit.FindMatches(), (std::vector<int>{3}));
    }

    void unreadMarker()
    {
        CChatRichEdit edit;
        edit.AppendLine("lu", 0, 1, false);
        QCOMPARE(edit.UnreadMarker(), -1);
        // Lines arrive while away: the marker is at the first of them.
        edit.SetActive(false);
        const int first = edit.TextLength();
        edit.AppendLine("nouveau 1", 0, 1, false);
        edit.AppendLine("nouveau 2", 0, 1, false);
        QCOMPARE(edit.UnreadMarker(), -1);
        edit.SetActive(true);
        QCOMPARE(edit.UnreadMarker(), first);
        // It moves on the next return...
        edit.SetActive(false);
        const int second = edit.TextLength();
        edit.AppendLine("nouveau 3", 0, 1, false);
        edit.SetActive(true);
        QCOMPARE(edit.UnreadMarker(), second);
        // ...and goes when nothing arrived in between.
        edit.SetActive(false);
        edit.SetActive(true);
        QCOMPARE(edit.UnreadMarker(), -1);

        // A stamp put in at the start of its line stays behind it; text
        // removed before it moves it back.
        edit.SetActive(false);
        const int third = edit.TextLength();
        edit.AppendLine("nouveau 4", 0, 1, false);
        edit.SetActive(true);
        edit.InsertAt(third, "[12:00] ", 0, 1, false);
        QCOMPARE(edit.UnreadMarker(), third);
        edit.RemoveAt(third, 8);
        QCOMPARE(edit.UnreadMarker(), third);
        // Trimmed lines before it move it; trimming its own line takes it away.
        edit.RemoveHead(3); // "lu"
        QCOMPARE(edit.UnreadMarker(), third - 3);
        edit.RemoveHead(edit.TextLength() - 10); // everything up to "nouveau 4"
        QCOMPARE(edit.UnreadMarker(), 0);
        edit.RemoveHead(10);
        QCOMPARE(edit.UnreadMarker(), -1);

        // Lines that arrive while away and are all trimmed before the return:
        // the marker is on the first line left.
        edit.AppendLine("a", 0, 1, false);
        edit.SetActive(false);
        edit.AppendLine("b", 0, 1, false);
        edit.AppendLine("c", 0, 1, false);
        edit.RemoveHead(4);
        edit.SetActive(true);
        QCOMPARE(edit.UnreadMarker(), 0);
    }

    void unreadMarkerIsDrawn()
    {
        Window window;
        CChatRichEdit& edit = *window.text;
        QVERIFY(QTest::qWaitForWindowExposed(&window.form));
        edit.AppendLine("lu", 0, 1, false);
        edit.SetActive(false);
        const int first = edit.TextLength();
        edit.AppendLine("nouveau", 0, 1, false);
        const QRect line = edit.CharRect(first);
        auto pixel = [&] { return edit.viewport()->grab().toImage().pixelColor(line.left() + 20, line.top()); };
        QCOMPARE(pixel(), QColor(Qt::white));
        edit.SetActive(true);
        const QColor marker = pixel();
        QVERIFY2(marker != QColor(Qt::white) && marker.red() > marker.blue(), qPrintable(marker.name()));
    }

    void readableColours()
    {
        // Palette colours below 3:1 on white are drawn darker, of the same hue,
        // at least 4.5:1; the others as they are.
        const QColor white(Qt::white);
        QList<int> changed;
        for (int i = 0; i < 11; ++i) {
            const QColor colour = CChatPalette::ChatColor(i);
            const QColor drawn = CChatPalette::Readable(colour);
            if (drawn == colour)
                continue;
            changed << i;
            QVERIFY(CChatPalette::Contrast(drawn, white) >= 4.5);
            QVERIFY(std::abs(drawn.hslHue() - colour.hslHue()) <= 2);
        }
        // Rose, Orange, Vert, Or; Gris (the ignored members' colour) already reads 3.9:1.
        QCOMPARE(changed, (QList<int>{3, 4, 8, 10}));

        Window window;
        CChatRichEdit& edit = *window.text;
        CMemberListBox members(&window.form);
        for (int i = 0; i < 11; ++i)
            edit.AppendLine("couleur", i, 1, false);
        auto drawn = [&](int colour) { return edit.DrawnColourAt(edit.Model().LineStart(colour) + 1); };
        framework::ChatOptions& options = framework::ChatOptions::Instance();
        options.SetReadableColours(true);
        for (int i = 0; i < 11; ++i) {
            const QColor colour = CChatPalette::ChatColor(i);
            QCOMPARE(drawn(i), CChatPalette::Readable(colour));
            QCOMPARE(members.DrawnColour(colour), CChatPalette::Readable(colour));
            QCOMPARE(edit.FormatAt(edit.Model().LineStart(i) + 1).colour, colour); // what is kept
        }
        QVERIFY(drawn(8) != CChatPalette::ChatColor(8));
        options.SetReadableColours(false);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(drawn(i), CChatPalette::ChatColor(i));
            QCOMPARE(members.DrawnColour(CChatPalette::ChatColor(i)), CChatPalette::ChatColor(i));
        }
    }
};

QTEST_MAIN(TestChatReading)
#include "tst_chatreading.moc"
