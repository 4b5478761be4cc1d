// vuro-profile: writes a Config.ini holding one profile, with its password
// scrambled under this machine's key exactly as the client stores it. The
// run script uses it to prepare a demo working folder.
#include "config/ConfigFile.h"
#include "net/TextConverter.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

namespace {

// Prints to standard output; the same text answers --help (exit 0) and any malformed argument list
// (exit 2).
void Usage()
{
    std::cout << "usage: vuro-profile --out FILE --html HOST[:PORT] --chat HOST[:PORT]\n"
                 "                    --login LOGIN --password PASSWORD --pseudo PSEUDO\n"
                 "                    [--age N] [--sex 1|0|-1] [--town TOWN] [--message TEXT]\n"
                 "Writes FILE (Config.ini) with one profile whose alias 0 is PSEUDO.\n"
                 "Text arguments are UTF-8; the file holds Windows-1252.\n";
}

// Returns the Windows-1252 form the file stores, as the usage text says; the host options are
// stored unconverted.
std::string ToCp1252(const std::string& utf8)
{
    std::string text;
    CTextConverter().FromUtf8(utf8, text);
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    // Every option takes exactly one value. A repeated option keeps its last value, so "--age 5
    // --age 7" stores 7.
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            Usage();
            return 0;
        }
        // An argument that does not start with "--" is a usage error, exit 2. So is an option with
        // no value after it, such as a trailing "--town".
        if (name.rfind("--", 0) != 0 || i + 1 >= argc) {
            Usage();
            return 2;
        }
        options[name.substr(2)] = argv[++i];
    }
    // operator[] inserts an empty value for an absent option. An option that is absent and one
    // given as an empty string both fail here.
    for (const char* required : {"out", "html", "chat", "login", "password", "pseudo"})
        if (options[required].empty()) {
            std::cerr << "vuro-profile: --" << required << " is required\n";
            return 2;
        }

    ConnectionSettings settings;
    settings.htmlServer = options["html"];
    settings.chatServer = options["chat"];
    UserProfile profile;
    profile.login = ToCp1252(options["login"]);
    profile.password = ToCp1252(options["password"]);
    AliasEntry& alias = profile.aliases[0];
    alias.pseudo = ToCp1252(options["pseudo"]);
    // atoi gives 0 when --age is absent or not a number.
    alias.age = std::atoi(options["age"].c_str());
    // An absent --sex keeps -1. A non-numeric value such as "--sex x" becomes 0.
    alias.sex = options["sex"].empty() ? -1 : std::atoi(options["sex"].c_str());
    alias.town = ToCp1252(options["town"]);
    alias.friendsMessage = ToCp1252(options["message"]);
    settings.profiles.push_back(profile);

    // A write failure exits with 1, so the caller can tell it from the argument errors, which exit
    // with 2.
    if (!ConfigFile().WriteSettings(options["out"], settings)) {
        std::cerr << "vuro-profile: cannot write " << options["out"] << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}
