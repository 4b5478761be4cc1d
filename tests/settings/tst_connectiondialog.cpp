// The connection settings dialog as a user drives it: the fields it shows,
// the messages of a missing field, the profiles and aliases it keeps, and
// the Config.ini it leaves behind (or does not) when it closes. Then the main
// window's command, which logs in with what the dialog collected.
#include "app/SessionFrame.h"
#include "app/VuroClient3App.h"
#include "config/ConfigFile.h"
#include "config/FileHelpers.h"
#include "controls/ColorListBox.h"
#include "framework/Cp1252.h"
#include "framework/ScriptedPrompts.h"
#include "res/ChatPalette.h"
#include "res/Resource.h"
#include "settings/ConnectionDialog.h"
#include "support/ListTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using framework::FromCp1252;
using framework::ScopedScriptedPrompts;
using D = CConnectionDialog;

namespace {

// Converts a QString to CP1252 for comparing with stored settings, which hold text in that
// encoding.
std::string Cp(const QString& text)
{
    return framework::ToCp1252(text);
}

// Town and friends message are fixed; sex and age default to 1 and 30, values that later tests
// compare after a save.
AliasEntry MakeAlias(const char* pseudo, int sex = 1, int age = 30)
{
    AliasEntry alias;
    alias.pseudo = pseudo;
    alias.sex = sex;
    alias.age = age;
    alias.town = "Lyon";
    alias.friendsMessage = "Coucou";
    return alias;
}

// The password is "pw-" plus the login, so a test can tell which profile's password a selection
// shows; aliases fill slots 0, 1, 2 and so on in the given order.
UserProfile MakeProfile(const char* login, std::initializer_list<AliasEntry> aliases)
{
    UserProfile profile;
    profile.login = login;
    profile.password = std::string("pw-") + login;
    int i = 0;
    for (const AliasEntry& alias : aliases)
        profile.aliases[std::size_t(i++)] = alias;
    return profile;
}

// Reads the Config.ini of the current folder, which init() makes a fresh temporary folder; a
// missing or unreadable file gives empty bytes.
QByteArray FileBytes()
{
    QFile file(QString::fromLatin1(ConfigFile::kDefaultFileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses Config.ini with the same reader class the application uses, so tests compare saved values
// rather than raw bytes.
ConnectionSettings ReadBack()
{
    ConnectionSettings settings;
    ConfigFile().ReadSettings(ConfigFile::kDefaultFileName, settings);
    return settings;
}

// One run of the dialog, shown offscreen and driven by the test.
struct DialogRun {
    // Declared before dialog, so the record exists when the dialog is constructed from it.
    ConnectionSettings record;
    D dialog{record};

    // The record starts with one empty profile, and OnInitDialog runs before show(); the tests
    // then find the controls filled from the current folder's Config.ini, or with defaults when
    // there is none.
    DialogRun()
    {
        record.profiles.emplace_back();
        dialog.OnInitDialog();
        dialog.show();
    }

    // Controls are found by an object name equal to the decimal control id; qFatal stops the run
    // when one is absent, so a wrong id fails at once instead of going on with a null pointer.
    template <class W>
    W* Get(int id) const
    {
        W* widget = dialog.findChild<W*>(QString::number(id));
        if (!widget)
            qFatal("control %d missing", id);
        return widget;
    }
    QLineEdit* Edit(int id) const { return Get<QLineEdit>(id); }
    void Type(int id, const QString& text) const { Edit(id)->setText(text); }
    void Click(int id) const { Get<QPushButton>(id)->click(); }

    // Fills every field an alias needs.
    void Fill(const QString& login, const QString& alias, const QString& password = QStringLiteral("secret"),
              const QString& age = QStringLiteral("25"), int sexEntry = 1) const
    {
        Type(D::IDC_LOGIN, login);
        Type(D::IDC_ALIAS, alias);
        Type(D::IDC_PASSWORD, password);
        Type(D::IDC_AGE, age);
        // sexEntry is a combo index, not a stored sex: the tests show index 0 saved as sex 1
        // ("Homme"), index 1 read from "Femme", and index 2 coloured as not given.
        Get<QComboBox>(D::IDC_SEX)->setCurrentIndex(sexEntry);
        Type(D::IDC_TOWN, QStringLiteral("Besançon"));
    }

    // The list entries' texts in display order, decoded from CP1252.
    QStringList ListTexts() const { return ::ListTexts(*dialog.List()); }

    // A user's click on the entry with that text.
    bool Select(const QString& text) const
    {
        CColorListBox* list = dialog.List();
        for (int i = 0; i < list->GetCount(); ++i)
            if (FromCp1252(list->GetText(i)) == text) {
                // Clicks the centre of the item's rectangle on the viewport, so the dialog reacts
                // as to a real selection; the result is whether that entry is then selected, and
                // false when no entry has the text.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(i).center());
                return list->GetCurSel() == i;
            }
        return false;
    }
};

} // namespace

class TestConnectionDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Writes a Config.ini with the given profiles and fixed servers before a dialog opens; a
    // failed QVERIFY here returns only from this helper, but the failure is still recorded for the
    // test.
    void WriteConfig(std::vector<UserProfile> profiles)
    {
        ConnectionSettings settings;
        settings.htmlServer = "www9.razovevo.fr";
        settings.chatServer = "chat12.razovevo.fr";
        settings.profiles = std::move(profiles);
        QVERIFY(ConfigFile().WriteSettings(ConfigFile::kDefaultFileName, settings));
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps the standard locations apart from the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QGuiApplication::setApplicationDisplayName(QStringLiteral("VuroClient3"));
    }

    void init()
    {
        // Every test works in a new temporary folder made current, so the Config.ini that the
        // dialog reads and writes starts absent.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }

    void firstOpeningShowsAnEmptyProfile()
    {
        // Opened twenty times, so the server choice is checked over many openings rather than on a
        // single pick.
        for (int run = 0; run < 20; ++run) {
            DialogRun r;
            QCOMPARE(r.dialog.windowTitle(), QStringLiteral("Connection au Chat"));
            for (int id : {D::IDC_LOGIN, D::IDC_ALIAS, D::IDC_PASSWORD, D::IDC_AGE, D::IDC_TOWN, D::IDC_PROXY_HOST,
                           D::IDC_PROXY_PORT})
                QVERIFY(r.Edit(id)->text().isEmpty());
            QCOMPARE(r.Edit(D::IDC_FRIENDS_MESSAGE)->text(), QStringLiteral("En ligne avec VuroClient3"));
            QVERIFY(r.Get<QCheckBox>(D::IDC_NOTIFY_FRIENDS)->isChecked());
            QVERIFY(!r.Get<QCheckBox>(D::IDC_USE_PROXY)->isChecked());
            QCOMPARE(r.Get<QComboBox>(D::IDC_SEX)->currentText(), QStringLiteral("Je ne sais pas :)"));
            QCOMPARE(r.dialog.List()->GetCount(), 0);
            // A server of each list, never one of the first two or last two.
            for (auto [id, count] : {std::pair{D::IDC_WEB_SERVER, 40}, std::pair{D::IDC_CHAT_SERVER, 53}}) {
                auto* box = r.Get<QComboBox>(id);
                QCOMPARE(box->count(), count);
                QVERIFY2(box->currentIndex() >= 2 && box->currentIndex() <= count - 3,
                         qPrintable(QString::number(box->currentIndex())));
                QCOMPARE(box->currentText(), box->itemText(box->currentIndex()));
                QVERIFY(box->currentText().endsWith(QStringLiteral(".razovevo.fr")));
            }
        }
    }

    void newProfileOnOk()
    {
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // Empty alias, password "mdp", age 41 and sex index 0, which is stored as sex 1.
        r.Fill(QStringLiteral("jean"), QString(), QStringLiteral("mdp"), QStringLiteral("41"), 0);
        // The servers are typed as edit text, so the combos accept values outside their lists,
        // including an address with a port.
        r.Get<QComboBox>(D::IDC_WEB_SERVER)->setEditText(QStringLiteral("127.0.0.1:8080"));
        r.Get<QComboBox>(D::IDC_CHAT_SERVER)->setEditText(QStringLiteral("chat7.razovevo.fr"));
        r.Get<QCheckBox>(D::IDC_NOTIFY_FRIENDS)->setChecked(false);
        r.Type(D::IDC_FRIENDS_MESSAGE, QStringLiteral("Là à 20 h"));
        // With every field valid, OK shows no message, accepts, hides the dialog and writes
        // Config.ini.
        r.Click(D::IDC_OK);
        QVERIFY(prompts->shown.empty());
        QCOMPARE(r.dialog.result(), int(QDialog::Accepted));
        QVERIFY(!r.dialog.isVisible());
        // The alias left empty is the login; it shows in its field too.
        QCOMPARE(r.Edit(D::IDC_ALIAS)->text(), QStringLiteral("jean"));

        const ConnectionSettings saved = ReadBack();
        QCOMPARE(saved.htmlServer, std::string("127.0.0.1:8080"));
        QCOMPARE(saved.chatServer, std::string("chat7.razovevo.fr"));
        QCOMPARE(saved.profiles.size(), std::size_t(1));
        const UserProfile& profile = saved.profiles.front();
        QCOMPARE(profile.login, std::string("jean"));
        QCOMPARE(profile.password, std::string("mdp"));
        QCOMPARE(profile.aliases[0].pseudo, std::string("jean"));
        QCOMPARE(profile.aliases[0].age, 41);
        QCOMPARE(profile.aliases[0].sex, 1);
        QCOMPARE(profile.aliases[0].town, Cp(QStringLiteral("Besançon")));
        QCOMPARE(profile.aliases[0].friendsMessage, Cp(QStringLiteral("Là à 20 h")));
        // Unchecking the notify-friends box is saved as invisible.
        QVERIFY(profile.aliases[0].invisible);
        QVERIFY(profile.aliases[1].pseudo.empty());
        // The password is stored scrambled.
        QVERIFY(!FileBytes().contains("mdp"));
        // Sex index 0 is written as "Homme", with CRLF line ends.
        QVERIFY(FileBytes().contains("0-Sexe=Homme\r\n"));

        // The caller's record: the collected alias and the servers.
        QCOMPARE(r.record.profiles.front().login, std::string("jean"));
        QCOMPARE(r.record.profiles.front().aliases[0].pseudo, std::string("jean"));
        QCOMPARE(r.record.htmlServer, std::string("127.0.0.1:8080"));
        QCOMPARE(r.record.chatServer, std::string("chat7.razovevo.fr"));

        // Opened again, it shows that profile as the default one.
        DialogRun again;
        QCOMPARE(again.ListTexts(), QStringList{QStringLiteral("jean (Défaut)")});
        QCOMPARE(again.Edit(D::IDC_LOGIN)->text(), QStringLiteral("jean"));
        QCOMPARE(again.Edit(D::IDC_PASSWORD)->text(), QStringLiteral("mdp"));
        QCOMPARE(again.Edit(D::IDC_AGE)->text(), QStringLiteral("41"));
        QCOMPARE(again.Get<QComboBox>(D::IDC_WEB_SERVER)->currentText(), QStringLiteral("127.0.0.1:8080"));
        QVERIFY(!again.Get<QCheckBox>(D::IDC_NOTIFY_FRIENDS)->isChecked());
        QCOMPARE(again.Edit(D::IDC_PROXY_PORT)->text(), QString());
        // The only entry is selected, and a proxy port never set shows as an empty field rather
        // than "0".
        QCOMPARE(again.dialog.List()->GetCurSel(), 0);
    }

    void missingFields_data()
    {
        // Rows give login, password, age, the proxy box and port, and the expected messages in
        // order: age "0" is accepted while "00" and words are not, and port 65536 counts as
        // missing, like an empty port.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("proxyPort");
        QTest::addColumn<QStringList>("messages");
        const QString pseudo = QStringLiteral("Vous devez entrer un pseudo !!!");
        const QString password = QStringLiteral("Vous devez entrer un password !!!");
        const QString age = QStringLiteral("Vous devez entrer un age !!!");
        const QString host = QStringLiteral("Vous devez entrer une adresse pour le proxy !!!");
        const QString port = QStringLiteral("Vous devez entrer un port pour le proxy !!!");
        QTest::newRow("all fine") << "paul" << "pw" << "33" << false << "" << QStringList{};
        QTest::newRow("age 0 typed") << "paul" << "pw" << "0" << false << "" << QStringList{};
        QTest::newRow("everything missing, field order") << "" << "" << "" << false << "" << QStringList{pseudo, password, age};
        QTest::newRow("age not a number") << "paul" << "pw" << "vingt" << false << "" << QStringList{age};
        QTest::newRow("age 00") << "paul" << "pw" << "00" << false << "" << QStringList{age};
        QTest::newRow("proxy without address or port") << "paul" << "pw" << "33" << true << "" << QStringList{host, port};
        QTest::newRow("proxy port 65536 is 0") << "paul" << "" << "33" << true << "65536" << QStringList{password, host, port};
    }

    void missingFields()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, age);
        QFETCH(bool, proxy);
        QFETCH(QString, proxyPort);
        QFETCH(QStringList, messages);
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // The alias is left empty, so it falls back to the login as in newProfileOnOk.
        r.Fill(login, QString(), password, age);
        r.Get<QCheckBox>(D::IDC_USE_PROXY)->setChecked(proxy);
        r.Type(D::IDC_PROXY_PORT, proxyPort);
        // Apply checks login, password, age, proxy host and proxy port, in that order, with one
        // message for each missing field.
        r.Click(D::IDC_APPLY);
        QCOMPARE(prompts->Messages(), messages);
        // Apply stores only a complete alias.
        QCOMPARE(r.dialog.Settings().profiles.size(), std::size_t(messages.isEmpty() ? 1 : 0));
        QCOMPARE(r.dialog.List()->GetCount(), messages.isEmpty() ? 1 : 0);
        // Apply alone never writes Config.ini, whether or not the alias was stored.
        QVERIFY(!QFile::exists(QString::fromLatin1(ConfigFile::kDefaultFileName)));
    }

    void aliasesOfOneLogin()
    {
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // Mixed case and an accented name, with sexes given as combo indices, check the sort order
        // and the colours below.
        const QStringList names = {"Zoé", "alpha", "Bravo", "charlie", "Delta", "echo"};
        const int sexes[] = {1, 0, 2, 1, 0, 2};
        for (int i = 0; i < names.size(); ++i) {
            r.Fill(QStringLiteral("marc"), names[i], QStringLiteral("pw"), QStringLiteral("20"), sexes[i]);
            r.Click(D::IDC_APPLY);
        }
        QVERIFY(prompts->shown.empty());
        // Sorted by text whatever the profile order; the first stored is the default.
        QCOMPARE(r.ListTexts(), (QStringList{"alpha", "Bravo", "charlie", "Delta", "echo", "Zoé (Défaut)"}));
        // Coloured by sex: man blue, woman pink, not given gold.
        const ColorEntry* alpha = r.dialog.List()->GetEntry(0);
        const ColorEntry* bravo = r.dialog.List()->GetEntry(1);
        const ColorEntry* charlie = r.dialog.List()->GetEntry(2);
        QCOMPARE(alpha->runs.front().colour, CChatPalette::ChatColor(1));
        QCOMPARE(bravo->runs.front().colour, CChatPalette::ChatColor(10));
        QCOMPARE(charlie->runs.front().colour, CChatPalette::ChatColor(3));
        // The last one stored is current and selected.
        QCOMPARE(r.dialog.List()->GetCurSel(), 4);

        // A seventh alias is refused and changes nothing.
        r.Fill(QStringLiteral("marc"), QStringLiteral("foxtrot"));
        r.Click(D::IDC_APPLY);
        QCOMPARE(prompts->Messages(), QStringList{QStringLiteral("Impossible de sauvegarder plus de 6 Alias par pseudo !")});
        QCOMPARE(r.dialog.List()->GetCount(), 6);
        QCOMPARE(r.dialog.Settings().profiles.size(), std::size_t(1));

        // The same alias under the same login is replaced in place.
        r.Fill(QStringLiteral("marc"), QStringLiteral("Bravo"), QStringLiteral("neuf"), QStringLiteral("44"), 1);
        r.Click(D::IDC_APPLY);
        // Still one message: the replacement raises none.
        QCOMPARE(prompts->Messages().size(), 1);
        const UserProfile& profile = r.dialog.Settings().profiles.front();
        QCOMPARE(profile.aliases[2].pseudo, std::string("Bravo"));
        QCOMPARE(profile.aliases[2].age, 44);
        QCOMPARE(profile.password, std::string("neuf"));
        // CurrentAlias is the slot in the profile, not the list position: the replaced alias is
        // slot 2 but list entry 1.
        QCOMPARE(r.dialog.CurrentAlias(), 2);

        // Selecting an entry shows its alias.
        QVERIFY(r.Select(QStringLiteral("Delta")));
        // The alias in slot 4 shows its stored age 20 and sex index 0.
        QCOMPARE(r.Edit(D::IDC_ALIAS)->text(), QStringLiteral("Delta"));
        QCOMPARE(r.Edit(D::IDC_AGE)->text(), QStringLiteral("20"));
        QCOMPARE(r.Get<QComboBox>(D::IDC_SEX)->currentIndex(), 0);
        QCOMPARE(r.dialog.CurrentAlias(), 4);
        QVERIFY(r.Select(QStringLiteral("Zoé (Défaut)")));
        QCOMPARE(r.Edit(D::IDC_ALIAS)->text(), QStringLiteral("Zoé"));
    }

    void aliasOfAnotherLogin_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes renames that profile") << true;
        QTest::newRow("no keeps the list") << false;
    }

