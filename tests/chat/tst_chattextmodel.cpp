// The lines of a chat text: characters, line breaks and the style of every
// character through appends, inserts, removals and recolouring, checked
// against a plain character-by-character reference; lines split and joined
// by breaks; runs that always come back to the same form.
#include "chat/ChatTextModel.h"
#include "res/ChatPalette.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

namespace {

// Wave sizes, repeating every three characters.
constexpr int kWaveTwips[3] = {160, 190, 220};

// Computes the format a character should have at pattern index index. A rainbow walks colours 0 to
// 10 and a wave walks the three sizes. Otherwise the style's own colour and size apply.
ChatCharFormat Expected(const ChatTextStyle& style, int index)
{
    ChatCharFormat format;
    format.colour = CChatPalette::ChatColor(style.rainbow ? index % 11 : style.colour);
    format.twips = style.wave ? kWaveTwips[index % 3] : style.twips;
    format.bold = style.bold;
    return format;
}

// The text as a plain list of characters, each with its own format.
struct Reference {
    QString text;
    // One format per character of text, kept at the same length as text.
    std::vector<ChatCharFormat> formats;

    void Append(QStringView chars, const ChatTextStyle& style, int firstIndex)
    {
        for (qsizetype k = 0; k < chars.size(); ++k) {
            // A dropped character adds nothing to the text, but k still counts it, so the pattern
            // index moves past it.
            if (chars[k] == CChatTextModel::kDropped)
                continue;
            text += chars[k];
            formats.push_back(Expected(style, firstIndex + int(k)));
        }
    }
    void Insert(int position, QStringView chars, const ChatTextStyle& style)
    {
        // Clamps like the model does, so a position of -1 inserts at 0 and one past the end
        // appends.
        position = std::clamp(position, 0, int(text.size()));
        text.insert(position, chars);
        // Every inserted character takes index 0's format. This holds only because the random test
        // inserts plain styles.
        formats.insert(formats.begin() + position, std::size_t(chars.size()), Expected(style, 0));
    }
    void Remove(int position, int count)
    {
        position = std::clamp(position, 0, int(text.size()));
        // The count is cut to what lies after position. For example, removing 15 at 8 from 10
        // characters removes 2.
        count = std::clamp(count, 0, int(text.size()) - position);
        text.remove(position, count);
        formats.erase(formats.begin() + position, formats.begin() + position + count);
    }
    void SetColour(int first, int last, int colour)
    {
        // Recolours the half-open range [first, last), clipped to the text.
        for (int i = std::max(0, first); i < std::min(last, int(text.size())); ++i)
            formats[std::size_t(i)].colour = CChatPalette::ChatColor(colour);
    }
};

ChatTextStyle Style(int colour, int twips, bool rainbow, bool wave, bool bold)
{
    ChatTextStyle style;
    style.colour = colour;
    style.twips = twips;
    style.rainbow = rainbow;
    style.wave = wave;
    style.bold = bold;
    return style;
}

QString Formats(const std::vector<ChatCharFormat>& formats, int i)
{
    const ChatCharFormat& f = formats[std::size_t(i)];
    // Shows a format as "#rrggbb/190" with a trailing "b" when bold, for failure messages.
    return QStringLiteral("%1/%2%3").arg(f.colour.name()).arg(f.twips).arg(f.bold ? "b" : "");
}

// Everything the model answers agrees with the reference.
bool Agrees(const CChatTextModel& model, const Reference& reference, QString& why)
{
    if (model.PlainText() != reference.text || model.Length() != int(reference.text.size())) {
        why = QStringLiteral("text \"%1\" instead of \"%2\"").arg(model.PlainText(), reference.text);
        return false;
    }
    for (int i = 0; i < model.Length(); ++i) {
        // Wrapped in a vector so that Formats can print it.
        std::vector<ChatCharFormat> got{model.FormatAt(i)};
        if (!(got[0] == reference.formats[std::size_t(i)])) {
            why = QStringLiteral("character %1: %2 instead of %3").arg(i).arg(Formats(got, 0), Formats(reference.formats, i));
            return false;
        }
    }
    // Lines: the text between breaks, each starting where the reference says.
    int start = 0;
    int line = 0;
    // A text that ends with a break has no empty line after it, because the loop stops at the end
    // of the text.
    while (start < reference.text.size()) {
        const qsizetype lf = reference.text.indexOf(QLatin1Char('\n'), start);
        const int end = lf < 0 ? int(reference.text.size()) : int(lf);
        // A line's text excludes its break, and ended says whether a break follows.
        if (line >= model.LineCount() || model.LineStart(line) != start ||
            model.Line(line).text != QStringView(reference.text).mid(start, end - start) ||
            model.Line(line).ended != (lf >= 0)) {
            why = QStringLiteral("line %1 is not the text from %2").arg(line).arg(start);
            return false;
        }
        // Positions start to end inclusive must map to this line, so a break belongs to the line
        // it ends.
        for (int p = start; p <= end && p < reference.text.size(); ++p)
            if (model.LineAt(p) != line) {
                why = QStringLiteral("position %1 is not in line %2").arg(p).arg(line);
                return false;
            }
        // Runs cover the line and no two neighbours could be one.
        const std::vector<ChatTextRun>& runs = model.Line(line).runs;
        int covered = 0;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            // Equal neighbours could be joined, except pattern runs whose indexes do not continue
            // from one to the next.
            const bool mergeable = r > 0 && runs[r - 1].style == runs[r].style &&
                                   (!runs[r].style.IsPattern() || runs[r - 1].index + runs[r - 1].length == runs[r].index);
            if (runs[r].start != covered || runs[r].length <= 0 || mergeable) {
                why = QStringLiteral("line %1 has runs that are not canonical").arg(line);
                return false;
            }
            covered += runs[r].length;
        }
        // The runs must add up to exactly the line's Length().
        if (covered != model.Line(line).Length()) {
            why = QStringLiteral("line %1: runs cover %2 of %3 characters").arg(line).arg(covered).arg(model.Line(line).Length());
            return false;
        }
        start = end + 1;
        ++line;
    }
    // The model must not have lines past the reference's, and an empty text has none.
    if (line != model.LineCount()) {
        why = QStringLiteral("%1 lines instead of %2").arg(model.LineCount()).arg(line);
        return false;
    }
    return true;
}

} // namespace

