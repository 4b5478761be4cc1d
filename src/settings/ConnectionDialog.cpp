/*
 * Runs the connection settings dialog. It builds its controls in code, reads Config.ini into its
 * own ConnectionSettings copy each time it is shown, and lists every alias of every profile under
 * a "profile/slot" key. Collect copies the fields into the caller's first (scratch) profile and
 * the caller's server and proxy fields. Store then files that alias into the copy by its pseudo,
 * else by its login, else as a new profile; Put does the copying. m_current/m_currentAlias and
 * m_default/m_defaultAlias index that copy, and each edit keeps them in step. SaveAndClose puts
 * the default alias first in a second copy, writes it, and adopts it only when the write succeeds.
 */
#include "settings/ConnectionDialog.h"

#include "controls/ColorListBox.h"
#include "framework/Cp1252.h"
#include "framework/DialogUnits.h"
#include "framework/Prompts.h"
#include "res/ChatPalette.h"
#include "settings/ServerNames.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

using framework::FromCp1252;
using framework::ToCp1252;

// Shown, together with a ticked notify box, when there is no current profile.
constexpr const char* kDefaultFriendsMessage = "En ligne avec VuroClient3";

// Sex list entries: man, woman, not given.
constexpr int kSexValues[3] = {1, 0, -1};

// Palette colours of the list entries by sex.
int SexColour(int sex)
{
    // Any value other than 1 or 0, not only -1, gives 10, so an unexpected sex read from the file
    // looks like "not given".
    switch (sex) {
    case 1:
        return 1; // "Bleu"
    case 0:
        return 3; // "Rose"
    default:
        return 10; // "Or"
    }
}

// A field's text as Windows-1252. Line breaks (pasted text) would split a
// Config.ini entry in two, so they become blanks.
std::string FieldText(const QString& text)
{
    std::string bytes = ToCp1252(text);
    // The replacement works byte by byte after the conversion, so "a\r\nb" becomes "a  b" with two
    // blanks.
    std::replace_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return bytes;
}

std::string FieldText(const QLineEdit* edit)
{
    return FieldText(edit->text());
}

// The key of a list entry: where its alias lives.
std::string EntryKey(int profile, int slot)
{
    // Profile 2, slot 3 gives "2/3"; ParseEntryKey turns it back into the two numbers.
    return std::to_string(profile) + "/" + std::to_string(slot);
}

// Why Config.ini could not be written, as the message tells it.
QString FailureText(AtomicFile::Failure failure)
{
    // Any failure value not listed here, None included, gets the generic write error text.
    switch (failure) {
    case AtomicFile::Failure::ReadOnlyFolder:
        return QStringLiteral("dossier en lecture seule");
    case AtomicFile::Failure::ReadOnlyFile:
        return QStringLiteral("fichier en lecture seule");
    case AtomicFile::Failure::AccessDenied:
        return QStringLiteral("accès refusé");
    case AtomicFile::Failure::DiskFull:
        return QStringLiteral("disque plein");
    case AtomicFile::Failure::IsFolder:
        return QStringLiteral("Config.ini est un dossier");
    case AtomicFile::Failure::NotAFile:
        return QStringLiteral("Config.ini n'est pas un fichier");
    case AtomicFile::Failure::MissingFolder:
        return QStringLiteral("dossier introuvable");
    case AtomicFile::Failure::BadLink:
        return QStringLiteral("lien symbolique invalide");
    default:
        return QStringLiteral("erreur d'écriture");
    }
}

bool ParseEntryKey(const std::string& key, int& profile, int& slot)
{
    const std::size_t slash = key.find('/');
    // Rejects a key with no slash, a slash first ("/3") or a slash last ("2/"). atoi then reads
    // "2/3" as 2, stopping at the slash, and 3. Digits that are not numbers give 0, so callers
    // still check the ranges.
    if (slash == std::string::npos || slash == 0 || slash + 1 >= key.size())
        return false;
    profile = std::atoi(key.c_str());
    slot = std::atoi(key.c_str() + slash + 1);
    return true;
}

} // namespace

const std::string& CConnectionDialog::DefaultSuffix()
{
    // Built once, in Windows-1252, because it is appended to the byte text of list entries.
    static const std::string suffix = ToCp1252(QStringLiteral(" (Défaut)"));
    return suffix;
}