    void aliasOfAnotherLogin()
    {
        QFETCH(bool, yes);
        // Profile "anne" holds "Annette" in slot 1, with age 30 from MakeAlias.
        WriteConfig({MakeProfile("anne", {MakeAlias("Nana", 0), MakeAlias("Annette", 0)})});
        ScopedScriptedPrompts prompts;
        // The scripted answer to the one yes/no question the apply raises.
        prompts->yesNoAnswers = {yes};
        DialogRun r;
        r.Fill(QStringLiteral("bertrand"), QStringLiteral("Annette"), QStringLiteral("pw"), QStringLiteral("52"));
        r.Click(D::IDC_APPLY);
        QCOMPARE(prompts->Messages(),
                 QStringList{QStringLiteral("Cet alias est déjà associé à un pseudo principal !\n"
                                            "Voulez vous modifier ce pseudo comme indiqué ?")});
        QCOMPARE(prompts->shown.front().kind, QStringLiteral("question"));
        const auto& profiles = r.dialog.Settings().profiles;
        QCOMPARE(profiles.size(), std::size_t(1));
        // Yes renames the existing profile to the typed login and updates slot 1 with age 52; no
        // leaves the profile as it was and the current alias at slot 0.
        QCOMPARE(profiles.front().login, std::string(yes ? "bertrand" : "anne"));
        QCOMPARE(profiles.front().aliases[1].age, yes ? 52 : 30);
        QCOMPARE(r.dialog.CurrentAlias(), yes ? 1 : 0);
    }