class TestChatTextModel : public QObject {
    Q_OBJECT

private slots:
    void breaksSplitAndJoinLines()
    {
        CChatTextModel model;
        model.Append(u"abc\ndef\n", Style(1, 190, false, false, false));
        // Inserting a break splits "abc" into "abX" and "Yc".
        model.Insert(2, u"X\nY", Style(2, 220, false, false, true));
        QCOMPARE(model.PlainText(), QStringLiteral("abX\nYc\ndef\n"));
        QCOMPARE(model.LineCount(), 3);
        QCOMPARE(model.LineStart(1), 4);
        QCOMPARE(model.FormatAt(3).colour, CChatPalette::ChatColor(2)); // the inserted break
        QCOMPARE(model.FormatAt(5).colour, CChatPalette::ChatColor(1)); // "c" kept its colour
        // Each Remove in this test takes out a range that holds exactly one break, and each
        // returns 1.
        QCOMPARE(model.Remove(3, 1), 1);                                 // the break goes: one line
        QCOMPARE(model.PlainText(), QStringLiteral("abXYc\ndef\n"));
        QCOMPARE(model.LineCount(), 2);
        QCOMPARE(model.LineAt(6), 1);
        // The oldest lines go whole, and the positions count from the new first line.
        QCOMPARE(model.Remove(0, 6), 1);
        QCOMPARE(model.PlainText(), QStringLiteral("def\n"));
        QCOMPARE(model.LineStart(0), 0);
        QCOMPARE(model.Remove(0, 100), 1);
        QVERIFY(model.IsEmpty());
        // An empty model has no line for position 0.
        QCOMPARE(model.LineAt(0), -1);
    }