CConnectionDialog::CConnectionDialog(ConnectionSettings& caller, QWidget* parent)
    : QDialog(parent),
      m_caller(caller)
{
    // Makes sure the caller's record has its scratch first profile before anything collects into
    // it.
    Scratch();
    // The template number becomes the dialog's name, as place names each control by its
    // identifier.
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Connection au Chat"));
    setModal(true);
    BuildControls();
}

CConnectionDialog::~CConnectionDialog() = default;

UserProfile& CConnectionDialog::Scratch()
{
    // An empty record gets one default profile, so front() is always valid here.
    if (m_caller.profiles.empty())
        m_caller.profiles.emplace_back();
    return m_caller.profiles.front();
}

void CConnectionDialog::BuildControls()
{
    // Coordinates below are template units taken from the dialog font; units.Rect turns them into
    // the geometry given to each control.
    const framework::DialogUnits units(font());
    auto place = [&](QWidget* control, int id, int x, int y, int w, int h) {
        // Each control is named by its identifier so findChild can find it again by that number.
        // Groups and labels all get -1.
        control->setObjectName(QString::number(id));
        control->setGeometry(units.Rect(x, y, w, h));
    };
    auto group = [&](const char* title, int x, int y, int w, int h) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        place(box, -1, x, y, w, h);
        return box;
    };
    auto label = [&](const char* text, int x, int y, int w) {
        auto* control = new QLabel(QString::fromUtf8(text), this);
        place(control, -1, x, y, w, 10);
        return control;
    };
    auto edit = [&](int id, int x, int y, int w) {
        auto* control = new QLineEdit(this);
        place(control, id, x, y, w, 12);
        return control;
    };
    auto button = [&](int id, const char* text, int x, int y, int w) {
        auto* control = new QPushButton(QString::fromUtf8(text), this);
        // With auto-default off, only OK, made default below, answers the Enter key.
        control->setAutoDefault(false);
        place(control, id, x, y, w, 14);
        return control;
    };
    auto serverBox = [&](int id, const auto& names, int x, int y, int w) {
        auto* box = new QComboBox(this);
        box->setEditable(true);
        // Typed text is not added as an item, so count() stays the length of the built-in list
        // that PickRandomServer and Collect draw from.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(12);
        for (const char* name : names)
            box->addItem(QString::fromLatin1(name));
        place(box, id, x, y, w, 13);
        return box;
    };

    // Left half: who logs in.
    group("Information", 7, 4, 180, 212);
    group("Identification Razovevo", 13, 15, 168, 62);
    label("Pseudo :", 19, 29, 56);
    m_login = edit(IDC_LOGIN, 78, 28, 96);
    label("Alias :", 19, 44, 56);
    m_alias = edit(IDC_ALIAS, 78, 43, 96);
    label("Mot de passe :", 19, 59, 56);
    m_password = edit(IDC_PASSWORD, 78, 58, 96);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kMaxPasswordLength);

    group("ASV", 13, 81, 168, 62);
    label("Age :", 19, 95, 56);
    m_age = edit(IDC_AGE, 78, 94, 30);
    label("Sexe :", 19, 110, 56);
    m_sex = new QComboBox(this);
    // Entry order matches kSexValues: index 0 man, 1 woman, 2 not given.
    m_sex->addItems({QStringLiteral("Homme"), QStringLiteral("Femme"), QStringLiteral("Je ne sais pas :)")});
    place(m_sex, IDC_SEX, 78, 108, 96, 13);
    label("Ville :", 19, 125, 56);
    m_town = edit(IDC_TOWN, 78, 124, 96);

    group("Ami(e)s", 13, 147, 168, 62);
    m_notifyFriends = new QCheckBox(QStringLiteral("Prévenir ses ami(e)s"), this);
    place(m_notifyFriends, IDC_NOTIFY_FRIENDS, 19, 160, 150, 10);
    label("Message aux ami(e)s :", 19, 175, 150);
    m_friendsMessage = edit(IDC_FRIENDS_MESSAGE, 19, 187, 155);

    // Right half: the profiles, then where to connect.
    group("Profils", 193, 4, 180, 112);
    m_list = new CColorListBox(this, true);
    place(m_list, IDC_LIST, 200, 16, 166, 74);
    button(IDC_MAKE_DEFAULT, "Par defaut", 200, 95, 52);
    button(IDC_DELETE, "Effacer", 257, 95, 52);
    button(IDC_DELETE_ALL, "Effacer tout", 314, 95, 52);

    group("Serveurs", 193, 120, 180, 54);
    label("Serveurs HTTP :", 200, 133, 62);
    m_webServer = serverBox(IDC_WEB_SERVER, servernames::kWebServers, 262, 131, 104);
    label("Serveur CHAT :", 200, 152, 62);
    m_chatServer = serverBox(IDC_CHAT_SERVER, servernames::kChatServers, 262, 150, 104);

    group("Proxy", 193, 178, 180, 38);
    m_useProxy = new QCheckBox(QStringLiteral("Activer"), this);
    place(m_useProxy, IDC_USE_PROXY, 200, 195, 40, 10);
    m_proxyHost = edit(IDC_PROXY_HOST, 244, 194, 80);
    m_proxyHost->setPlaceholderText(QStringLiteral("Adresse"));
    m_proxyPort = edit(IDC_PROXY_PORT, 328, 194, 38);
    m_proxyPort->setPlaceholderText(QStringLiteral("Port"));

    QPushButton* apply = button(IDC_APPLY, "Appliquer", 211, 222, 52);
    QPushButton* ok = button(IDC_OK, "OK", 266, 222, 52);
    ok->setDefault(true);
    QPushButton* cancel = button(IDC_CANCEL, "Annuler", 321, 222, 52);

    // The template size, 380 by 243 units, fixes the dialog size.
    setFixedSize(units.Rect(0, 0, 380, 243).size());

    connect(apply, &QPushButton::clicked, this, &CConnectionDialog::Apply);
    // These three buttons are found again by the name place gave them, since their pointers were
    // not kept.
    connect(findChild<QPushButton*>(QString::number(IDC_MAKE_DEFAULT)), &QPushButton::clicked, this,
            &CConnectionDialog::MakeDefault);
    connect(findChild<QPushButton*>(QString::number(IDC_DELETE)), &QPushButton::clicked, this,
            &CConnectionDialog::DeleteAlias);
    connect(findChild<QPushButton*>(QString::number(IDC_DELETE_ALL)), &QPushButton::clicked, this,
            &CConnectionDialog::DeleteAll);
    // OK accepts only when the save succeeded; otherwise the dialog stays open with its message
    // shown.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (SaveAndClose())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &CColorListBox::selChange, this, &CConnectionDialog::OnSelectAlias);
    // A double click saves and closes like OK; the clicked row itself is not used.
    connect(m_list, &CColorListBox::dblClk, this, [this](int) {
        if (SaveAndClose())
            accept();
    });
}