    void defaultGoesFirstInTheFile()
    {
        WriteConfig({MakeProfile("a", {MakeAlias("A0")}), MakeProfile("b", {MakeAlias("B0")}),
                     MakeProfile("c", {MakeAlias("C0"), MakeAlias("C1", 0), MakeAlias("C2")}),
                     MakeProfile("d", {MakeAlias("D0")})});
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // On opening, the first profile's first alias is the default, and the entries are sorted
        // by text.
        QCOMPARE(r.ListTexts(), (QStringList{"A0 (Défaut)", "B0", "C0", "C1", "C2", "D0"}));
        QVERIFY(r.Select(QStringLiteral("C1")));
        QCOMPARE(r.Edit(D::IDC_LOGIN)->text(), QStringLiteral("c"));
        QCOMPARE(r.Edit(D::IDC_PASSWORD)->text(), QStringLiteral("pw-c"));
        r.Click(D::IDC_MAKE_DEFAULT);
        QCOMPARE(r.ListTexts(), (QStringList{"A0", "B0", "C0", "C1 (Défaut)", "C2", "D0"}));
        r.Click(D::IDC_OK);
        QVERIFY(prompts->shown.empty());

        // Cyclic order from the default profile; its default alias in slot 0.
        const ConnectionSettings saved = ReadBack();
        QStringList logins;
        for (const UserProfile& profile : saved.profiles)
            logins << QString::fromStdString(profile.login);
        // The save starts from the default's profile and goes round: c, d, then a and b; inside it
        // the default alias moves to slot 0 and the others follow in their former order, C1, C0,
        // C2.
        QCOMPARE(logins, (QStringList{"c", "d", "a", "b"}));
        QCOMPARE(saved.profiles[0].aliases[0].pseudo, std::string("C1"));
        QCOMPARE(saved.profiles[0].aliases[0].sex, 0);
        QCOMPARE(saved.profiles[0].aliases[1].pseudo, std::string("C0"));
        QCOMPARE(saved.profiles[0].aliases[2].pseudo, std::string("C2"));
        // The Connection section comes first, then User sections numbered from 0 in save order.
        QVERIFY(FileBytes().startsWith("[Connection]\r\n"));
        QVERIFY(FileBytes().contains("[User0]\r\nLogin=c\r\n"));
        // The caller's record starts with the default alias, and the chat server is the one
        // WriteConfig wrote, untouched.
        QCOMPARE(r.record.profiles.front().aliases[0].pseudo, std::string("C1"));
        QCOMPARE(r.record.chatServer, std::string("chat12.razovevo.fr"));

        // The next opening starts on it.
        DialogRun again;
        QCOMPARE(again.ListTexts(), (QStringList{"A0", "B0", "C0", "C1 (Défaut)", "C2", "D0"}));
        QCOMPARE(again.Edit(D::IDC_ALIAS)->text(), QStringLiteral("C1"));
    }

