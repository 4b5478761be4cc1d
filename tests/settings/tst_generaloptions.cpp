// "Options générales": the dialog shows and writes the chat options kept in
// the settings store, and the main window's command opens it.
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "framework/ChatOptions.h"
#include "framework/ScriptedPrompts.h"
#include "framework/SettingsStore.h"
#include "res/Resource.h"
#include "settings/GeneralOptionsDialog.h"
#include "spell/SpellChecker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using framework::ChatOptions;
using framework::ScopedScriptedPrompts;

namespace {

// What the store holds, "stamps readable", each 0 or 1 (-1: nothing written).
QString Stored()
{
    // Both values come from the "Options" section with -1 as the fallback, so a key that was never
    // written shows as "-1" in the string. The string form lets each data row give its expected
    // store as one column, such as "1 0".
    return QStringLiteral("%1 %2")
        .arg(framework::SettingsStore::GetProfileInt(QStringLiteral("Options"), QStringLiteral("RoomTimeStamps"), -1))
        .arg(framework::SettingsStore::GetProfileInt(QStringLiteral("Options"), QStringLiteral("ReadableColours"), -1));
}

// Searches every push button in the dialog, including those inside its button box, and returns the
// first whose label matches exactly. It returns nullptr when none matches, so QVERIFY(Button(...))
// fails whenever the French label "OK" or "Annuler" is missing.
QPushButton* Button(QDialog& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class TestGeneralOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so these tests never read or write
        // the user's real settings.
        QStandardPaths::setTestModeEnabled(true);
        // The application's own store, as the main window will name it.
        CVuroClient3App app;
        // InitInstance has to succeed before any test reads or writes the store.
        QVERIFY(app.InitInstance());
    }

    void init()
    {
        // Runs before every test function and before every data row, so each row starts from "0
        // 0". Reload then brings the ChatOptions singleton in line with the store, so values from
        // the previous row cannot leak in.
        framework::SettingsStore::WriteProfileInt(QStringLiteral("Options"), QStringLiteral("RoomTimeStamps"), 0);
        framework::SettingsStore::WriteProfileInt(QStringLiteral("Options"), QStringLiteral("ReadableColours"), 0);
        ChatOptions::Instance().Reload();
    }

    void showsTheBoxes()
    {
        CGeneralOptionsDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Options générales"));
        QStringList texts;
        // The order of Boxes() matters: index 0 is the time stamps option and index 1 is the
        // readable colours option, as the later tests assume. " [x]" marks the boxes that start
        // ticked.
        for (QCheckBox* box : dialog.Boxes())
            texts << box->text() + (box->isChecked() ? QStringLiteral(" [x]") : QString());
        // Each option's default: what the windows did before it stays unless turned on.
        QCOMPARE(texts, (QStringList{"Horodatage des lignes dans les salons", "Couleurs lisibles (contraste renforcé)",
                                     "Notifications du bureau (messages privés, mentions de votre pseudo) [x]",
                                     "Garder dans la zone de notification à la fermeture",
                                     "Journaux des conversations sur le disque [x]", "Reconnexion automatique [x]",
                                     "Rejoindre les salons de la dernière session",
                                     "Demandes de dialogue des inconnus dans une barre du salon",
                                     "Ne pas déranger : se déclarer occupé(e) pendant ce temps",
                                     "Vérification de l'orthographe (français) [x]"}));
        QVERIFY(Button(dialog, QStringLiteral("OK")));
        QVERIFY(Button(dialog, QStringLiteral("Annuler")));
    }

    void okWritesAnnulerKeeps_data()
    {
        QTest::addColumn<bool>("stamps");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored"); // after the button
        // Each row ticks the chosen boxes, presses one button, and gives the store expected
        // afterwards. The "Annuler" row ticks both boxes and still expects "0 0".
        QTest::newRow("stamps, OK") << true << false << "OK" << "1 0";
        QTest::newRow("readable, OK") << false << true << "OK" << "0 1";
        QTest::newRow("both, OK") << true << true << "OK" << "1 1";
        QTest::newRow("both, Annuler") << true << true << "Annuler" << "0 0";
    }