int CConnectionDialog::DoModal()
{
    // Rereading before each run makes the fields reflect the file as it is now.
    OnInitDialog();
    return framework::prompts().RunModal(*this);
}

void CConnectionDialog::done(int result)
{
    // Ending by a button is not a click on the close box.
    m_ending = true;
    QDialog::done(result);
}

void CConnectionDialog::closeEvent(QCloseEvent* event)
{
    if (!m_ending) {
        // The flag goes up before saving and comes down again only on failure. A failed save
        // ignores the event and leaves a later close free to try again.
        m_ending = true;
        if (!SaveAndClose()) {
            m_ending = false;
            event->ignore();
            return;
        }
    }
    QDialog::closeEvent(event);
}

// --- Showing ----------------------------------------------------------------------------

void CConnectionDialog::OnInitDialog()
{
    // Cleared first, so no profiles from an earlier showing remain whatever ReadSettings does with
    // an existing list.
    m_settings.profiles.clear();
    const bool read = m_configFile.ReadSettings(ConfigFile::kDefaultFileName, m_settings);
    // Only a file that exists yet failed to read counts as unreadable; a missing file leaves
    // first-time users free to save.
    m_fileUnreadable = !read && QFileInfo::exists(QString::fromLatin1(ConfigFile::kDefaultFileName));
    m_current = m_default = -1;
    m_currentAlias = m_defaultAlias = 0;
    // Seeded here too, so that first-time users do not all draw the same servers.
    std::srand(unsigned(std::time(nullptr)));
    if (!m_settings.profiles.empty()) {
        // The file is written with the default alias as profile 0, slot 0, so that entry becomes
        // both current and default.
        m_current = m_default = 0;
        FillList();
    }
    ShowCurrent();
}