    void deleting()
    {
        WriteConfig({MakeProfile("a", {MakeAlias("A0"), MakeAlias("A1"), MakeAlias("A2")}),
                     MakeProfile("b", {MakeAlias("B0")}), MakeProfile("c", {MakeAlias("C0")})});
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // The default is A1; deleting A0 before it keeps A1 the default.
        QVERIFY(r.Select(QStringLiteral("A1")));
        r.Click(D::IDC_MAKE_DEFAULT);
        QVERIFY(r.Select(QStringLiteral("A0")));
        r.Click(D::IDC_DELETE);
        // Deleting A0 moves A1 into slot 0 and keeps it the default.
        QCOMPARE(r.ListTexts(), (QStringList{"A1 (Défaut)", "A2", "B0", "C0"}));
        // The alias after the deleted one is shown.
        QCOMPARE(r.Edit(D::IDC_ALIAS)->text(), QStringLiteral("A1"));
        // Deleting the default alias when it is the last: the one before takes over.
        QVERIFY(r.Select(QStringLiteral("A2")));
        r.Click(D::IDC_MAKE_DEFAULT);
        r.Click(D::IDC_DELETE);
        QCOMPARE(r.ListTexts(), (QStringList{"A1 (Défaut)", "B0", "C0"}));
        QCOMPARE(r.Edit(D::IDC_ALIAS)->text(), QStringLiteral("A1"));

        // The only alias of a profile: the profile goes, the next one is current and default.
        QVERIFY(r.Select(QStringLiteral("B0")));
        r.Click(D::IDC_DELETE);
        // Deleting the only alias of b removes the profile; c becomes current and takes the
        // default mark from A1.
        QCOMPARE(r.ListTexts(), (QStringList{"A1", "C0 (Défaut)"}));
        QCOMPARE(r.Edit(D::IDC_LOGIN)->text(), QStringLiteral("c"));
        // The last profile: the first one follows it.
        r.Click(D::IDC_DELETE);
        QCOMPARE(r.ListTexts(), (QStringList{"A1 (Défaut)"}));
        QCOMPARE(r.Edit(D::IDC_LOGIN)->text(), QStringLiteral("a"));
        r.Click(D::IDC_OK);
        QVERIFY(prompts->shown.empty());
        // Only profile a remains, with A1 in slot 0 and slot 1 empty.
        ConnectionSettings saved = ReadBack();
        QCOMPARE(saved.profiles.size(), std::size_t(1));
        QCOMPARE(saved.profiles[0].aliases[0].pseudo, std::string("A1"));
        QVERIFY(saved.profiles[0].aliases[1].pseudo.empty());

        // "Effacer tout", then closing with empty fields: messages, and a file without profiles.
        DialogRun all;
        // Delete all empties the list and resets the fields to their defaults, including the
        // friends message.
        all.Click(D::IDC_DELETE_ALL);
        QCOMPARE(all.dialog.List()->GetCount(), 0);
        QVERIFY(all.Edit(D::IDC_LOGIN)->text().isEmpty());
        QCOMPARE(all.Edit(D::IDC_FRIENDS_MESSAGE)->text(), QStringLiteral("En ligne avec VuroClient3"));
        all.Click(D::IDC_OK);
        // OK with empty fields shows three messages (pseudo, password and age, as in
        // missingFields) and still writes the file, now without any User section.
        QCOMPARE(prompts->Messages().size(), 3);
        saved = ReadBack();
        QVERIFY(saved.profiles.empty());
        QVERIFY(!FileBytes().contains("[User"));
    }

