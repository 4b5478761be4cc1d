#pragma once

#include "config/ConnectionSettings.h"

#include <string>

// The run command's demo profile (demo/demo, alias Pierrot), pointing at a
// simulated service on loopback.
inline ConnectionSettings DemoSettings(unsigned httpPort, unsigned chatPort)
{
    ConnectionSettings settings;
    settings.htmlServer = "127.0.0.1:" + std::to_string(httpPort);
    settings.chatServer = "127.0.0.1:" + std::to_string(chatPort);
    UserProfile profile;
    profile.login = "demo";
    profile.password = "demo";
    profile.aliases[0].pseudo = "Pierrot";
    profile.aliases[0].age = 25;
    profile.aliases[0].sex = 1;
    profile.aliases[0].town = "Paris";
    profile.aliases[0].friendsMessage = "En ligne";
    settings.profiles.push_back(profile);
    return settings;
}
