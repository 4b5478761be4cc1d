// The coloured-run list box, its info tip and the room's member list: order
// of entries, what an entry looks like on screen, the tip's place and life,
// and the hover and context-menu protocols.
#include "controls/ColorListBox.h"
#include "support/ListTexts.h"
#include "controls/InfoTip.h"
#include "controls/MemberListBox.h"
#include "controls/PeopleListBox.h"
#include "framework/Cp1252.h"
#include "framework/ScriptedPrompts.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// The entry gets one black run over its whole text, which AddEntry needs, since a runless entry is
// refused. sortValue is the group the member list sorts by.
std::unique_ptr<ColorEntry> Entry(const std::string& text, const std::string& key, int sortValue = 0)
{
    auto entry = std::make_unique<ColorEntry>();
    entry->text = text;
    entry->key = key;
    entry->sortValue = sortValue;
    entry->runs.push_back({0, text.size(), Qt::black});
    return entry;
}

// A pixel counts when each channel is within 39 of the colour, so anti-aliased text pixels still
// count.
bool IsStrong(QRgb pixel, const QColor& colour)
{
    const QColor c(pixel);
    return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
        && std::abs(c.blue() - colour.blue()) < 40;
}

// Pixels of the first row's text area that are close to colour, and the right-most of them.
int CountColour(const QImage& image, const QRect& row, const QColor& colour, int* rightMost = nullptr)
{
    int count = 0;
    int right = -1;
    for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
        for (int x = row.left() + 2; x < row.right() - 1; ++x)
            if (IsStrong(image.pixel(x, y), colour)) {
                ++count;
                right = qMax(right, x);
            }
    if (rightMost)
        *rightMost = right;
    return count;
}

