// The connected-users window without a server: the values a search sends
// for each age and sex entry, the order of the people found, the status line.
#include "framework/Cp1252.h"
#include "framework/DocTemplate.h"
#include "framework/ScriptedPrompts.h"
#include "lists/VuroConnectesDoc.h"
#include "lists/VuroConnectesView.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"
#include "support/FakeMainWindow.h"
#include "support/ListTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using framework::ScopedScriptedPrompts;

namespace {

// Every found user is in the same room, given in Windows-1252, so the expected lines differ only
// by pseudo; status defaults to 0.
ChatUser Found(const std::string& key, const std::string& pseudo, int sex, int status = 0)
{
    ChatUser user;
    user.key = key;
    user.pseudo = pseudo;
    user.sex = sex;
    user.status = status;
    user.room.name = "Amiti\xe9";
    user.room.number = 3;
    return user;
}

} // namespace

class TestConnectes : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeMainWindowApp> m_app;
    CVuroConnectesDoc* m_doc = nullptr;
    CVuroConnectesView* m_view = nullptr;

    // Reads the list's lines as text through the shared helper.
    QStringList ListTexts() const { return ::ListTexts(*m_view->List()); }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_app = std::make_unique<FakeMainWindowApp>();
        QVERIFY(m_app->InitInstance());
        // Every test works on the same connected-users window, number 200, opened afresh in each
        // init.
        m_doc = m_app->Open<CVuroConnectesDoc>(m_app->connectedUsers, 200);
        QVERIFY(m_doc);
        m_view = qobject_cast<CVuroConnectesView*>(m_doc->Views().front());
    }

    void cleanup()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The age box has 16 entries: positions 1 to 10 send their own position, position 0 sends -2,
    // and every position from 11 up sends -1, e.g. position 12, "60 - 65 ans", sends -1.
    void ageValues_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("value");
        QTest::newRow("any") << 0 << "Indifférent" << -2;
        QTest::newRow("first") << 1 << "5 - 10 ans" << 1;
        QTest::newRow("middle") << 5 << "25 - 30 ans" << 5;
        QTest::newRow("last numbered") << 10 << "50 - 55 ans" << 10;
        QTest::newRow("55") << 11 << "55 - 60 ans" << -1;
        QTest::newRow("60") << 12 << "60 - 65 ans" << -1;
        QTest::newRow("70") << 14 << "70 et plus..." << -1;
        QTest::newRow("others") << 15 << "Autres..." << -1;
    }

    void ageValues()
    {
        QFETCH(int, position);
        auto* ages = qobject_cast<QComboBox*>(m_view->Control(res::IDC_CONNECTES_AGE));
        QCOMPARE(ages->count(), 16);
        QTEST(ages->itemText(position), "entry");
        QTEST(AgeValue(position), "value");
    }

    // Sex positions map 0 to -2, "Femme" to 0, "Homme" to 1 and the last entry to -1.
    void sexValues_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("value");
        QTest::newRow("any") << 0 << "Indifférent" << -2;
        QTest::newRow("woman") << 1 << "Femme" << 0;
        QTest::newRow("man") << 2 << "Homme" << 1;
        QTest::newRow("unknown") << 3 << "Je ne sais pas" << -1;
    }

    void sexValues()
    {
        QFETCH(int, position);
        QTEST(qobject_cast<QComboBox*>(m_view->Control(res::IDC_CONNECTES_SEX))->itemText(position), "entry");
        QTEST(SexValue(position), "value");
    }

    void resultOrderAndStatus()
    {
        // The expected order puts the three with sex 0 first, then sex 1, then sex -1; among the
        // women, Zed, Zoé and alice come in byte order, so capitals sort before lower case.
        m_doc->OnSearchResult({Found("u1", "alice", 0), Found("u2", "Bob", -1), Found("u3", "Alain", 1),
                               Found("u4", "Zed", 0), Found("u5", "Zo\xe9", 0, 1)});
        QCOMPARE(ListTexts(), (QStringList{"Zed - (Salon Amitié - 3)", "Zoé - (Salon Amitié - 3)",
                                           "alice - (Salon Amitié - 3)", "Alain - (Salon Amitié - 3)",
                                           "Bob - (Salon Amitié - 3)"}));
        QCOMPARE(m_view->Status()->text(), QStringLiteral("5 personnes trouvées"));
        const ColorEntry* zoe = m_view->List()->GetEntry(1);
        QCOMPARE(zoe->runs[0].colour, CChatPalette::ChatColor(8)); // status before sex
        QCOMPARE(zoe->runs[1].colour, CChatPalette::ChatColor(0));
        InfoTipText tip;
        // Tips are looked up by key: Alain, sex 1, gets palette colour 1, and the unknown key u9
        // gives false.
        QVERIFY(m_doc->GetUserTip("u3", tip));
        QCOMPARE(tip.colour, CChatPalette::ChatColor(1));
        QVERIFY(!m_doc->GetUserTip("u9", tip));

        // An empty result empties the list and still counts, giving "0 personnes trouvées".
        m_doc->OnSearchResult({});
        QCOMPARE(ListTexts(), QStringList());
        QCOMPARE(m_view->Status()->text(), QStringLiteral("0 personnes trouvées"));
    }

    void twoCharactersAtLeast()
    {
        ScopedScriptedPrompts prompts;
        auto* text = qobject_cast<QLineEdit*>(m_view->Control(res::IDC_CONNECTES_TEXT));
        auto* search = qobject_cast<QPushButton*>(m_view->Control(res::IDC_CONNECTES_SEARCH));
        // Both the empty text and a lone "é" are refused, so a single accented letter counts as
        // one character.
        for (const QString& typed : {QString(), QStringLiteral("é")}) {
            text->setText(typed);
            QTest::mouseClick(search, Qt::LeftButton);
        }
        QCOMPARE(prompts->Messages().size(), 2);
        QCOMPARE(prompts->Messages().front(),
                 QStringLiteral("Vous devez entrer au moins 2 caractères pour effectuer une recherche"));
        // Refused searches leave the status at its starting text.
        QCOMPARE(m_view->Status()->text(), QStringLiteral("Aucune recherche"));
        text->setText(QStringLiteral("Zo"));
        QTest::mouseClick(search, Qt::LeftButton);
        // "Zo" passes: no third message, and the status shows the search running.
        QCOMPARE(prompts->Messages().size(), 2);
        QCOMPARE(m_view->Status()->text(), QStringLiteral("Recherche en cours..."));
    }
};

QTEST_MAIN(TestConnectes)
#include "tst_connectes.moc"
