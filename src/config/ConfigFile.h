#pragma once

#include <optional>
#include <string>

#include "config/ConnectionSettings.h"
#include "config/IniFile.h"
#include "config/MachineKey.h"

// The configuration reader and writer on Config.ini.
class ConfigFile : public IniFile {
public:
    // The file's usual name, relative to the current directory.
    static constexpr const char* kDefaultFileName = "Config.ini";

    // Passwords use this computer's machine key, built afresh for each
    // profile read or written.
    ConfigFile() = default;
    // Passwords use the given key instead (tests, or another machine's key).
    explicit ConfigFile(const CMachineKey& key) : m_fixedKey(key) {}

    // Fills out from the file. The profile list is emptied first; a missing
    // or unreadable file leaves the other fields unchanged and returns false.
    // Sections named "Connection" (any case) fill the connection fields, a
    // key missing there leaving its field as it was; each section whose name
    // starts with "User" (any case) appends one profile, in file order; other
    // sections are ignored.
    bool ReadSettings(const std::string& fileName, ConnectionSettings& out);
    // Rewrites the whole file from settings: section "Connection", then one
    // section "User0", "User1", ... per profile with all six alias groups.
    // Returns the result of Save (false: the old file is left as it was, and
    // *failure says why when given); callers may ignore it.
    bool WriteSettings(const std::string& fileName, const ConnectionSettings& settings,
                       AtomicFile::Failure* failure = nullptr);

private:
    CMachineKey MachineKey() const;
    void ReadProfile(const Section& section, UserProfile& profile) const;

    std::optional<CMachineKey> m_fixedKey;
};