void CConnectionDialog::PickRandomServer(QComboBox* box)
{
    const int count = box->count();
    // The first two and last two entries are kept out of the draw; a list of
    // four or fewer draws among all of them.
    const int index = count > 4 ? std::rand() % (count - 4) + 2 : (count > 0 ? std::rand() % count : -1);
    box->setCurrentIndex(index);
}

void CConnectionDialog::ShowCurrent()
{
    // Both -1 and an index past the end count as no current profile. The fields go back to their
    // defaults, with sex on "not given".
    if (m_current < 0 || m_current >= int(m_settings.profiles.size())) {
        m_login->clear();
        m_alias->clear();
        m_password->clear();
        m_age->clear();
        m_sex->setCurrentIndex(2);
        m_town->clear();
        m_proxyHost->clear();
        m_proxyPort->clear();
        PickRandomServer(m_webServer);
        PickRandomServer(m_chatServer);
        m_useProxy->setChecked(false);
        m_friendsMessage->setText(QString::fromLatin1(kDefaultFriendsMessage));
        m_notifyFriends->setChecked(true);
        m_list->ResetContent();
        return;
    }
    const UserProfile& profile = m_settings.profiles[std::size_t(m_current)];
    // m_currentAlias is kept inside the alias array by DeleteAlias and OnSelectAlias, and indexed
    // without a check here.
    const AliasEntry& alias = profile.aliases[std::size_t(m_currentAlias)];
    m_login->setText(FromCp1252(profile.login));
    m_alias->setText(FromCp1252(alias.pseudo));
    m_password->setText(FromCp1252(profile.password));
    m_age->setText(QString::number(alias.age));
    // A sex value not in kSexValues leaves the box on its previous entry.
    for (int entry = 0; entry < 3; ++entry)
        if (kSexValues[entry] == alias.sex)
            m_sex->setCurrentIndex(entry);
    m_town->setText(FromCp1252(alias.town));
    m_webServer->setEditText(FromCp1252(m_settings.htmlServer));
    m_chatServer->setEditText(FromCp1252(m_settings.chatServer));
    m_useProxy->setChecked(m_settings.useProxy);
    m_proxyHost->setText(FromCp1252(m_settings.proxyHost));
    // Port 0 shows as an empty field.
    m_proxyPort->setText(m_settings.proxyPort ? QString::number(m_settings.proxyPort) : QString());
    m_friendsMessage->setText(FromCp1252(alias.friendsMessage));
    m_notifyFriends->setChecked(!alias.invisible);
}

int CConnectionDialog::FilledSlots(const UserProfile& profile)
{
    int n = 0;
    // Counts only the leading run of slots with a pseudo: pseudos "a", "b", "", "d" give 2.
    // DeleteAlias shifts aliases down to keep them packed.
    while (n < UserProfile::kAliasCount && !profile.aliases[std::size_t(n)].pseudo.empty())
        ++n;
    return n;
}

void CConnectionDialog::FillList()
{
    m_list->ResetContent();
    std::string selectedKey;
    for (std::size_t p = 0; p < m_settings.profiles.size(); ++p) {
        const UserProfile& profile = m_settings.profiles[p];
        const int filled = FilledSlots(profile);
        for (int i = 0; i < filled; ++i) {
            const AliasEntry& alias = profile.aliases[std::size_t(i)];
            auto entry = std::make_unique<ColorEntry>();
            entry->text = alias.pseudo;
            // The suffix only changes the displayed text; the key still carries the real indices.
            if (int(p) == m_default && i == m_defaultAlias)
                entry->text += DefaultSuffix();
            entry->key = EntryKey(int(p), i);
            // One colour run covers the whole text, the default suffix included.
            entry->runs = {{0, entry->text.size(), CChatPalette::ChatColor(SexColour(alias.sex))}};
            m_list->AddEntry(std::move(entry));
        }
    }
    if (m_current >= 0)
        m_list->SetCurSel(m_list->FindKey(EntryKey(m_current, m_currentAlias)));
}

