// The chat text control: what each appended line looks like character by
// character (colour, size, weight), line lengths and positions, recolouring,
// clearing and dropping the oldest text, and where the view stays while
// lines come and go.
#include "TopOfView.h"
#include "chat/ChatRichEdit.h"
#include "framework/ScriptedPrompts.h"
#include "res/ChatPalette.h"

#include <QApplication>
#include <QClipboard>

#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Forwards to the static count so that data rows can size RemoveHead calls in positions, where a
// "\r\n" counts as one. "ligne 0\n" gives 8.
int DisplayedLength(const char* text)
{
    return CChatRichEdit::DisplayedLength(text);
}

// Turns a format's colour back into the first of palette entries 0 to 10 that equals it, or -1 if
// none does, so expectations can be written as palette indexes.
int PaletteIndex(const ChatCharFormat& format)
{
    for (int i = 0; i < 11; ++i)
        if (format.colour == CChatPalette::ChatColor(i))
            return i;
    return -1;
}

// "colour/twips[b]" for each character from first to last (inclusive).
QStringList Formats(const CChatRichEdit& edit, int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i) {
        const ChatCharFormat f = edit.FormatAt(i);
        // Each entry reads like "4/190" or "2/220b": palette index, size in twips, then b when
        // bold.
        out << QStringLiteral("%1/%2%3").arg(PaletteIndex(f)).arg(f.twips).arg(f.bold ? "b" : "");
    }
    return out;
}

// A shown text of "ligne 0" to "ligne <count - 1>", one line each.
void Fill(CChatRichEdit& edit, int count)
{
    // Sizing and showing the widget before appending gives it a layout and scroll bars, so the
    // scrolling tests have a real range to work with.
    edit.resize(320, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    for (int i = 0; i < count; ++i)
        edit.AppendLine("ligne " + std::to_string(i), i % 12, i % 4, i % 5 == 0);
    // Lets layout and scrolling settle before the caller reads the view.
    QCoreApplication::processEvents();
}

} // namespace

// Lets a std::function serve as a QTest data column, so each viewStaysOnItsText row can carry its
// own edit.
Q_DECLARE_METATYPE(std::function<void(CChatRichEdit&)>)

using framework::ScopedScriptedPrompts;

class TestChatRichEdit : public QObject {
    Q_OBJECT

private slots:
    void lineFormats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QStringList>("expected"); // one per character, the line break last