    void closingWays_data()
    {
        // The close box and a double click save; Annuler and Escape do not; the close box still
        // gives Rejected.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<int>("result");
        QTest::newRow("close box") << "close" << true << int(QDialog::Rejected);
        QTest::newRow("double click") << "double click" << true << int(QDialog::Accepted);
        QTest::newRow("Annuler") << "cancel" << false << int(QDialog::Rejected);
        QTest::newRow("Escape") << "escape" << false << int(QDialog::Rejected);
    }

    void closingWays()
    {
        QFETCH(QString, how);
        QFETCH(bool, saves);
        QFETCH(int, result);
        WriteConfig({MakeProfile("a", {MakeAlias("A0")}), MakeProfile("b", {MakeAlias("B0", 0)})});
        // A section of another name: any rewrite drops it.
        QFile file(QString::fromLatin1(ConfigFile::kDefaultFileName));
        QVERIFY(file.open(QIODevice::Append));
        file.write("[Autre]\r\nx=1\r\n\r\n");
        file.close();
        // The exact bytes, extra section included, so a close that does not save can be checked to
        // leave the file untouched.
        const QByteArray before = FileBytes();
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // Typed into the alias shown on opening, A0.
        r.Type(D::IDC_TOWN, QStringLiteral("Rennes"));
        r.Type(D::IDC_AGE, QStringLiteral("31"));
        if (how == QLatin1String("close")) {
            r.dialog.close();
        } else if (how == QLatin1String("double click")) {
            // The first click selects the entry, which shows its alias.
            CColorListBox* list = r.dialog.List();
            // Double-clicking entry 1 (B0) selects it and then closes with Accepted.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(1).center());
        } else if (how == QLatin1String("cancel")) {
            r.Click(D::IDC_CANCEL);
        } else {
            QTest::keyClick(r.Edit(D::IDC_TOWN), Qt::Key_Escape);
        }
        QVERIFY(!r.dialog.isVisible());
        QCOMPARE(r.dialog.result(), result);
        QVERIFY(prompts->shown.empty());
        if (how == QLatin1String("close")) {
            // The close box saves what was typed into the alias shown.
            QCOMPARE(ReadBack().profiles.front().aliases[0].town, std::string("Rennes"));
            QCOMPARE(ReadBack().profiles.front().aliases[0].age, 31);
        } else if (saves) {
            // After the double click the saved file starts with B0, which keeps the town "Lyon"
            // from MakeAlias, and the caller's record starts with B0 too.
            QCOMPARE(ReadBack().profiles.front().aliases[0].town, std::string("Lyon"));
            QCOMPARE(r.record.profiles.front().aliases[0].pseudo, std::string("B0"));
        }
        if (saves) {
            // Any save rewrites the whole file, dropping the [Autre] section and keeping both
            // profiles.
            QVERIFY(!FileBytes().contains("[Autre]"));
            QCOMPARE(ReadBack().profiles.size(), std::size_t(2));
        } else {
            // Annuler and Escape leave the file byte for byte as it was.
            QCOMPARE(FileBytes(), before);
        }
    }