// --- Collecting and storing ----------------------------------------------------------------

bool CConnectionDialog::Collect(bool showMessages)
{
    bool ok = true;
    // A failure is recorded, but checking goes on, so each missing field is reported in field
    // order.
    auto fail = [&](const char* message) {
        ok = false;
        if (showMessages)
            framework::prompts().MessageBox(QString::fromUtf8(message));
    };
    UserProfile& profile = Scratch();
    // Only slot 0 of the scratch profile is filled; Store later copies it into the dialog's
    // profiles.
    AliasEntry& alias = profile.aliases[0];

    profile.login = FieldText(m_login);
    if (profile.login.empty())
        fail("Vous devez entrer un pseudo !!!");
    alias.pseudo = FieldText(m_alias);
    // An empty alias takes the login, and the field is updated to show it.
    if (alias.pseudo.empty()) {
        alias.pseudo = profile.login;
        m_alias->setText(FromCp1252(alias.pseudo));
    }
    profile.password = FieldText(m_password);
    if (profile.password.empty())
        fail("Vous devez entrer un password !!!");
    const std::string age = FieldText(m_age);
    alias.age = IniFile::ParseInt(age);
    // A parsed 0 passes only when the text is exactly "0", so an empty age field fails.
    if (alias.age == 0 && age != "0")
        fail("Vous devez entrer un age !!!");
    const int sexEntry = m_sex->currentIndex();
    // With no entry selected (-1), the previous sex value is kept.
    if (sexEntry >= 0 && sexEntry < 3)
        alias.sex = kSexValues[sexEntry];
    alias.town = FieldText(m_town);

    std::srand(unsigned(std::time(nullptr)));
    auto server = [](QComboBox* box) {
        std::string text = FieldText(box->currentText());
        // An empty server field takes a random item from the whole list; unlike PickRandomServer,
        // the two ends are not excluded here.
        if (text.empty() && box->count() > 0)
            text = FieldText(box->itemText(std::rand() % box->count()));
        return text;
    };
    // Server and proxy values go straight into the caller's record; Put later copies them from
    // there into the dialog's settings.
    m_caller.htmlServer = server(m_webServer);
    m_caller.chatServer = server(m_chatServer);

    m_caller.useProxy = m_useProxy->isChecked();
    m_caller.proxyHost = FieldText(m_proxyHost);
    if (m_caller.proxyHost.empty() && m_caller.useProxy)
        fail("Vous devez entrer une adresse pour le proxy !!!");
    // The value is cut to 16 bits: 70000 becomes 4464, and 65536 becomes 0, which fails when the
    // proxy is on.
    m_caller.proxyPort = std::uint16_t(IniFile::ParseInt(FieldText(m_proxyPort)));
    if (m_caller.proxyPort == 0 && m_caller.useProxy)
        fail("Vous devez entrer un port pour le proxy !!!");
    alias.friendsMessage = FieldText(m_friendsMessage);
    alias.invisible = !m_notifyFriends->isChecked();
    return ok;
}

bool CConnectionDialog::FindAlias(const std::string& pseudo, int& profile, int& slot) const
{
    // Free slots have no pseudo: they never match.
    if (pseudo.empty())
        return false;
    // Every slot is searched, not just the filled run, and the first match in profile order, then
    // slot order, wins.
    for (std::size_t p = 0; p < m_settings.profiles.size(); ++p)
        for (int i = 0; i < UserProfile::kAliasCount; ++i)
            if (m_settings.profiles[p].aliases[std::size_t(i)].pseudo == pseudo) {
                profile = int(p);
                slot = i;
                return true;
            }
    return false;
}

