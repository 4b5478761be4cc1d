#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The configuration in memory. Text is Windows-1252 bytes.

// One pseudonym of a profile, with what the login tells about it.
struct AliasEntry {
    std::string pseudo;         // key "%d-Pseudo"; the slot is free when empty
    std::int32_t age = 0;       // key "%d-Age"
    std::int32_t sex = -1;      // key "%d-Sexe": 1 man, 0 woman, -1 not given
    std::string town;           // key "%d-Ville"
    std::string friendsMessage; // key "%d-MsgAmis"
    bool invisible = false;     // key "%d-Invisible"
};

// One account of the chat service.
struct UserProfile {
    static constexpr int kAliasCount = 6;

    // Filled slots are contiguous from index 0; alias 0 of the default
    // profile is the default alias.
    std::array<AliasEntry, kAliasCount> aliases;
    std::string login;    // key "Login": the identity
    std::string password; // key "Password": plain here, scrambled in the file
};

struct ConnectionSettings {
    std::string htmlServer;     // key "ServeurHTML"
    std::string chatServer;     // key "ServeurCHAT"
    bool useProxy = false;      // key "UseProxy"
    std::uint16_t proxyPort = 0; // key "PortProxy"
    std::string proxyHost;      // key "IpProxy"
    // The profiles in file order; the first one is the default profile.
    std::vector<UserProfile> profiles;
};