    void oddTextKeepsTheFileWhole()
    {
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // Pasted text with line breaks, and an attempt at a section header.
        r.Fill(QStringLiteral("lea"), QStringLiteral("Léa"), QStringLiteral("p=w"));
        r.Type(D::IDC_TOWN, QStringLiteral("Paris\n[User9]\nLogin=intrus"));
        r.Type(D::IDC_FRIENDS_MESSAGE, QStringLiteral("a\r\nb ☺"));
        r.Click(D::IDC_OK);
        QVERIFY(prompts->shown.empty());
        const ConnectionSettings saved = ReadBack();
        QCOMPARE(saved.profiles.size(), std::size_t(1));
        QCOMPARE(saved.profiles[0].password, std::string("p=w"));
        QCOMPARE(saved.profiles[0].aliases[0].pseudo, Cp(QStringLiteral("Léa")));
        // Each CR and LF becomes a space, so pasted text cannot start a section or key of its own
        // in the file.
        QCOMPARE(saved.profiles[0].aliases[0].town, std::string("Paris [User9] Login=intrus"));
        // The symbol outside CP1252 is stored as '?'.
        QCOMPARE(saved.profiles[0].aliases[0].friendsMessage, std::string("a  b ?"));
        // Passwords that Config.ini cannot hold cannot be typed.
        QCOMPARE(r.Edit(D::IDC_PASSWORD)->maxLength(), 255);
    }

