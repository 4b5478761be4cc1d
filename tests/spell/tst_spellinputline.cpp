// Spell checking in the input lines: the words marked as one types, where
// their underline is drawn as the text scrolls, the context menu on a marked
// word, the option turning it all off, a machine without a dictionary, and
// the friends window's message line.
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "chat/ChatInputLine.h"
#include "framework/ChatOptions.h"
#include "lists/VuroAmisDoc.h"
#include "lists/VuroAmisView.h"
#include "res/Resource.h"
#include "spell/SpellChecker.h"
#include "spell/SpellHighlighter.h"

#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using framework::ChatOptions;

namespace {

QStringList Texts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

QAction* Action(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestSpellInputLine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CSpellChecker> m_checker;
    std::unique_ptr<CChatInputLine> m_line;

    CSpellHighlighter& Spelling() const { return m_line->Spelling(); }
    QStringList Marked() const { return Spelling().MarkedWords(); }

    // A point on the word of the line that starts at the position.
    QPoint On(int position) const
    {
        for (std::size_t i = 0; i < Spelling().Marks().size(); ++i)
            if (Spelling().Marks()[i].start == position)
                return {Spelling().UnderlineRects()[i].center().x(), m_line->height() / 2};
        return {};
    }

    bool NeedsDictionary()
    {
        if (CSpellChecker::FindDictionary(CSpellChecker::DefaultFolders()).isEmpty()) {
            QTest::qSkip("No French Hunspell dictionary installed (the hunspell-fr package, see scripts/setup.sh)",
                         __FILE__, __LINE__);
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("mots.txt")));
        ChatOptions::Instance().Set(ChatOptions::SpellCheckOption, true);
        m_checker = std::make_unique<CSpellChecker>(CSpellChecker::DefaultFolders(),
                                                    m_dir.filePath(QStringLiteral("mots.txt")));
        m_line = std::make_unique<CChatInputLine>();
        m_line->resize(400, m_line->sizeHint().height());
        m_line->Spelling().SetChecker(m_checker.get());
        m_line->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_line.get()));
    }

    void cleanup()
    {
        m_line.reset();
        m_checker.reset();
        ChatOptions::Instance().Set(ChatOptions::SpellCheckOption, true);
    }

    void marksAsOneTypes()
    {
        if (!NeedsDictionary())
            return;
        // The dictionary comes while the user types; the words then get their marks.
        QTest::keyClicks(m_line.get(), QStringLiteral("bonjoure tout"));
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->IsLoaded(), 60000);
        QCOMPARE(Marked(), QStringList{"bonjoure"});
        // The word being typed waits until it is left.
        QTest::keyClicks(m_line.get(), QStringLiteral(" le mond"));
        QCOMPARE(Marked(), QStringList{"bonjoure"});
        QTest::keyClick(m_line.get(), Qt::Key_Space);
        QCOMPARE(Marked(), (QStringList{"bonjoure", "mond"}));
        // Mended: the mark goes at once.
        m_line->setCursorPosition(int(m_line->text().indexOf(QLatin1String("mond")) + 4));
        QTest::keyClick(m_line.get(), Qt::Key_E);
        QCOMPARE(Marked(), QStringList{"bonjoure"});
        // Moving away from a word being typed marks it.
        m_line->end(false);
        QTest::keyClicks(m_line.get(), QStringLiteral("fautte"));
        QCOMPARE(Marked(), QStringList{"bonjoure"});
        m_line->home(false);
        QCOMPARE(Marked(), (QStringList{"bonjoure", "fautte"}));
        // Correct French with its accents and elisions is left alone.
        m_line->setText(QStringLiteral("été déjà château aujourd'hui l'école"));
        QCOMPARE(Marked(), QStringList{});
        // Names of the room's members are not words to mark.
        m_line->SetNameProvider([] { return QStringList{"Zorglubette"}; });
        m_line->setText(QStringLiteral("Zorglubette> salut Zorglubette"));
        QCOMPARE(Marked(), QStringList{});
    }

    void underlinesFollowTheScrolling()
    {
        if (!NeedsDictionary())
            return;
        m_checker->Load();
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->IsLoaded(), 60000);
        QString text = QStringLiteral("bonjoure ");
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("le ");
        text += QStringLiteral("fautte.");
        m_line->setText(text);
        m_line->home(false);
        QCOMPARE(Marked(), (QStringList{"bonjoure", "fautte"}));
        const int width = m_line->fontMetrics().horizontalAdvance(QStringLiteral("bonjoure"));

        // At the start: the first word under its text, the last far out to the right.
        m_line->repaint();
        std::vector<QRect> rects = Spelling().UnderlineRects();
        QVERIFY2(rects[0].left() >= 0 && rects[0].left() < 12, qPrintable(QString::number(rects[0].left())));
        QVERIFY(qAbs(rects[0].width() - width) <= 2);
        QVERIFY(rects[1].left() > m_line->width());

        // At the end: the first gone out to the left, the last in view, its
        // end just before the full stop and the cursor.
        m_line->end(false);
        m_line->repaint();
        rects = Spelling().UnderlineRects();
        QVERIFY2(rects[0].right() < 0, qPrintable(QString::number(rects[0].right())));
        const int cursorX = m_line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int stop = m_line->fontMetrics().horizontalAdvance(QLatin1Char('.'));
        QVERIFY(rects[1].left() > 0 && rects[1].right() < m_line->width());
        QVERIFY2(qAbs(rects[1].left() + rects[1].width() + stop - cursorX) <= 3,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(rects[1].left()).arg(rects[1].width()).arg(cursorX)));
        // Drawn: the widget paints with its marks without complaint.
        QVERIFY(!m_line->grab().isNull());
    }

    void contextMenuOnAMarkedWord()
    {
        if (!NeedsDictionary())
            return;
        m_checker->Load();
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->IsLoaded(), 60000);
        m_line->setText(QStringLiteral("bonjoure tout le monde"));
        const std::unique_ptr<QMenu> standard(m_line->createStandardContextMenu());

        // On a correct word: the line's own menu.
        m_line->setCursorPosition(10);
        const QPoint onCorrect = m_line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QCOMPARE(Texts(*Spelling().CreateContextMenu(onCorrect)), Texts(*standard));

        // On the typo: suggestions first, then the dictionary's entries, then the line's own.
        std::unique_ptr<QMenu> menu = Spelling().CreateContextMenu(On(0));
        const QStringList texts = Texts(*menu);
        const int add = int(texts.indexOf(QStringLiteral("Ajouter au dictionnaire")));
        QVERIFY2(add > 1 && add <= CSpellChecker::kMaxSuggestions + 1, qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.mid(0, add - 1).contains(QStringLiteral("bonjour")));
        QCOMPARE(texts.mid(add - 1, 4), (QStringList{"--", "Ajouter au dictionnaire", "Ignorer", "--"}));
        QCOMPARE(texts.mid(add + 3), Texts(*standard));

        // A suggestion replaces the word, in one step that one undo takes back.
        Action(*menu, QStringLiteral("bonjour"))->trigger();
        QCOMPARE(m_line->text(), QStringLiteral("bonjour tout le monde"));
        QCOMPARE(Marked(), QStringList{});
        m_line->undo();
        QCOMPARE(m_line->text(), QStringLiteral("bonjoure tout le monde"));
        // The undo is the user's edit: its word is marked once left.
        m_line->end(false);
        QCOMPARE(Marked(), QStringList{"bonjoure"});
    }

    void contextMenuAddsAndIgnores_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("file"); // the personal list afterwards
        QTest::newRow("Ajouter au dictionnaire") << "Ajouter au dictionnaire" << QByteArray("Vurotte\n");
        QTest::newRow("Ignorer") << "Ignorer" << QByteArray();
    }

    void contextMenuAddsAndIgnores()
    {
        QFETCH(QString, entry);
        QFETCH(QByteArray, file);
        if (!NeedsDictionary())
            return;
        m_checker->Load();
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->IsLoaded(), 60000);
        // Another window's line, on the same checker.
        CChatInputLine other;
        other.Spelling().SetChecker(m_checker.get());
        other.setText(QStringLiteral("Vurotte !"));
        m_line->setText(QStringLiteral("salut Vurotte"));
        QCOMPARE(Marked(), QStringList{"Vurotte"});
        QCOMPARE(other.Spelling().MarkedWords(), QStringList{"Vurotte"});

        std::unique_ptr<QMenu> menu = Spelling().CreateContextMenu(On(6));
        Action(*menu, entry)->trigger();
        QCOMPARE(Marked(), QStringList{});
        QCOMPARE(other.Spelling().MarkedWords(), QStringList{});
        QFile personal(m_dir.filePath(QStringLiteral("mots.txt")));
        QCOMPARE(personal.open(QIODevice::ReadOnly) ? personal.readAll() : QByteArray(), file);
    }

    void theOptionTurnsItOff()
    {
        if (!NeedsDictionary())
            return;
        m_checker->Load();
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->IsLoaded(), 60000);
        m_line->setText(QStringLiteral("bonjoure tout le monde"));
        QCOMPARE(Marked(), QStringList{"bonjoure"});
        const QPoint on = On(0);
        const std::unique_ptr<QMenu> standard(m_line->createStandardContextMenu());

        // Off: the marks go from the open line at once, the menu is the line's own.
        ChatOptions::Instance().Set(ChatOptions::SpellCheckOption, false);
        QCOMPARE(Marked(), QStringList{});
        QVERIFY(Spelling().UnderlineRects().empty());
        QCOMPARE(Texts(*Spelling().CreateContextMenu(on)), Texts(*standard));

        // On again: back without an edit.
        ChatOptions::Instance().Set(ChatOptions::SpellCheckOption, true);
        QCOMPARE(Marked(), QStringList{"bonjoure"});
    }

    void offNeverLoadsTheDictionary()
    {
        ChatOptions::Instance().Set(ChatOptions::SpellCheckOption, false);
        CSpellChecker fresh(CSpellChecker::DefaultFolders(), m_dir.filePath(QStringLiteral("mots.txt")));
        m_line->Spelling().SetChecker(&fresh);
        QTest::keyClicks(m_line.get(), QStringLiteral("bonjoure tout le monde "));
        std::unique_ptr<QMenu> menu = Spelling().CreateContextMenu(QPoint(10, m_line->height() / 2));
        QVERIFY(!fresh.LoadStarted());
        m_line->Spelling().SetChecker(m_checker.get());
    }

    void noDictionary()
    {
        QTemporaryDir empty;
        CSpellChecker none({empty.path()}, m_dir.filePath(QStringLiteral("mots.txt")));
        m_line->Spelling().SetChecker(&none);
        const std::unique_ptr<QMenu> standard(m_line->createStandardContextMenu());
        QTest::keyClicks(m_line.get(), QStringLiteral("bonjoure fautte chateau "));
        QCOMPARE(Marked(), QStringList{});
        QVERIFY(Spelling().UnderlineRects().empty());
        QCOMPARE(Texts(*Spelling().CreateContextMenu(QPoint(10, m_line->height() / 2))), Texts(*standard));
        QVERIFY(!m_line->grab().isNull());
        m_line->Spelling().SetChecker(m_checker.get());
    }

    void theFriendsMessageLine()
    {
        if (!NeedsDictionary())
            return;
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
        auto* doc = qobject_cast<CVuroAmisDoc*>(frame->CreateWindow(frame->templates.friends, -1, "Pierrot"));
        QVERIFY(doc);
        auto* view = qobject_cast<CVuroAmisView*>(doc->Views().front());
        auto* state = qobject_cast<QLineEdit*>(view->Control(res::IDC_AMIS_STATE_EDIT));
        QVERIFY(state);
        auto* spelling = state->findChild<CSpellHighlighter*>();
        QVERIFY(spelling);
        spelling->SetChecker(m_checker.get());
        m_checker->Load();
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->IsLoaded(), 60000);
        QTest::keyClicks(state, QStringLiteral("parti en vacanses "));
        QCOMPARE(spelling->MarkedWords(), QStringList{"vacanses"});
    }
};

QTEST_MAIN(TestSpellInputLine)
#include "tst_spellinputline.moc"