    void aStampInsertedThenRemovedLeavesTheSameRuns()
    {
        CChatTextModel model;
        model.Append(u"Toto> ", Style(5, 190, false, false, true));
        model.Append(u"salut tout le monde\n", Style(11, 190, true, true, true));
        const std::vector<ChatTextRun> runs = model.Line(0).runs;
        QCOMPARE(runs.size(), std::size_t(2)); // a rainbow wave is one run
        model.Insert(6, u"( 9: 5: 3) ", Style(0, 190, false, false, true));
        QCOMPARE(model.Line(0).text, QStringLiteral("Toto> ( 9: 5: 3) salut tout le monde"));
        model.Remove(6, 11);
        // Removing the stamp must rejoin the runs into exactly the two from before.
        QVERIFY(model.Line(0).runs == runs);
    }

    void recolouringSplitsARainbowWhereItChanges()
    {
        CChatTextModel model;
        model.Append(u"abcdefgh\n", Style(0, 190, true, false, false));
        // Half-open: positions 2 and 3 change.
        model.SetColour(2, 4, 8);
        QCOMPARE(model.FormatAt(1).colour, CChatPalette::ChatColor(1));
        QCOMPARE(model.FormatAt(2).colour, CChatPalette::ChatColor(8));
        QCOMPARE(model.FormatAt(3).colour, CChatPalette::ChatColor(8));
        QCOMPARE(model.FormatAt(4).colour, CChatPalette::ChatColor(4)); // the rainbow goes on where it was
        // Runs for 0 to 1, 2 to 3, and 4 to the end.
        QCOMPARE(model.Line(0).runs.size(), std::size_t(3));
    }

    // A long series of edits of every kind, each followed by a full
    // comparison with the reference.
    void editsAgreeWithAPlainReference()
    {
        // A fixed seed makes any failing step repeat the same way on every run.
        QRandomGenerator random(20240613);
        CChatTextModel model;
        Reference reference;
        // The alphabet includes é and a break, so the edits also split and join lines.
        const QString alphabet = QStringLiteral("ab cé\n");
        for (int step = 0; step < 3000; ++step) {
            const int length = model.Length();
            // Colours 0 to 12, sizes 160, 190 or 220, rainbow and wave one time in four each, bold
            // one time in two.
            const ChatTextStyle style = Style(random.bounded(13), 160 + 30 * random.bounded(3), random.bounded(4) == 0,
                                              random.bounded(4) == 0, random.bounded(2) == 0);
            QString chars;
            for (int n = random.bounded(1, 12); n > 0; --n)
                chars += alphabet.at(random.bounded(alphabet.size()));
            // Ranges from -1 to length, one past each end, so the clamping is exercised too.
            const int position = random.bounded(length + 2) - 1;
            const int count = random.bounded(15);
            QString operation;
            // Past 600 characters only head removals run, which keeps the text and each full
            // comparison short.
            switch (length > 600 ? 4 : random.bounded(5)) {
            case 0: {
                // Appends may carry dropped CRs, which count for the pattern.
                QString appended = chars;
                if (random.bounded(3) == 0)
                    appended.insert(random.bounded(appended.size() + 1), CChatTextModel::kDropped);
                // First indexes 0 to 2 start patterns mid-cycle.
                const int first = random.bounded(3);
                model.Append(appended, style, first);
                reference.Append(appended, style, first);
                operation = QStringLiteral("append");
                break;
            }
            case 1: {
                ChatTextStyle plain = style;
                // Only plain styles are inserted, matching what Reference::Insert can model.
                plain.rainbow = plain.wave = false;
                model.Insert(position, chars, plain);
                reference.Insert(position, chars, plain);
                operation = QStringLiteral("insert at %1").arg(position);
                break;
            }
            case 2:
                model.Remove(position, count);
                reference.Remove(position, count);
                operation = QStringLiteral("remove %1 at %2").arg(count).arg(position);
                break;
            case 3:
                model.SetColour(position, position + count, style.colour);
                reference.SetColour(position, position + count, style.colour);
                operation = QStringLiteral("colour %1..%2").arg(position).arg(position + count);
                break;
            default:
                // Counts 0 to 14 remove 0 to 280 positions from the head.
                model.Remove(0, count * 20);
                reference.Remove(0, count * 20);
                operation = QStringLiteral("remove the first %1").arg(count * 20);
                break;
            }
            QString why;
            QVERIFY2(Agrees(model, reference, why),
                     qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(operation, why)));
        }
    }
};

QTEST_MAIN(TestChatTextModel)
#include "tst_chattextmodel.moc"