    void damagedFile()
    {
        // A profile without any alias, stray bytes, a port out of range.
        QFile file(QString::fromLatin1(ConfigFile::kDefaultFileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first User section has a login but no alias, a NUL byte follows, and the Connection
        // section holds a key without '=' and a port that does not fit 16 bits.
        QByteArray bytes("[User0]\r\nLogin=x\r\n");
        bytes.append('\0');
        bytes.append("\xff\x01 garbage\r\n[Connection]\r\nPortProxy=99999999\r\nServeurHTML\r\n"
                     "[User1]\r\nLogin=y\r\n0-Pseudo=Yann\r\n0-Sexe=Femme\r\n");
        file.write(bytes);
        file.close();
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // Only aliases make list entries, so the alias-less first profile shows no entry, yet its
        // login is shown as the current profile.
        QCOMPARE(r.ListTexts(), QStringList{"Yann"});
        QCOMPARE(r.Edit(D::IDC_LOGIN)->text(), QStringLiteral("x"));
        QVERIFY(r.Edit(D::IDC_ALIAS)->text().isEmpty());
        // "Effacer" on the profile shown, which has no alias: the profile goes.
        r.Click(D::IDC_DELETE);
        QCOMPARE(r.ListTexts(), QStringList{"Yann (Défaut)"});
        QCOMPARE(r.Edit(D::IDC_LOGIN)->text(), QStringLiteral("y"));
        // "Femme" is loaded as sex index 1.
        QCOMPARE(r.Get<QComboBox>(D::IDC_SEX)->currentIndex(), 1);
        // That profile has no password: OK says so, and saves the list all the same.
        r.Click(D::IDC_OK);
        QCOMPARE(prompts->Messages(), QStringList{"Vous devez entrer un password !!!"});
        const ConnectionSettings saved = ReadBack();
        QCOMPARE(saved.profiles.size(), std::size_t(1));
        QCOMPARE(saved.profiles[0].login, std::string("y"));
        // The port is kept as 16 bits: 99999999 mod 65536 = 57599, and that value is written back.
        QCOMPARE(saved.proxyPort, std::uint16_t(99999999 & 0xFFFF));
    }

    // Where Config.ini cannot be written the dialog says why, keeps the file
    // and what was typed, and stays open; then either the cause is gone and
    // the same button saves, or Annuler (or Escape) closes without saving.
    void failedSaveSaysWhyAndKeepsTheDialog_data()
    {
        // setup makes Config.ini unwritable, how is the action that saves, reason is the expected
        // cause, and then is what follows the failure.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("then");
        QTest::newRow("Config.ini is a folder, OK") << "folder" << "ok" << "Config.ini est un dossier" << "retry";
        QTest::newRow("Config.ini is a pipe, OK, Annuler")
            << "pipe" << "ok" << "Config.ini n'est pas un fichier" << "cancel";
        QTest::newRow("Config.ini is a pipe, close box") << "pipe" << "close" << "Config.ini n'est pas un fichier"
                                                         << "retry";
        QTest::newRow("full disk, close box") << "full disk" << "close" << "disque plein" << "retry";
        QTest::newRow("full disk, OK, Escape") << "full disk" << "ok" << "disque plein" << "escape";
        QTest::newRow("dangling link into a missing folder, double click")
            << "dangling link" << "double click" << "dossier introuvable" << "retry";
        QTest::newRow("link to itself, double click, Annuler")
            << "loop" << "double click" << "lien symbolique invalide" << "cancel";
        QTest::newRow("read-only folder, OK") << "read-only folder" << "ok" << "dossier en lecture seule" << "retry";
    }

    void failedSaveSaysWhyAndKeepsTheDialog()
    {
        QFETCH(QString, setup);
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QFETCH(QString, then);
        // Root ignores folder permissions, so that row cannot fail when run as root.
        if (setup == QLatin1String("read-only folder") && ::geteuid() == 0)
            QSKIP("root may write in any folder");
        const QString name = QString::fromLatin1(ConfigFile::kDefaultFileName);
        if (setup == QLatin1String("folder")) {
            // A folder named Config.ini with a file inside, which must survive the failed save.
            QVERIFY(QDir().mkdir(name));
            QVERIFY(WriteBytes(name + "/inside", "keep"));
        } else if (setup == QLatin1String("pipe")) {
            // A FIFO under that name; opening it to read would block until a writer comes.
            QCOMPARE(::mkfifo("Config.ini", 0600), 0);
        } else if (setup == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(QStringLiteral("absent/Config.ini"), name));
        } else if (setup == QLatin1String("loop")) {
            QVERIFY(QFile::link(name, name));
        } else {
            // The full-disk and read-only rows start from a real Config.ini with one profile,
            // which is why they end with two profiles.
            WriteConfig({MakeProfile("a", {MakeAlias("A0")})});
        }
        // Read only when a file: a pipe would wait for a writer.
        auto bytes = [&] { return QFileInfo(name).isFile() ? FileBytes() : QByteArray(); };
        const QByteArray before = bytes();
        // The folder listing is taken before the save, so a failure that leaves a temporary or
        // partial file is caught.
        const QStringList files = FilesIn(QStringLiteral("."));
        // Write permission comes back whatever happens, so the temporary folder can still be
        // removed.
        auto restore = qScopeGuard([] { ::chmod(".", 0755); });
        if (setup == QLatin1String("read-only folder"))
            QCOMPARE(::chmod(".", 0555), 0);

        ScopedScriptedPrompts prompts;
        DialogRun r;
        r.Fill(QStringLiteral("lea"), QStringLiteral("Léa"));
        auto save = [&] {
            if (how == QLatin1String("ok")) {
                r.Click(D::IDC_OK);
            } else if (how == QLatin1String("close")) {
                r.dialog.close();
            } else {
                r.Click(D::IDC_APPLY);
                CColorListBox* list = r.dialog.List();
                // Apply stores the alias, then a double click on the first entry closes and saves.
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->ItemRect(0).center());
            }
        };
        {
            // A 64-byte cap on written files makes the write fail as on a full disk; the other
            // rows get no cap, and the cap ends with this block, so the retry writes freely.
            FileSizeLimit limit(setup == QLatin1String("full disk") ? 64 : RLIM_INFINITY);
            QVERIFY(limit.ok());
            save();
        }
        QCOMPARE(prompts->Messages(), QStringList{QStringLiteral("Impossible d'enregistrer Config.ini : ") + reason});
        QVERIFY(r.dialog.isVisible());
        QCOMPARE(r.Edit(D::IDC_LOGIN)->text(), QStringLiteral("lea"));
        QCOMPARE(r.Edit(D::IDC_ALIAS)->text(), QStringLiteral("Léa"));
        QCOMPARE(r.Edit(D::IDC_TOWN)->text(), QStringLiteral("Besançon"));
        // Neither new files nor changed bytes after the failure.
        QCOMPARE(FilesIn(QStringLiteral(".")), files);
        QCOMPARE(bytes(), before);
        if (setup == QLatin1String("folder"))
            QCOMPARE(ReadBytes(name + "/inside"), QByteArray("keep"));
        if (setup == QLatin1String("pipe"))
            QVERIFY(QFileInfo(name).isReadable() && !QFileInfo(name).isFile() && !QFileInfo(name).isDir());
        // Cleared so the next phase checks only its own messages.
        prompts->shown.clear();

        // Annuler or Escape after a failure closes without any message or save, with Rejected.
        if (then != QLatin1String("retry")) {
            if (then == QLatin1String("cancel"))
                r.Click(D::IDC_CANCEL);
            else
                QTest::keyClick(r.Edit(D::IDC_TOWN), Qt::Key_Escape);
            QVERIFY(prompts->shown.empty());
            QVERIFY(!r.dialog.isVisible());
            QCOMPARE(r.dialog.result(), int(QDialog::Rejected));
            QCOMPARE(FilesIn(QStringLiteral(".")), files);
            QCOMPARE(bytes(), before);
            return;
        }

        // The cause removed, the same button saves and closes.
        if (setup == QLatin1String("folder"))
            QVERIFY(QDir(name).removeRecursively());
        else if (setup == QLatin1String("pipe"))
            QVERIFY(QFile::remove(name));
        else if (setup == QLatin1String("dangling link"))
            QVERIFY(QDir().mkdir(QStringLiteral("absent")));
        else if (setup == QLatin1String("read-only folder"))
            QCOMPARE(::chmod(".", 0755), 0);
        // The same action as before, now that the cause is gone.
        save();
        QVERIFY(prompts->shown.empty());
        QVERIFY(!r.dialog.isVisible());
        const ConnectionSettings saved = ReadBack();
        QVERIFY(std::any_of(saved.profiles.begin(), saved.profiles.end(), [](const UserProfile& profile) {
            return profile.login == "lea" && profile.aliases[0].pseudo == Cp(QStringLiteral("Léa"));
        }));
        const bool hadProfiles = setup == QLatin1String("full disk") || setup == QLatin1String("read-only folder");
        QCOMPARE(saved.profiles.size(), std::size_t(hadProfiles ? 2 : 1));
        // A dangling link stays a link, and the file it names is made.
        if (setup == QLatin1String("dangling link")) {
            QVERIFY(QFileInfo(name).isSymLink());
            // The file is created at the link's target, and the folder holds nothing else.
            QCOMPARE(FilesIn(QStringLiteral("absent")), QStringList{name});
        }
    }

