// Config.ini round trips, through the real reader and the real save path.
//
// 1. Any file: read -> write -> read gives the same settings, and writing
//    those again gives the same bytes.
// 2. Settings made from the input: write -> read gives them back, as far as
//    the format can hold them. A value is one line, so a line break inside
//    one is written as a space; the sex is one of three words, so any other
//    number reads back as "not given"; a password holds at most 255
//    characters and needs the machine key (without one it reads back empty).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "config/ConfigFile.h"

namespace {

std::string g_dir;

void RemoveScratch()
{
    for (const char* name : {"/in.ini", "/out.ini"})
        std::remove((g_dir + name).c_str());
    rmdir(g_dir.c_str());
}

const std::string& Dir()
{
    if (g_dir.empty()) {
        // A memory file system when there is one: every save is flushed to disk.
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
        std::string pattern = base + "/vuro-fuzz-config-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "a scratch folder");
        g_dir = pattern;
        std::atexit(RemoveScratch);
    }
    return g_dir;
}

void WriteRaw(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr, "the input file can be written");
    if (!bytes.empty())
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(), "the input file is written");
    std::fclose(f);
}

std::string ReadRaw(const std::string& path)
{
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(f != nullptr, "the saved file can be read");
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

bool Same(const AliasEntry& a, const AliasEntry& b)
{
    return a.pseudo == b.pseudo && a.age == b.age && a.sex == b.sex && a.town == b.town &&
           a.friendsMessage == b.friendsMessage && a.invisible == b.invisible;
}

bool Same(const ConnectionSettings& a, const ConnectionSettings& b)
{
    if (a.htmlServer != b.htmlServer || a.chatServer != b.chatServer || a.useProxy != b.useProxy ||
        a.proxyPort != b.proxyPort || a.proxyHost != b.proxyHost || a.profiles.size() != b.profiles.size())
        return false;
    for (std::size_t i = 0; i < a.profiles.size(); ++i) {
        const UserProfile& p = a.profiles[i];
        const UserProfile& q = b.profiles[i];
        if (p.login != q.login || p.password != q.password)
            return false;
        for (std::size_t j = 0; j < p.aliases.size(); ++j)
            if (!Same(p.aliases[j], q.aliases[j]))
                return false;
    }
    return true;
}

// What a value becomes in the file: one line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

std::string Text(ByteReader& in) { return in.Bytes(in.Byte() % 48); }

std::int32_t Int(ByteReader& in)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | in.Byte();
    return static_cast<std::int32_t>(v);
}

void ReadWriteRead(const std::string& bytes)
{
    const std::string in = Dir() + "/in.ini";
    const std::string out = Dir() + "/out.ini";
    WriteRaw(in, bytes);
    ConfigFile config(CMachineKey(0x1A2B3C4Du));
    ConnectionSettings first;
    FUZZ_CHECK(config.ReadSettings(in, first), "an existing file is read");
    FUZZ_CHECK(config.WriteSettings(out, first), "the settings are saved");
    const std::string saved = ReadRaw(out);
    ConnectionSettings second;
    FUZZ_CHECK(config.ReadSettings(out, second), "the saved file is read");
    FUZZ_CHECK(Same(first, second), "read -> write -> read changed the settings");
    FUZZ_CHECK(config.WriteSettings(out, second), "the settings are saved again");
    FUZZ_CHECK(ReadRaw(out) == saved, "writing the same settings twice gave other bytes");
}

void WriteRead(ByteReader& in)
{
    const bool keyless = (in.Byte() & 7) == 0;
    const CMachineKey key = keyless ? CMachineKey::Empty() : CMachineKey(static_cast<std::uint32_t>(Int(in)));
    ConnectionSettings settings;
    settings.htmlServer = Text(in);
    settings.chatServer = Text(in);
    settings.proxyHost = Text(in);
    settings.useProxy = in.Byte() & 1;
    settings.proxyPort = static_cast<std::uint16_t>(in.Byte() << 8 | in.Byte());
    const int profiles = in.Byte() % 4;
    for (int i = 0; i < profiles; ++i) {
        UserProfile p;
        p.login = Text(in);
        p.password = in.Bytes(in.Byte());  // up to 255 bytes
        for (AliasEntry& a : p.aliases) {
            a.pseudo = Text(in);
            a.age = Int(in);
            a.sex = static_cast<std::int8_t>(in.Byte());
            a.town = Text(in);
            a.friendsMessage = Text(in);
            a.invisible = in.Byte() & 1;
        }
        settings.profiles.push_back(p);
    }

    ConnectionSettings expected = settings;
    expected.htmlServer = OneLine(expected.htmlServer);
    expected.chatServer = OneLine(expected.chatServer);
    expected.proxyHost = OneLine(expected.proxyHost);
    for (UserProfile& p : expected.profiles) {
        p.login = OneLine(p.login);
        if (keyless)
            p.password.clear();
        for (AliasEntry& a : p.aliases) {
            a.pseudo = OneLine(a.pseudo);
            a.town = OneLine(a.town);
            a.friendsMessage = OneLine(a.friendsMessage);
            if (a.sex != 0 && a.sex != 1)
                a.sex = -1;
        }
    }

    const std::string file = Dir() + "/out.ini";
    ConfigFile config(key);
    FUZZ_CHECK(config.WriteSettings(file, settings), "the settings are saved");
    ConnectionSettings back;
    FUZZ_CHECK(config.ReadSettings(file, back), "the saved file is read");
    FUZZ_CHECK(Same(back, expected), "write -> read changed the settings");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    ReadWriteRead(std::string(reinterpret_cast<const char*>(data), size));
    ByteReader in(data, size);
    WriteRead(in);
    return 0;
}