        // Rainbow gives colour 0 to the first character and 1 to the second. The break copies the
        // format of the last character.
        QTest::newRow("two letters, rainbow, Parler")
            << "AB" << 11 << 1 << false << QStringList{"0/190", "1/190", "1/190"};
        // Mode 3 cycles sizes 160, 190, 220 from the first character. So "e", at index 4, gets
        // 190, and the break repeats it.
        QTest::newRow("orange wave")
            << "abcde" << 4 << 3 << false
            << QStringList{"4/160", "4/190", "4/220", "4/160", "4/190", "4/190"};
        // Thirteen characters walk colours 0 to 10 and restart at 0 for "l" and 1 for "m". Sizes
        // cycle in threes, so "m", at index 12, gets 160, and the break copies "m".
        QTest::newRow("rainbow wave wraps after Or")
            << "abcdefghijklm" << 11 << 3 << false
            << QStringList{"0/160", "1/190", "2/220", "3/160", "4/190", "5/220", "6/160",
                           "7/190", "8/220", "9/160", "10/190", "0/220", "1/160", "1/160"};
        QTest::newRow("Murmurer, blue") << "ab" << 1 << 0 << false << QStringList{"1/160", "1/160", "1/160"};
        QTest::newRow("Hurler, bold red") << "ab" << 2 << 2 << true << QStringList{"2/220b", "2/220b", "2/220b"};
        // A colour past the palette falls back to index 0.
        QTest::newRow("colour outside the palette is black")
            << "ab" << 40 << 1 << false << QStringList{"0/190", "0/190", "0/190"};
        // Only a hostile server sends these: shown as "Parler", never at an absurd size.
        QTest::newRow("mode 12") << "ab" << 1 << 12 << false << QStringList{"1/190", "1/190", "1/190"};
        QTest::newRow("mode -4") << "ab" << 1 << -4 << false << QStringList{"1/190", "1/190", "1/190"};
    }

    void lineFormats()
    {
        QFETCH(QString, text);
        QFETCH(int, colour);
        QFETCH(int, mode);
        QFETCH(bool, bold);
        QFETCH(QStringList, expected);
        CChatRichEdit edit;
        edit.AppendLine("x", 0, 1, false); // a line before, so the new one starts inside the text
        // Position just past "x" and its break, so it is 2 here.
        const int start = edit.TextLength();
        edit.AppendLine(text.toStdString(), colour, mode, bold);
        QCOMPARE(edit.TextLength(), start + int(text.size()) + 1); // "\r\n" is one position
        // Reads text.size() + 1 formats so that the break is checked too.
        QCOMPARE(Formats(edit, start, start + int(text.size())), expected);
    }

    void aHugeRainbowLineIsShownWhole()
    {
        CChatRichEdit edit;
        const std::string text(100000, 'a');
        edit.AppendLine(text, 11, 3, false);
        // 100000 characters plus the one position of the break.
        QCOMPARE(edit.TextLength(), 100001);
        // Formatted one by one at first, then in the last format to the end.
        QCOMPARE(Formats(edit, 4094, 4097), (QStringList{"2/220", "3/160", "3/160", "3/160"}));
        // Position 100000 is the break, and it keeps that same last format.
        QCOMPARE(Formats(edit, 100000, 100000), QStringList{"3/160"});
    }

    void textIsNeverMarkup()
    {
        CChatRichEdit edit;
        const std::string hostile = "<b>gras</b> &amp; <img src=x>\tfin\x01";
        edit.AppendLine(hostile, 0, 1, false);
        // Tags and entities come out literally, the tab stays, and the control byte is shown as a
        // space.
        QCOMPARE(edit.toPlainText(), QStringLiteral("<b>gras</b> &amp; <img src=x>\tfin \n"));
        // Position 1 is the "b" of "<b>", and it is not made bold: tags are never interpreted.
        QVERIFY(!edit.FormatAt(1).bold);
    }

    void innerBreaksAndPositions()
    {
        CChatRichEdit edit;
        edit.Append("Toto> ", 3, 1, true);
        edit.AppendLine("salut \xe9t\xe9", 0, 1, false);
        // Append adds no break. "Toto> " is 6 positions, "salut été" (given as Latin-1 bytes) is
        // 9, and the closing break is 1.
        QCOMPARE(edit.TextLength(), 6 + 9 + 1);
        QCOMPARE(edit.toPlainText(), QStringLiteral("Toto> salut été\n"));
        edit.AppendLine("Un\nDeux\r\nTrois", 2, 1, true);
        QCOMPARE(edit.toPlainText(), QStringLiteral("Toto> salut été\nUn\nDeux\nTrois\n"));
        // Eleven bytes but ten positions, because "\r\n" counts as one.
        QCOMPARE(CChatRichEdit::DisplayedLength("Deux\r\nTrois"), 10);
        // "Un", "\n", "Deux", "\r\n", "Trois" and the closing break give 2 + 1 + 4 + 1 + 5 + 1 =
        // 14.
        QCOMPARE(edit.TextLength(), 16 + 14);
    }

    void colourRangeAndClear()
    {
        CChatRichEdit edit;
        edit.Append("Toto> ", 5, 1, false);
        edit.AppendLine("bonjour", 1, 1, false);
        // The range is half-open: positions 0 to 5, the prefix, take colour 3, and position 6 does
        // not.
        edit.ColourRange(0, 6, 3);
        QCOMPARE(PaletteIndex(edit.FormatAt(0)), 3);
        QCOMPARE(PaletteIndex(edit.FormatAt(5)), 3);
        QCOMPARE(PaletteIndex(edit.FormatAt(6)), 1); // the text keeps its colour
        edit.ColourRange(10, 400, 2); // clipped to the text
        QCOMPARE(PaletteIndex(edit.FormatAt(12)), 2);
        edit.Clear();
        QCOMPARE(edit.TextLength(), 0);
        QCOMPARE(edit.toPlainText(), QString());
    }

    void removeHeadDropsTheOldestLines()
    {
        CChatRichEdit edit;
        for (int i = 0; i < 5; ++i)
            edit.AppendLine("ligne " + std::to_string(i), 0, 1, false);
        const int lineLength = 8; // "ligne n" and its break
        edit.RemoveHead(2 * lineLength);
        QCOMPARE(edit.toPlainText(), QStringLiteral("ligne 2\nligne 3\nligne 4\n"));
        QCOMPARE(edit.TextLength(), 3 * lineLength);
        // A count past the end of the text empties it instead of failing.
        edit.RemoveHead(1000);
        QCOMPARE(edit.TextLength(), 0);
    }

    void recolouringManyLinesIsOneEdit()
    {
        CChatRichEdit edit;
        ChatLineList lines;
        for (int i = 0; i < 50; ++i) {
            ChatLine line;
            line.senderPseudo = "P" + std::to_string(i);
            line.category = 5;
            // Each line records where its prefix begins, which RecolourPseudonyms needs in order
            // to find it.
            line.start = edit.TextLength();
            // The prefix takes the line's category as its colour, and "texte" after it takes
            // colour 0.
            edit.Append(line.senderPseudo + "> ", line.category, 1, false);
            edit.AppendLine("texte", 0, 1, false);
            lines.push_back(line);
        }
        ChatLineRefs changed;
        for (int i : {3, 20, 41}) {
            lines[std::size_t(i)].category = 8;
            changed.push_back(&lines[std::size_t(i)]);
        }
        // The spy records every contentsChange. The checks below read the first argument as where
        // the change starts and the third as how long it is.
        QSignalSpy edits(&edit, &CChatRichEdit::contentsChange);
        edit.RecolourPseudonyms(changed);
        // Three lines far apart must still produce a single signal.
        QCOMPARE(edits.size(), 1);
        // The one change spans the recoloured lines and no more.
        const int first = lines[3].start;
        const int last = lines[41].start + CChatRichEdit::PrefixLength(lines[41]);
        QCOMPARE(edits[0][0].toInt(), first);
        QCOMPARE(edits[0][2].toInt(), last - first);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int expected = i == 3 || i == 20 || i == 41 ? 8 : 5;
            QCOMPARE(PaletteIndex(edit.FormatAt(lines[i].start)), expected);
            QCOMPARE(PaletteIndex(edit.FormatAt(lines[i].start + CChatRichEdit::PrefixLength(lines[i]) - 1)),
                     expected);
            // The first character after the prefix keeps its colour 0 even on recoloured lines.
            QCOMPARE(PaletteIndex(edit.FormatAt(lines[i].start + CChatRichEdit::PrefixLength(lines[i]))), 0);
        }
        edits.clear();
        // An empty list must not emit any change.
        edit.RecolourPseudonyms({});
        QCOMPARE(edits.size(), 0);
    }

    // Scrolled up, the view stays on the text it shows, whatever changes
    // above or below it.
    void viewStaysOnItsText_data()
    {
        // The edit applied after the view has been scrolled up.
        QTest::addColumn<std::function<void(CChatRichEdit&)>>("change");
        // Chooses a spot three single steps above the end instead of the middle of the range.
        QTest::addColumn<bool>("nearTheEnd");
        QTest::newRow("new lines") << std::function<void(CChatRichEdit&)>([](CChatRichEdit& edit) {
            for (int i = 0; i < 30; ++i)
                edit.AppendLine("nouvelle " + std::to_string(i), 11, 3, false);
        }) << false;
        QTest::newRow("the oldest lines go") << std::function<void(CChatRichEdit&)>([](CChatRichEdit& edit) {
            edit.RemoveHead(DisplayedLength("ligne 0\n") * 10 + 90 * DisplayedLength("ligne 10\n"));
        }) << false;
        QTest::newRow("one old line goes") << std::function<void(CChatRichEdit&)>([](CChatRichEdit& edit) {
            edit.RemoveHead(DisplayedLength("ligne 0\n"));
        }) << false;
        QTest::newRow("text inserted above, in one edit")
            << std::function<void(CChatRichEdit&)>([](CChatRichEdit& edit) {
                   // The batch lives until the lambda returns, so all 41 inserts reach the view as
                   // one edit.
                   const CChatRichEdit::EditBatch batch(edit);
                   // LineStart is asked again for each line, so every stamp lands at the current
                   // start of its line.
                   for (int line = 40; line >= 0; --line)
                       edit.InsertAt(edit.Model().LineStart(line), "(12:00:00) ", 0, 1, false);
               }) << false;
        QTest::newRow("text removed above") << std::function<void(CChatRichEdit&)>([](CChatRichEdit& edit) {
            for (int line = 40; line >= 0; line -= 2)
                edit.RemoveAt(edit.Model().LineStart(line), 2);
        }) << false;
        // Just above the end, the text shown moves up by what goes: the view
        // must not fall back to the end.
        QTest::newRow("the oldest lines go, a little above the end")
            << std::function<void(CChatRichEdit&)>([](CChatRichEdit& edit) {
                   edit.RemoveHead(DisplayedLength("ligne 0\n") * 10 + 90 * DisplayedLength("ligne 10\n"));
               })
            << true;
    }

    void viewStaysOnItsText()
    {
        QFETCH(std::function<void(CChatRichEdit&)>, change);
        QFETCH(bool, nearTheEnd);
        CChatRichEdit edit;
        Fill(edit, 300);
        QScrollBar* bar = edit.verticalScrollBar();
        QVERIFY(AtEnd(edit));
        // Away from the end, so the view must stop following new text.
        bar->setValue(nearTheEnd ? bar->maximum() - 3 * bar->singleStep() : bar->maximum() / 2);
        // Records what is at the top of the view, which must be an ordinary "ligne n" line.
        const TopOfView before = TopOf(edit);
        QVERIFY(before.text.startsWith(QStringLiteral("ligne ")));
        change(edit);
        // Checked right after the edit and again once pending events have run.
        QCOMPARE(TopOf(edit), before);
        QCoreApplication::processEvents(); // and once the text has settled
        QCOMPARE(TopOf(edit), before);
        // The edit must not turn following back on.
        QVERIFY(!edit.FollowsEnd());
        // More lines keep it there too.
        edit.AppendLine("encore", 0, 1, false);
        QCoreApplication::processEvents();
        QCOMPARE(TopOf(edit), before);
    }

    void atTheEndTheViewFollows()
    {
        CChatRichEdit edit;
        Fill(edit, 100);
        QVERIFY(AtEnd(edit));
        edit.AppendLine("nouvelle", 0, 2, true);
        QCoreApplication::processEvents();
        QVERIFY(AtEnd(edit));
        QCOMPARE(TopOf(edit).text.isEmpty(), false);
        // Dropping the oldest lines keeps the end in view.
        edit.RemoveHead(DisplayedLength("ligne 0\n") * 10);
        QCoreApplication::processEvents();
        QVERIFY(AtEnd(edit));

        // Scrolled up by the user, then brought back to the end.
        QScrollBar* bar = edit.verticalScrollBar();
        // A page up by the user stops following.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        QVERIFY(!AtEnd(edit));
        QVERIFY(!edit.FollowsEnd());
        // ScrollToEnd both moves the view and resumes following, which the next append proves.
        edit.ScrollToEnd();
        QVERIFY(AtEnd(edit));
        edit.AppendLine("derniere", 0, 1, false);
        QCoreApplication::processEvents();
        QVERIFY(AtEnd(edit));
        // Scrolled back down to the end by hand: following again.
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QVERIFY(!edit.FollowsEnd());
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        edit.AppendLine("apres", 0, 1, false);
        QCoreApplication::processEvents();
        QVERIFY(AtEnd(edit));
    }

    // Every character is found again where it is drawn, on wrapped rows too.
    void charactersAreFoundWhereTheyAreDrawn()
    {
        CChatRichEdit edit;
        Fill(edit, 10);
        std::string longLine;
        // Forty words of five or six characters, far wider than 320 pixels, so the line wraps.
        for (int i = 0; i < 40; ++i)
            longLine += "mot" + std::to_string(i) + " ";
        const int start = edit.TextLength();
        edit.AppendLine(longLine, 11, 3, true);
        edit.AppendLine("fin", 0, 1, false);
        QCoreApplication::processEvents();
        // size() - 2 is the "9" of "mot39", since the line ends with a space. It sits on a lower
        // row than the first character.
        QVERIFY(edit.CharRect(start + int(longLine.size()) - 2).top() > edit.CharRect(start).top()); // it wraps
        // Samples every seventh character, scrolling each into view first.
        for (int position = start; position < start + int(longLine.size()); position += 7) {
            edit.EnsureVisible(position);
            const QRect rect = edit.CharRect(position);
            QVERIFY(edit.viewport()->rect().contains(rect.center()));
            // A point just right of the centre must hit the character itself, not a neighbour.
            QCOMPARE(edit.PositionAt(rect.center() + QPoint(1, 0)), position);
        }
    }

    void selectingWithTheMouseAndCopying()
    {
        // Menus are answered from menuAnswers, and each prompt shown is recorded. Here answer 1
        // picks Copier and answer 2 picks Sélectionner tout.
        ScopedScriptedPrompts prompts;
        CChatRichEdit edit;
        Fill(edit, 30);
        const CChatTextModel& model = edit.Model();
        const int from = model.LineStart(25) + 2;
        const int to = model.LineStart(27) + 4;
        QWidget* viewport = edit.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, edit.CharRect(from).center() - QPoint(1, 0));
        QTest::mouseMove(viewport, edit.CharRect(to).center() - QPoint(1, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, edit.CharRect(to).center() - QPoint(1, 0));
        // The selection ends before position to, and line breaks come out as "\n".
        QCOMPARE(edit.SelectedText(), QStringLiteral("gne 25\nligne 26\nlign"));

        QApplication::clipboard()->clear();
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("gne 25\nligne 26\nlign"));

        // The context menu copies too; without a selection its copy is off.
        QApplication::clipboard()->clear();
        // Picks the first entry, Copier.
        prompts->menuAnswers.push_back(1);
        const QPoint at = edit.CharRect(from).center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menu);
        QCOMPARE(prompts->shown.back().kind, QStringLiteral("menu"));
        QCOMPARE(prompts->shown.back().menu.front().text, QStringLiteral("Copier"));
        QVERIFY(prompts->shown.back().menu.front().enabled);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("gne 25\nligne 26\nlign"));

        // The oldest lines go: the selection stays on its text.
        edit.RemoveHead(model.LineStart(5));
        QCOMPARE(edit.SelectedText(), QStringLiteral("gne 25\nligne 26\nlign"));

        // A double click takes a word; a click alone, nothing.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, edit.CharRect(model.LineStart(10) + 2).center());
        QCOMPARE(edit.SelectedText(), QStringLiteral("ligne"));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, edit.CharRect(model.LineStart(12) + 2).center());
        QVERIFY(!edit.HasSelection());
        prompts->menuAnswers.push_back(2); // "Sélectionner tout"
        // Sends the same menu event again with nothing selected: Copier is now disabled, and
        // answer 2 selects everything.
        QCoreApplication::sendEvent(viewport, &menu);
        QVERIFY(!prompts->shown.back().menu.front().enabled);
        QCOMPARE(edit.SelectedText(), edit.toPlainText());
    }

    void wheelAndKeysScroll()
    {
        CChatRichEdit edit;
        Fill(edit, 100);
        QVERIFY(AtEnd(edit));
        const TopOfView end = TopOf(edit);
        // One 120-unit notch upward scrolls away from the end.
        QWheelEvent up(QPointF(10, 10), edit.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(edit.viewport(), &up);
        QVERIFY(!AtEnd(edit));
        QVERIFY(!edit.FollowsEnd());
        QVERIFY(!(TopOf(edit) == end));
        edit.setFocus();
        // Ctrl+Home shows the first line at the top.
        QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(TopOf(edit).text, QStringLiteral("ligne 0"));
        QTest::keyClick(&edit, Qt::Key_PageDown);
        QVERIFY(TopOf(edit).text != QStringLiteral("ligne 0"));
        // Ctrl+End returns to the end and turns following back on.
        QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(AtEnd(edit));
        QVERIFY(edit.FollowsEnd());
        edit.AppendLine("nouvelle", 0, 1, false);
        QCoreApplication::processEvents();
        QVERIFY(AtEnd(edit));
    }
};

QTEST_MAIN(TestChatRichEdit)
#include "tst_chatrichedit.moc"