    // A save that failed leaves the list as the user arranged it: each entry
    // still shows its own alias, the default stays marked, and the save that
    // follows puts the default first as usual.
    void failedSaveKeepsTheListAsShown()
    {
        WriteConfig({MakeProfile("a", {MakeAlias("A0"), MakeAlias("A1")}),
                     MakeProfile("b", {MakeAlias("B0"), MakeAlias("B1", 0)})});
        ScopedScriptedPrompts prompts;
        DialogRun r;
        // B1 becomes the default before the failed save.
        QVERIFY(r.Select(QStringLiteral("B1")));
        r.Click(D::IDC_MAKE_DEFAULT);
        const QStringList shown{"A0", "A1", "B0", "B1 (Défaut)"};
        QCOMPARE(r.ListTexts(), shown);
        {
            FileSizeLimit limit(64);
            QVERIFY(limit.ok());
            r.Click(D::IDC_OK);
        }
        QCOMPARE(prompts->Messages(), QStringList{"Impossible d'enregistrer Config.ini : disque plein"});
        QVERIFY(r.dialog.isVisible());
        QCOMPARE(r.ListTexts(), shown);
        // Selected in an order other than the display order, so every selection changes the fields
        // shown.
        for (const auto& [entry, login, alias] : {std::tuple{"A1", "a", "A1"}, std::tuple{"B0", "b", "B0"},
                                                  std::tuple{"B1 (Défaut)", "b", "B1"}, std::tuple{"A0", "a", "A0"}}) {
            QVERIFY(r.Select(QString::fromUtf8(entry)));
            QCOMPARE(r.Edit(D::IDC_LOGIN)->text(), QString::fromLatin1(login));
            QCOMPARE(r.Edit(D::IDC_ALIAS)->text(), QString::fromLatin1(alias));
        }

        // Without the cap the same OK saves: profile b comes first with B1 in slot 0, then a
        // unchanged.
        r.Click(D::IDC_OK);
        // Still the single message from the failure.
        QCOMPARE(prompts->Messages().size(), 1);
        QVERIFY(!r.dialog.isVisible());
        const ConnectionSettings saved = ReadBack();
        QCOMPARE(saved.profiles.size(), std::size_t(2));
        QCOMPARE(saved.profiles[0].login, std::string("b"));
        QCOMPARE(saved.profiles[0].aliases[0].pseudo, std::string("B1"));
        QCOMPARE(saved.profiles[0].aliases[1].pseudo, std::string("B0"));
        QCOMPARE(saved.profiles[1].login, std::string("a"));
        QCOMPARE(saved.profiles[1].aliases[0].pseudo, std::string("A0"));
        QCOMPARE(saved.profiles[1].aliases[1].pseudo, std::string("A1"));
    }

    // The main window's command: what the dialog collected is who the next
    // connection logs in as.
    void mainWindowTakesTheRecord_data()
    {
        // loaded says whether the frame takes the dialog's settings; Appliquer before Annuler
        // counts.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("Annuler after Appliquer") << "apply cancel" << true;
        QTest::newRow("Annuler alone") << "cancel" << false;
    }

    void mainWindowTakesTheRecord()
    {
        QFETCH(QString, how);
        QFETCH(bool, loaded);
        ScopedScriptedPrompts prompts;
        // onModal stands in for the dialog's modal run: it fills the fields, clicks and returns
        // the dialog's result; any other dialog is rejected.
        prompts->onModal = [&](QDialog& dialog) {
            auto* settings = qobject_cast<CConnectionDialog*>(&dialog);
            if (!settings)
                return int(QDialog::Rejected);
            auto edit = [&](int id, const QString& text) {
                settings->findChild<QLineEdit*>(QString::number(id))->setText(text);
            };
            auto click = [&](int id) { settings->findChild<QPushButton*>(QString::number(id))->click(); };
            edit(D::IDC_LOGIN, QStringLiteral("demo"));
            edit(D::IDC_ALIAS, QStringLiteral("Pierrot"));
            edit(D::IDC_PASSWORD, QStringLiteral("demo"));
            edit(D::IDC_AGE, QStringLiteral("25"));
            settings->findChild<QComboBox*>(QString::number(D::IDC_SEX))->setCurrentIndex(0);
            settings->findChild<QComboBox*>(QString::number(D::IDC_CHAT_SERVER))->setEditText(QStringLiteral("chat3.razovevo.fr"));
            if (how.contains(QLatin1String("apply")))
                click(D::IDC_APPLY);
            // "ok" clicks OK; the other rows click Annuler, after Appliquer in "apply cancel".
            click(how == QLatin1String("ok") ? D::IDC_OK : D::IDC_CANCEL);
            return settings->result();
        };
        CVuroClient3App app;
        QVERIFY(app.InitInstance());
        auto* frame = qobject_cast<CSessionFrame*>(app.MainWindow());
        // The command must be enabled before routing it opens the dialog.
        QVERIFY(frame->CommandState(res::ID_CONNECTION_SETTINGS).enabled);
        QVERIFY(frame->RouteCommand(res::ID_CONNECTION_SETTINGS));
        QCOMPARE(prompts->shown.size(), std::size_t(1));
        QCOMPARE(prompts->shown.front().kind, QStringLiteral("dialog"));
        QCOMPARE(prompts->shown.front().text, QStringLiteral("Connection au Chat"));
        QCOMPARE(frame->SettingsLoaded(), loaded);
        // Only OK writes Config.ini; Appliquer then Annuler leaves no file, yet the frame still
        // takes the applied record.
        QCOMPARE(QFile::exists(QString::fromLatin1(ConfigFile::kDefaultFileName)), how == QLatin1String("ok"));
        if (loaded) {
            const SessionParams& params = frame->LoginParams();
            QCOMPARE(params.login, std::string("demo"));
            QCOMPARE(params.password, std::string("demo"));
            QCOMPARE(params.own.pseudo, std::string("Pierrot"));
            QCOMPARE(params.own.age, 25);
            // Sex index 0 arrives as sex 1.
            QCOMPARE(params.own.sex, 1);
            QCOMPARE(params.chatServer, std::string("chat3.razovevo.fr"));
            QVERIFY(!params.htmlServer.empty());
            QCOMPARE(params.friendsMessage, std::string("En ligne avec VuroClient3"));
            // The notify box stays checked, so invisible is 0, and the default friends message is
            // kept.
            QCOMPARE(int(params.invisible), 0);
        }
    }
};

QTEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"
