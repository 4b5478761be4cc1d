/*
 * Maps the connection settings and their user profiles to and from the INI model this class
 * inherits. ReadSettings loads the file and walks its sections in file order, handing each user
 * section to ReadProfile. WriteSettings clears the model, rebuilds it key by key and saves it. On
 * both ways passwords pass through the machine-key scrambling and hex text, with the key taken
 * from MachineKey on each use.
 */
#include "config/ConfigFile.h"

namespace {

const char* const kConnection = "Connection";

// Builds the per-alias key names: AliasKey(2, "Age") gives "2-Age".
std::string AliasKey(int index, const char* name)
{
    return std::to_string(index) + "-" + name;
}

// "%d-Sexe": empty or missing gives -1; then the first character decides.
int SexFromText(const std::string& text)
{
    if (text.empty())
        return -1;
    // Only the first character counts, so "Femme", "f" and "femme" all give 0, and "Homme" gives
    // 1.
    switch (text[0]) {
    case 'F':
    case 'f':
        return 0;
    case 'H':
    case 'h':
        return 1;
    default:
        return -1;
    }
}

// Any value other than 0 and 1 is written as not given.
const char* SexToText(int sex)
{
    switch (sex) {
    case 0:
        return "Femme";
    case 1:
        return "Homme";
    default:
        return "UnKown";
    }
}

// "User0", "user12" and also "Users" match; names shorter than four bytes never do.
bool StartsWithUserNoCase(const std::string& name)
{
    return name.size() >= 4 && IniFile::EqualsNoCase(name.substr(0, 4), "User");
}

} // namespace

CMachineKey ConfigFile::MachineKey() const
{
    // Without a fixed key, each call reads the serial through statvfs again; a failed read gives
    // the empty key.
    return m_fixedKey ? *m_fixedKey : CMachineKey();
}

bool ConfigFile::ReadSettings(const std::string& fileName, ConnectionSettings& out)
{
    out.profiles.clear();
    // A failed Load leaves the model as it was; reading it would give stale
    // settings, so a missing file gives no profiles and unchanged fields.
    if (!Load(fileName))
        return false;

    for (const Section& section : Sections()) {
        // Every Connection section is read in turn, so when there are two, a key present in the
        // later one overrides the earlier value.
        if (EqualsNoCase(section.name, kConnection)) {
            GetString(section, "IpProxy", out.proxyHost);
            GetString(section, "ServeurCHAT", out.chatServer);
            GetString(section, "ServeurHTML", out.htmlServer);
            GetBool(section, "UseProxy", out.useProxy);
            GetPort(section, "PortProxy", out.proxyPort);
        } else if (StartsWithUserNoCase(section.name)) {
            // The profile starts from its defaults, so keys missing from the section leave an
            // empty login and pseudo, age 0 and invisible false.
            out.profiles.emplace_back();
            ReadProfile(section, out.profiles.back());
        }
    }
    return true;
}

void ConfigFile::ReadProfile(const Section& section, UserProfile& profile) const
{
    std::string stored;
    // The stored text is the hex of the scrambled bytes; without the key, the password stays
    // empty.
    if (GetString(section, "Password", stored))
        profile.password = Unscramble(HexDecode(stored), MachineKey());
    GetString(section, "Login", profile.login);
    for (int i = 0; i < UserProfile::kAliasCount; ++i) {
        AliasEntry& alias = profile.aliases[static_cast<std::size_t>(i)];
        GetInt(section, AliasKey(i, "Age"), alias.age);
        GetBool(section, AliasKey(i, "Invisible"), alias.invisible);
        std::string sex;
        GetString(section, AliasKey(i, "Sexe"), sex);
        // Unlike the other fields, sex is always assigned: a missing key leaves the text empty and
        // stores -1.
        alias.sex = SexFromText(sex);
        GetString(section, AliasKey(i, "Pseudo"), alias.pseudo);
        GetString(section, AliasKey(i, "Ville"), alias.town);
        GetString(section, AliasKey(i, "MsgAmis"), alias.friendsMessage);
    }
}

bool ConfigFile::WriteSettings(const std::string& fileName, const ConnectionSettings& settings,
                               AtomicFile::Failure* failure)
{
    // Clearing drops every section of an earlier Load, so sections unknown here are not written
    // back, and each Set below appends rather than replaces.
    Clear();
    SetString(kConnection, "IpProxy", settings.proxyHost);
    SetString(kConnection, "ServeurCHAT", settings.chatServer);
    SetString(kConnection, "ServeurHTML", settings.htmlServer);
    SetBool(kConnection, "UseProxy", settings.useProxy);
    SetInt(kConnection, "PortProxy", settings.proxyPort);

    int n = 0;
    for (const UserProfile& profile : settings.profiles) {
        // Profiles are renumbered from User0 on each write, whatever their section names were when
        // read.
        const std::string section = "User" + std::to_string(n++);
        SetString(section, "Login", profile.login);
        SetString(section, "Password", HexEncode(Scramble(profile.password, MachineKey())));
        for (int i = 0; i < UserProfile::kAliasCount; ++i) {
            const AliasEntry& alias = profile.aliases[static_cast<std::size_t>(i)];
            SetString(section, AliasKey(i, "Pseudo"), alias.pseudo);
            SetInt(section, AliasKey(i, "Age"), alias.age);
            SetString(section, AliasKey(i, "Sexe"), SexToText(alias.sex));
            SetString(section, AliasKey(i, "Ville"), alias.town);
            SetString(section, AliasKey(i, "MsgAmis"), alias.friendsMessage);
            SetBool(section, AliasKey(i, "Invisible"), alias.invisible);
        }
    }
    return Save(fileName, failure);
}