bool CConnectionDialog::Store()
{
    const UserProfile& collected = Scratch();
    int p = -1;
    int slot = 0;
    if (FindAlias(collected.aliases[0].pseudo, p, slot)) {
        // A pseudo already filed under another login needs a yes. Put then overwrites that
        // profile's login and password with the collected ones, so every alias of that profile
        // moves to the new login.
        if (m_settings.profiles[std::size_t(p)].login != collected.login
            && !framework::prompts().AskYesNo(QStringLiteral(
                "Cet alias est déjà associé à un pseudo principal !\nVoulez vous modifier ce pseudo comme indiqué ?")))
            return false;
        Put(p, slot);
        return true;
    }
    // A known login takes the alias in its first free slot: a profile "x" with aliases "a", "b"
    // receiving "c" gets Put(0, 2).
    for (std::size_t i = 0; i < m_settings.profiles.size(); ++i)
        if (m_settings.profiles[i].login == collected.login) {
            const int filled = FilledSlots(m_settings.profiles[i]);
            if (filled >= kMaxAliases) {
                framework::prompts().MessageBox(
                    QStringLiteral("Impossible de sauvegarder plus de %1 Alias par pseudo !").arg(kMaxAliases));
                return false;
            }
            Put(int(i), filled);
            return true;
        }
    m_settings.profiles.emplace_back();
    // The very first profile becomes the default one.
    if (m_settings.profiles.size() == 1) {
        m_default = 0;
        m_defaultAlias = 0;
    }
    Put(int(m_settings.profiles.size()) - 1, 0);
    return true;
}

void CConnectionDialog::Put(int p, int slot)
{
    const UserProfile& collected = Scratch();
    // Server and proxy are file-wide and are taken from the caller's record at each store.
    m_settings.htmlServer = m_caller.htmlServer;
    m_settings.chatServer = m_caller.chatServer;
    m_settings.useProxy = m_caller.useProxy;
    m_settings.proxyPort = m_caller.proxyPort;
    m_settings.proxyHost = m_caller.proxyHost;
    UserProfile& profile = m_settings.profiles[std::size_t(p)];
    profile.password = collected.password;
    profile.login = collected.login;
    profile.aliases[std::size_t(slot)] = collected.aliases[0];
    // The stored alias becomes the current one, so FillList selects it.
    m_current = p;
    m_currentAlias = slot;
}

void CConnectionDialog::Apply()
{
    // The list is refreshed only when both steps succeed. A failed Collect has still written the
    // fields into the caller's record.
    if (Collect(true) && Store())
        FillList();
}

void CConnectionDialog::MakeDefault()
{
    // With no current profile, the default becomes -1 with alias 0. The file order only changes
    // when SaveAndClose runs.
    m_default = m_current;
    m_defaultAlias = m_current >= 0 ? m_currentAlias : 0;
    FillList();
}

void CConnectionDialog::OnSelectAlias()
{
    const int selected = m_list->GetCurSel();
    // A click on no row, or on a row with empty text, changes nothing.
    if (selected < 0 || m_list->GetText(selected).empty())
        return;
    int p = -1;
    int slot = 0;
    // A key that does not parse or points outside the profiles or slots selects row 0. Profile 0,
    // alias 0 then becomes current without the fields being redrawn.
    if (ParseEntryKey(m_list->GetKey(selected), p, slot) && p >= 0 && p < int(m_settings.profiles.size())
        && slot >= 0 && slot < UserProfile::kAliasCount) {
        m_current = p;
        m_currentAlias = slot;
        ShowCurrent();
        return;
    }
    m_list->SetCurSel(0);
    if (!m_settings.profiles.empty()) {
        m_current = 0;
        m_currentAlias = 0;
    }
}

// --- Deleting -----------------------------------------------------------------------------------