    void okWritesAnnulerKeeps()
    {
        QFETCH(bool, stamps);
        QFETCH(bool, readable);
        QFETCH(QString, button);
        QFETCH(QString, stored);
        // This precondition comes from init() and makes the "0 0" comparison at the end mean that
        // nothing was written.
        QCOMPARE(Stored(), QStringLiteral("0 0"));
        CGeneralOptionsDialog dialog;
        // The dialog is shown so that clicks reach the boxes and the later isVisible check means
        // the button closed it.
        dialog.show();
        QVERIFY(!dialog.Boxes().at(0)->isChecked());
        QVERIFY(!dialog.Boxes().at(1)->isChecked());
        if (stamps)
            QTest::mouseClick(dialog.Boxes().at(0), Qt::LeftButton);
        if (readable)
            QTest::mouseClick(dialog.Boxes().at(1), Qt::LeftButton);
        // The spy is created after the ticks and before the button press, so it counts only what
        // the button does. It is expected to stay empty exactly when nothing was stored, which
        // here means the "Annuler" row.
        QSignalSpy changed(&ChatOptions::Instance(), &ChatOptions::changed);
        QTest::mouseClick(Button(dialog, button), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Stored(), stored);
        // After OK the singleton matches the store: the first character gives the time stamps
        // value and the last gives the readable colours value.
        QCOMPARE(ChatOptions::Instance().RoomTimeStamps(), stored.startsWith(QLatin1Char('1')));
        QCOMPARE(ChatOptions::Instance().ReadableColours(), stored.endsWith(QLatin1Char('1')));
        QCOMPARE(changed.isEmpty(), stored == QStringLiteral("0 0"));

        // Opened again, it shows what the store holds.
        CGeneralOptionsDialog again;
        QCOMPARE(again.Boxes().at(0)->isChecked(), stored.startsWith(QLatin1Char('1')));
        QCOMPARE(again.Boxes().at(1)->isChecked(), stored.endsWith(QLatin1Char('1')));
    }

    // Without a French dictionary the spelling row says why it cannot be
    // ticked, and the choice in the store waits for a dictionary.
    void spellRowWithoutDictionary()
    {
        QTemporaryDir empty;
        // An empty temporary folder as the dictionary path makes the dialog find no dictionary.
        // The scope guard unsets the variable even when a QVERIFY returns early.
        qputenv("VURO_DICTIONARY_PATH", empty.path().toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("VURO_DICTIONARY_PATH"); });
        // The stored choice is true, so the test checks that the box still shows unticked and
        // disabled, and that OK leaves the stored true in place.
        ChatOptions::Instance().Set(ChatOptions::SpellCheckOption, true);
        {
            CGeneralOptionsDialog dialog;
            dialog.show();
            auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("SpellCheck"));
            QVERIFY(box);
            QCOMPARE(box->text(),
                     QStringLiteral("Vérification de l'orthographe (français) (aucun dictionnaire français installé)"));
            QVERIFY(!box->isEnabled());
            QVERIFY(!box->isChecked());
            QTest::mouseClick(Button(dialog, QStringLiteral("OK")), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QVERIFY(ChatOptions::Instance().Get(ChatOptions::SpellCheckOption));
        }
        qunsetenv("VURO_DICTIONARY_PATH");
        // The second half needs a real dictionary in the default folders and is skipped without
        // one.
        if (CSpellChecker::FindDictionary(CSpellChecker::DefaultFolders()).isEmpty())
            QSKIP("No French Hunspell dictionary installed (the hunspell-fr package, see scripts/setup.sh)");
        CGeneralOptionsDialog again;
        auto* box = again.findChild<QCheckBox*>(QStringLiteral("SpellCheck"));
        QCOMPARE(box->text(), QStringLiteral("Vérification de l'orthographe (français)"));
        QVERIFY(box->isEnabled());
        QVERIFY(box->isChecked());
    }

    void theMenuCommandOpensIt()
    {
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        auto* frame = app.MainWindow();
        // Command states are refreshed before the query so that the enabled flag is current.
        frame->UpdateCommandStates();
        QVERIFY(frame->CommandState(res::ID_GENERAL_OPTIONS).enabled);

        // Readable colours is set beforehand, so the second value the dialog shows is "1" rather
        // than its default.
        ChatOptions::Instance().SetReadableColours(true);
        ScopedScriptedPrompts prompts;
        QStringList seen;
        // Any modal dialog that is not the options dialog is rejected. The options dialog records
        // each box's state, ticks time stamps, unticks readable colours and accepts.
        prompts->onModal = [&](QDialog& dialog) {
            auto* options = qobject_cast<CGeneralOptionsDialog*>(&dialog);
            if (!options)
                return int(QDialog::Rejected);
            for (QCheckBox* box : options->Boxes())
                seen << QString::number(box->isChecked());
            options->Boxes().at(0)->setChecked(true);
            options->Boxes().at(1)->setChecked(false);
            options->accept();
            return options->result();
        };
        QVERIFY(frame->RouteCommand(res::ID_GENERAL_OPTIONS));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown.front().text, QStringLiteral("Options générales"));
        // These are the defaults from showsTheBoxes, except that index 1 is "1" because of the
        // SetReadableColours(true) above.
        QCOMPARE(seen, (QStringList{"0", "1", "1", "0", "1", "1", "0", "0", "0", "1"}));
        // The dialog was accepted with box 0 ticked and box 1 unticked, which gives "1 0".
        QCOMPARE(Stored(), QStringLiteral("1 0"));
    }
};

QTEST_MAIN(TestGeneralOptions)
#include "tst_generaloptions.moc"