// A mouse move straight to a widget.
void SendMove(QWidget* widget, const QPoint& pos)
{
    // The event goes straight to the widget, without moving the real cursor.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The cursor goes to a point of a widget; the window system reports the
// move to the window under it.
void MoveMouse(QWidget* widget, const QPoint& pos)
{
    // processEvents delivers the move that the window system reports. Code that reads the cursor
    // position, such as the tip timer, then sees the new place.
    QCursor::setPos(widget->mapToGlobal(pos));
    QCoreApplication::processEvents();
}

void PressMouse(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    // AddEntry returns the new index, or -1 for null or runless entries. AddText wraps plain text
    // in one run of its full length, 7 for "Bonjour". A missing key reads as empty, and an index
    // past the end gives empty text.
    void addEntryRefusesEmptyEntries()
    {
        CColorListBox list;
        QCOMPARE(list.AddEntry(nullptr), -1);
        auto bare = std::make_unique<ColorEntry>();
        bare->text = "sans couleur";
        QCOMPARE(list.AddEntry(std::move(bare)), -1);
        QCOMPARE(list.GetCount(), 0);
        QCOMPARE(list.AddText("Bonjour", Qt::red), 0);
        QCOMPARE(list.GetEntry(0)->runs.size(), std::size_t(1));
        QCOMPARE(list.GetEntry(0)->runs[0].length, std::size_t(7));
        QCOMPARE(list.GetKey(0), std::string());
        QCOMPARE(list.GetText(5), std::string());
    }

    // The order added was banane, Abricot, cerise, abricot, Banane, so the stable sort keeps
    // Abricot before abricot and banane before Banane.
    void sortedListOrdersByTextIgnoringCase()
    {
        CColorListBox list;
        for (const char* text : {"banane", "Abricot", "cerise", "abricot", "Banane"})
            list.AddEntry(Entry(text, text));
        // Equal texts keep the order in which they came.
        QCOMPARE(ListTexts(list), (QStringList{"Abricot", "abricot", "banane", "Banane", "cerise"}));
        // Keys compare exactly.
        QCOMPARE(list.FindKey("abricot"), 1);
        QCOMPARE(list.FindKey("ABRICOT"), -1);

        // false as the second argument keeps entries in the order they came.
        CColorListBox unsorted(nullptr, false);
        for (const char* text : {"b", "a", "c"})
            unsorted.AddEntry(Entry(text, text));
        QCOMPARE(ListTexts(unsorted), (QStringList{"b", "a", "c"}));
    }

    void settingAllEntriesAtOnce()
    {
        // The same order as one by one, missing and runless entries left out,
        // the old entries gone, in one reset of the list.
        CColorListBox list;
        list.AddEntry(Entry("ancienne", "old"));
        list.SetCurSel(0);
        QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(list.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&list, &CColorListBox::selChange);
        std::vector<std::unique_ptr<ColorEntry>> entries;
        for (const char* text : {"banane", "Abricot", "cerise", "abricot", "Banane"}) {
            entries.push_back(Entry(text, text));
            entries.push_back(nullptr);
        }
        entries.push_back(std::make_unique<ColorEntry>());
        // The null entries and the runless one at the end are skipped. The old entry and the
        // selection go, reported by one modelReset, with no row inserts and no selChange.
        list.SetEntries(std::move(entries));
        QCOMPARE(ListTexts(list), (QStringList{"Abricot", "abricot", "banane", "Banane", "cerise"}));
        QCOMPARE(list.FindKey("old"), -1);
        QCOMPARE(list.GetCurSel(), -1);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(changes.size(), 0);
        // Entries added later go to their sorted place among them.
        list.AddEntry(Entry("Avocat", "avocat"));
        QCOMPARE(list.FindKey("avocat"), 2);

        CColorListBox unsorted(nullptr, false);
        std::vector<std::unique_ptr<ColorEntry>> asReceived;
        for (const char* text : {"b", "a", "c"})
            asReceived.push_back(Entry(text, text));
        unsorted.SetEntries(std::move(asReceived));
        QCOMPARE(ListTexts(unsorted), (QStringList{"b", "a", "c"}));
        // An empty vector empties the list.
        unsorted.SetEntries({});
        QCOMPARE(unsorted.GetCount(), 0);
    }

    void deletingAndEmptying()
    {
        CColorListBox list;
        for (const char* text : {"un", "deux", "trois"})
            list.AddEntry(Entry(text, text));
        // After deleting deux, the sorted rest is trois, un. DeleteString returns false for an
        // index past the end, and after ResetContent GetEntry returns null.
        QVERIFY(list.DeleteString(list.FindKey("deux")));
        QVERIFY(!list.DeleteString(7));
        QCOMPARE(ListTexts(list), (QStringList{"trois", "un"}));
        list.ResetContent();
        QCOMPARE(list.GetCount(), 0);
        QVERIFY(!list.GetEntry(0));
    }

    void drawingFollowsTheRuns()
    {
        CColorListBox list;
        list.resize(260, 120);
        // The first entry has a red run over only 4 of its 8 characters. The second has a red run,
        // then a blue one reaching far past its 8 characters, then a green one inside the text.
        auto partial = std::make_unique<ColorEntry>();
        partial->text = "AAAABBBB";
        partial->runs = {{0, 4, Qt::red}};
        list.AddEntry(std::move(partial));
        auto beyond = std::make_unique<ColorEntry>();
        beyond->text = "WWWWMMMM";
        beyond->runs = {{0, 4, Qt::red}, {4, 40, Qt::blue}, {4, 2, Qt::green}};
        list.AddEntry(std::move(beyond));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QImage image = list.viewport()->grab().toImage();
        const QRect first = list.ItemRect(0);
        const QRect second = list.ItemRect(1);
        int redRight = -1;
        QVERIFY(CountColour(image, first, Qt::red, &redRight) > 10);
        // Only the covered part is drawn: nothing but background after the red run.
        const QColor base = list.palette().color(QPalette::Base);
        // Every pixel from 3 past the last red one to the row's inner edge must be exactly the
        // base colour.
        for (int x = redRight + 3; x < first.right() - 2; ++x)
            for (int y = first.top() + 2; y < first.bottom() - 1; ++y)
                QVERIFY2(QColor(image.pixel(x, y)) == base, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        // A run past the end of the text ends the entry: its red is drawn, nothing after.
        QVERIFY(CountColour(image, second, Qt::red) > 10);
        // The green run comes after the overflowing blue one, so it is not drawn either.
        QCOMPARE(CountColour(image, second, Qt::blue), 0);
        QCOMPARE(CountColour(image, second, Qt::green), 0);

        // Selected: the whole text in the highlight colours, whatever the runs say.
        list.SetCurSel(1);
        image = list.viewport()->grab().toImage();
        QCOMPARE(CountColour(image, second, Qt::red), 0);
        const QColor highlight = list.palette().color(QPalette::Highlight);
        QVERIFY(IsStrong(image.pixel(second.right() - 4, second.center().y()), highlight));
        QVERIFY(CountColour(image, second, list.palette().color(QPalette::HighlightedText)) > 10);

        // A disabled list draws every text in grey.
        list.setEnabled(false);
        image = list.viewport()->grab().toImage();
        QCOMPARE(CountColour(image, first, Qt::red), 0);
    }

    // BySex orders by sortValue 0, 1, 2 and then -1, and by bytes inside each group; ByPseudo
    // orders by bytes alone. Upper-case ASCII comes before lower-case. In CP-1252 the É is one
    // byte above 0x7F, so it comes after every ASCII letter.
    void memberSortOrders_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("by sex: women, men, others, unknown last; bytes within")
            << int(CMemberListBox::BySex)
            << QStringList{"Anne", "alice", "zoe", "Bob", "bernard", "\u00c9mile", "Autre", "Yann", "Zed"};
        QTest::newRow("by pseudonym: bytes, upper case first, accents last")
            << int(CMemberListBox::ByPseudo)
            << QStringList{"Anne", "Autre", "Bob", "Yann", "Zed", "alice", "bernard", "zoe", "\u00c9mile"};
    }

    void memberSortOrders()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        CMemberListBox list;
        list.SetSortMode(mode);
        const std::vector<std::pair<QString, int>> members = {
            {"zoe", 0}, {"Bob", 1},  {"alice", 0},       {"Zed", -1},  {"Anne", 0},
            {"Autre", 2}, {"bernard", 1}, {"\u00c9mile", 1}, {"Yann", -1},
        };
        std::vector<std::unique_ptr<ColorEntry>> all;
        // Each member goes into the list one at a time and also into a vector for SetEntries; both
        // must give the same order.
        for (const auto& [pseudo, sex] : members) {
            list.AddEntry(Entry(framework::ToCp1252(pseudo), framework::ToCp1252(pseudo), sex));
            all.push_back(Entry(framework::ToCp1252(pseudo), framework::ToCp1252(pseudo), sex));
        }
        QCOMPARE(ListTexts(list), expected);
        // The whole list at once comes in the same order.
        CMemberListBox atOnce;
        atOnce.SetSortMode(mode);
        atOnce.SetEntries(std::move(all));
        QCOMPARE(ListTexts(atOnce), expected);
    }

    // ShowAt fails without text. The tip's left edge sits at x and its bottom row one pixel above
    // y, since QRect::bottom is top + height - 1. The tip is wider than its text. While it is
    // shown, a second ShowAt returns false and keeps the first point, and Hide returns true only
    // when it hid something.
    void tipShowsAboveItsPointOnce()
    {
        QWidget owner;
        CInfoTip tip(&owner);
        QVERIFY(!tip.ShowAt(QPoint(100, 100))); // no text
        QVERIFY(!tip.IsShown());
        tip.SetText(QStringLiteral("25, H, Paris, Pierrot"), Qt::white);
        tip.SetBackground(Qt::blue);
        QVERIFY(tip.ShowAt(QPoint(100, 200)));
        QVERIFY(tip.isVisible());
        QCOMPARE(tip.geometry().left(), 100);
        QCOMPARE(tip.geometry().bottom() + 1, 200); // just above the point
        QVERIFY(tip.width() > tip.fontMetrics().horizontalAdvance(tip.Text()));
        // Shown already: the first place stays.
        QVERIFY(!tip.ShowAt(QPoint(300, 300)));
        QCOMPARE(tip.RequestedPoint(), QPoint(100, 200));
        QVERIFY(tip.Hide());
        QVERIFY(!tip.isVisible());
        QVERIFY(!tip.Hide());
    }

    // A mouse move or a press on the tip hides it.
    void tipGoesWhenTheMouseComes()
    {
        QWidget owner;
        CInfoTip tip(&owner);
        tip.SetText(QStringLiteral("texte"), Qt::black);
        QVERIFY(tip.ShowAt(QPoint(50, 50)));
        SendMove(&tip, QPoint(2, 2));
        QVERIFY(!tip.IsShown());
        QVERIFY(tip.ShowAt(QPoint(50, 50)));
        PressMouse(&tip, QPoint(2, 2), Qt::LeftButton);
        QVERIFY(!tip.IsShown());
        QVERIFY(!tip.isVisible());
    }

    // The text colour is the background's inverse, 255 minus each channel: pink 255,140,220 gives
    // 0,115,35.
    void tipColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("text");
        QTest::newRow("black") << QColor(0, 0, 0) << QColor(255, 255, 255);
        QTest::newRow("blue") << QColor(0, 0, 255) << QColor(255, 255, 0);
        QTest::newRow("pink") << QColor(255, 140, 220) << QColor(0, 115, 35);
        QTest::newRow("orange") << QColor(255, 128, 0) << QColor(0, 127, 255);
        // The inverse of a mid grey is the same grey: black stays readable.
        QTest::newRow("grey") << QColor(128, 128, 128) << QColor(0, 0, 0);
    }

    void tipColours()
    {
        QFETCH(QColor, colour);
        QFETCH(QColor, text);
        QWidget owner;
        CInfoTip tip(&owner);
        // The text arrives as CP-1252 bytes, 0xE9 included, and is shown as Unicode.
        QVERIFY(tip.ShowFor({"12, F, Lyon, M\xe9lodie", colour, true}, QPoint(10, 40)));
        QCOMPARE(tip.Background(), colour);
        QCOMPARE(tip.TextColour(), text);
        QCOMPARE(tip.Text(), QStringLiteral("12, F, Lyon, Mélodie"));
    }

    // The provider records each key it is asked for and fills the tip. It returns false for k2,
    // which then gets no tip.
    void listHoverTips()
    {
        CColorListBox list;
        list.setGeometry(200, 200, 200, 150);
        list.AddEntry(Entry("Alice", "k1"));
        list.AddEntry(Entry("Bob", "k2"));
        QStringList asked;
        list.SetTipProvider([&](const std::string& key, InfoTipText& tip) {
            asked << QString::fromStdString(key);
            tip.text = "tip " + key;
            tip.colour = QColor(0, 0, 255);
            tip.hasColour = true;
            return key != "k2";
        });
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QWidget* viewport = list.viewport();
        const QRect first = list.ItemRect(0);

        MoveMouse(viewport, first.center());
        QCOMPARE(asked, QStringList{"k1"});
        QVERIFY(list.Tip().IsShown());
        QCOMPARE(list.Tip().Text(), QStringLiteral("tip k1"));
        // The blue background gives yellow text, its inverse.
        QCOMPARE(list.Tip().TextColour(), QColor(255, 255, 0));
        // At the list's left plus 10 pixels, just above the entry.
        QCOMPARE(list.Tip().RequestedPoint(),
                 QPoint(list.mapToGlobal(QPoint(0, 0)).x() + 10, viewport->mapToGlobal(first.topLeft()).y()));
        // Right after the tip shows, the list does not yet track moves.
        QVERIFY(!list.IsTracking());

        // Until the timer ticks, moves are not looked at.
        MoveMouse(viewport, list.ItemRect(1).center());
        QCOMPARE(asked.size(), 1);
        list.OnTipTimer(); // the cursor is over the list: the tip stays
        QVERIFY(list.IsTracking());
        QVERIFY(list.Tip().IsShown());
        MoveMouse(viewport, first.center() + QPoint(1, 0)); // same entry: not asked again
        QCOMPARE(asked.size(), 1);
        MoveMouse(viewport, list.ItemRect(1).center()); // no tip for this one
        QCOMPARE(asked, (QStringList{"k1", "k2"}));
        // Moving onto Bob's entry asks for k2; the provider refuses, and the shown tip is hidden.
        QVERIFY(!list.Tip().IsShown());

        MoveMouse(viewport, first.center());
        QVERIFY(list.Tip().IsShown());
        list.OnTipTimer();
        MoveMouse(viewport, QPoint(5, list.ItemRect(1).bottom() + 20)); // below every entry
        QVERIFY(!list.Tip().IsShown());
        // No item lies below every entry, so the tip hides and the remembered item resets to -1.
        QCOMPARE(list.RememberedItem(), -1);

        MoveMouse(viewport, first.center());
        QVERIFY(list.Tip().IsShown());
        MoveMouse(&list, QPoint(-50, -50)); // the mouse leaves the list
        // The tick finds the cursor outside the list and hides the tip.
        list.OnTipTimer();
        QVERIFY(!list.Tip().IsShown());
        QCOMPARE(list.RememberedItem(), -1);
    }

    // Private dialogue is off, so the menu still lists that item, marked default but disabled.
    void memberContextMenu()
    {
        ScopedScriptedPrompts prompts;
        CMemberListBox list;
        list.resize(200, 150);
        list.SetDialogueAvailable(false);
        list.AddEntry(Entry("Alice", "k1", 0));
        list.AddEntry(Entry("Bob", "k2", 1));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy chosen(&list, &CMemberListBox::menuCommand);
        QSignalSpy selChange(&list, &CColorListBox::selChange);

        // The answer is queued before the press because the menu is shown and answered while the
        // press is handled.
        prompts->menuAnswers.push_back(1051);
        PressMouse(list.viewport(), list.ItemRect(1).center(), Qt::RightButton);
        // The right press selects Bob's row, and the scripted choice comes out through
        // menuCommand.
        QCOMPARE(list.GetCurSel(), 1);
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        const auto& menu = prompts->shown[0].menu;
        QCOMPARE(menu.size(), std::size_t(2));
        QCOMPARE(menu[0].id, 1052);
        QCOMPARE(menu[0].text, QStringLiteral("Dialoguer en PV"));
        QVERIFY(menu[0].isDefault);
        QVERIFY(!menu[0].enabled); // private dialogues are not available yet
        QCOMPARE(menu[1].id, 1051);
        QCOMPARE(menu[1].text, QStringLiteral("Ignorer"));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toInt(), 1051);
        QCOMPARE(selChange.size(), 0); // selected by the menu, not addressed

        // Below the last entry: nothing at all.
        PressMouse(list.viewport(), QPoint(5, list.ItemRect(1).bottom() + 30), Qt::RightButton);
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(chosen.size(), 1);
    }

    void blankBelowTheEntriesKeepsTheSelection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("coloured list") << "coloured";
        QTest::newRow("room members") << "members";
        QTest::newRow("people with a menu") << "people";
    }

    // For each of the three list kinds, presses in the blank area under the last entry must keep
    // the selection. They must emit no further selChange and no dblClk, and show no menu.
    void blankBelowTheEntriesKeepsTheSelection()
    {
        QFETCH(QString, kind);
        ScopedScriptedPrompts prompts;
        std::unique_ptr<CColorListBox> list;
        if (kind == QLatin1String("members"))
            list = std::make_unique<CMemberListBox>();
        else if (kind == QLatin1String("people"))
            list = std::make_unique<CPeopleListBox>(std::vector<framework::PopupItem>{{7, QStringLiteral("Dialoguer")}});
        else
            list = std::make_unique<CColorListBox>();
        list->resize(200, 150);
        for (const char* text : {"Alice", "Bob", "Chloe"})
            list->AddEntry(Entry(text, text));
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QWidget* viewport = list->viewport();
        QSignalSpy selChange(list.get(), &CColorListBox::selChange);

        QTest::mouseClick(viewport, Qt::LeftButton, {}, list->ItemRect(1).center());
        QCOMPARE(list->GetCurSel(), 1);
        QCOMPARE(selChange.size(), 1);

        const QPoint below(list->ItemRect(2).center().x(), list->ItemRect(2).bottom() + 20);
        // The point must lie inside the viewport yet hit no entry, or the checks below would not
        // test the blank area.
        QVERIFY(viewport->rect().contains(below));
        QCOMPARE(list->ItemFromPoint(below), -1);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(list->GetCurSel(), 1);
        // Pressed there and moved a little with the button down, as a hand does.
        QTest::mousePress(viewport, Qt::LeftButton, {}, below);
        // A move with the left button held and no button changing, as during a drag.
        QMouseEvent move(QEvent::MouseMove, below + QPoint(4, 3), viewport->mapToGlobal(below + QPoint(4, 3)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, below + QPoint(4, 3));
        QCOMPARE(list->GetCurSel(), 1);
        // A double click there neither selects nor opens anything.
        QSignalSpy dblClk(list.get(), &CColorListBox::dblClk);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(list->GetCurSel(), 1);
        QCOMPARE(dblClk.size(), 0);
        QCOMPARE(selChange.size(), 1);
        QVERIFY(prompts->shown.empty());

        // Dragged from an entry down into the blank: the entry stays chosen.
        QTest::mousePress(viewport, Qt::LeftButton, {}, list->ItemRect(0).center());
        QMouseEvent drag(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &drag);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
        QCOMPARE(list->GetCurSel(), 0);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