void CConnectionDialog::DeleteAlias()
{
    if (m_current < 0 || m_current >= int(m_settings.profiles.size()))
        return;
    UserProfile& profile = m_settings.profiles[std::size_t(m_current)];
    const int filled = FilledSlots(profile);
    if (filled <= 1) {
        // Its last alias gone, the profile goes; the next one takes over.
        m_settings.profiles.erase(m_settings.profiles.begin() + m_current);
        if (m_settings.profiles.empty())
            m_current = -1;
        else if (m_current >= int(m_settings.profiles.size()))
            m_current = 0;
        m_default = m_current;
        m_currentAlias = m_defaultAlias = 0;
    } else {
        // With aliases a, b, c and b deleted (i 1), c moves into slot 1 and stays current.
        // Deleting c (i 2, the last) only frees slot 2, and slot 1 becomes current.
        const int i = std::min(m_currentAlias, filled - 1);
        const int last = filled - 1;
        for (int k = i; k < last; ++k)
            profile.aliases[std::size_t(k)] = profile.aliases[std::size_t(k + 1)];
        // Only the pseudo is cleared. The slot's other fields remain, but FilledSlots and
        // FindAlias treat a slot without a pseudo as free.
        profile.aliases[std::size_t(last)].pseudo.clear();
        m_currentAlias = i == last ? i - 1 : i;
        // The default alias moves with the aliases after the deleted one;
        // when it was the deleted one, its successor takes its place.
        if (m_default == m_current) {
            // Default alias 2 with alias 1 deleted becomes 1, still c. Default 1 deleted with i
            // not last stays 1, now its successor. Default 2 deleted as the last becomes 1.
            if (m_defaultAlias > i || (m_defaultAlias == i && i == last))
                --m_defaultAlias;
        }
    }
    FillList();
    ShowCurrent();
}

void CConnectionDialog::DeleteAll()
{
    // Only the dialog's copy is emptied; Config.ini changes when the dialog is saved.
    m_settings.profiles.clear();
    m_current = m_default = -1;
    m_currentAlias = m_defaultAlias = 0;
    FillList();
    ShowCurrent();
}

// --- Closing ------------------------------------------------------------------------------------

bool CConnectionDialog::SaveAndClose()
{
    // Apply's outcome does not stop the save; m_settings is written as it stands after it.
    Apply();
    // Reordered in a copy: after a failed save the list stays as shown.
    ConnectionSettings ordered = m_settings;
    int current = m_current;
    int defaultProfile = m_default;
    int defaultAlias = m_defaultAlias;
    auto& profiles = ordered.profiles;
    if (defaultProfile >= int(profiles.size()))
        defaultProfile = profiles.empty() ? -1 : 0;
    if (!profiles.empty() && defaultProfile > 0) {
        std::rotate(profiles.begin(), profiles.begin() + defaultProfile, profiles.end());
        // Profiles A, B, C with default 2 and current 0 rotate to C, A, B; current becomes (0 - 2
        // + 3) % 3 = 1, still A.
        current = current >= 0 ? (current - defaultProfile + int(profiles.size())) % int(profiles.size()) : -1;
        defaultProfile = 0;
    }
    if (defaultProfile == 0 && defaultAlias > 0 && defaultAlias < UserProfile::kAliasCount) {
        // A swap, not a shift: the old first alias moves into the default alias's former slot.
        std::swap(profiles.front().aliases[0], profiles.front().aliases[std::size_t(defaultAlias)]);
        defaultAlias = 0;
    }
    if (!WriteConfig(ordered))
        return false;
    // Indices and settings are adopted only after a successful write, so a failure leaves the list
    // as shown.
    m_settings = std::move(ordered);
    m_current = current;
    m_default = defaultProfile;
    m_defaultAlias = defaultAlias;
    // The caller's server and proxy fields are set from the settings just written.
    m_caller.htmlServer = m_settings.htmlServer;
    m_caller.chatServer = m_settings.chatServer;
    m_caller.useProxy = m_settings.useProxy;
    m_caller.proxyPort = m_settings.proxyPort;
    m_caller.proxyHost = m_settings.proxyHost;
    return true;
}

bool CConnectionDialog::WriteConfig(const ConnectionSettings& settings)
{
    QString reason;
    AtomicFile::Failure failure = AtomicFile::Failure::None;
    // A file that exists but could not be read may hold profiles: keep it.
    // (A folder or a pipe there is refused by the write, with its reason.)
    if (m_fileUnreadable && QFileInfo(QString::fromLatin1(ConfigFile::kDefaultFileName)).isFile())
        reason = QStringLiteral("Config.ini n'a pas pu être lu");
    else if (!m_configFile.WriteSettings(ConfigFile::kDefaultFileName, settings, &failure))
        reason = FailureText(failure);
    // An empty reason means the file was written.
    if (reason.isEmpty())
        return true;
    framework::prompts().MessageBox(QStringLiteral("Impossible d'enregistrer Config.ini : %1").arg(reason));
    return false;
}
