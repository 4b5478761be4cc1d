/*
 * Builds a four-byte key from the identifier of the root file system and uses it to turn a
 * password into bytes and back, with hex conversion for storing those bytes as text. Scramble
 * writes two header bytes, then one byte per password byte, then padding. Unscramble rebuilds the
 * key stream from the first header byte and learns the length from the second. It reads only that
 * many bytes, so the padding is never looked at.
 */
#include "config/MachineKey.h"

#include <sys/statvfs.h>

#include <cstddef>

namespace {

using Byte = unsigned char;

Byte At(const std::string& s, std::size_t i)
{
    return static_cast<Byte>(s[i]);
}

// One step of the key stream: b + ((b * b) XOR mask), all on 8 bits.
Byte Step(Byte b, Byte mask)
{
    return static_cast<Byte>(b + static_cast<Byte>(static_cast<Byte>(b * b) ^ mask));
}

// Runs the key bytes over b (step 3 of Scramble, step 2 of Unscramble).
Byte MixKey(Byte b, const std::string& key)
{
    for (std::size_t j = 0; j < key.size(); ++j)
        b = Step(b, static_cast<Byte>(At(key, j) << 1));
    return b;
}

} // namespace

CMachineKey::CMachineKey()
{
    std::uint32_t serial = 0;
    // When the serial cannot be read, m_key stays empty, and Scramble and Unscramble take their
    // empty-key paths.
    if (ReadSystemSerial(serial))
        BuildFromSerial(serial);
}

CMachineKey::CMachineKey(std::uint32_t serial)
{
    BuildFromSerial(serial);
}

CMachineKey CMachineKey::Empty()
{
    // The tag constructor skips the serial read, so Empty never touches the file system.
    return CMachineKey(EmptyTag{});
}

bool CMachineKey::ReadSystemSerial(std::uint32_t& serial)
{
    struct statvfs info {};
    if (statvfs("/", &info) != 0)
        return false;
    serial = static_cast<std::uint32_t>(info.f_fsid & 0xFFFFFFFFu);
    return true;
}

void CMachineKey::BuildFromSerial(std::uint32_t serial)
{
    // Bits 0-7, 24-31, 8-15, 16-23, in this order; zero bytes are kept.
    m_key.clear();
    // Example: serial 0x11223344 gives the key bytes 0x44, 0x11, 0x33, 0x22.
    m_key.push_back(static_cast<char>(serial & 0xFF));
    m_key.push_back(static_cast<char>((serial >> 24) & 0xFF));
    m_key.push_back(static_cast<char>((serial >> 8) & 0xFF));
    m_key.push_back(static_cast<char>((serial >> 16) & 0xFF));
}

std::string Scramble(const std::string& password, const CMachineKey& key)
{
    const std::string& k = key.Key();
    // The length must fit in header byte 1, so a 300-byte password keeps only its first 44 bytes.
    const std::size_t length = password.size() % 256;
    if (length > 0 && k.empty())
        return std::string(); // unrecoverable: nothing usable is stored

    std::string out;
    out.reserve(2 + length + length / 4 + 2);

    Byte b = 7;
    // The key stream starts from this value, which depends on every password byte; header byte 0
    // carries it, so Unscramble recovers it without the password.
    for (std::size_t i = 0; i < length; ++i)
        b = static_cast<Byte>(b + (b ^ At(password, i)));
    out.push_back(static_cast<char>(b ^ 0x4E));

    b = MixKey(b, k);
    out.push_back(static_cast<char>(b ^ static_cast<Byte>(length)));

    for (std::size_t i = 0; i < length; ++i) {
        b = Step(b, static_cast<Byte>(At(k, i % k.size()) * 3));
        out.push_back(static_cast<char>(b ^ At(password, i)));
    }

    // Padding, which carries no information.
    const unsigned count = b % (length / 4 + 3);
    Byte g = b;
    for (unsigned i = 0; i < count; ++i) {
        g = static_cast<Byte>(g * static_cast<Byte>(static_cast<Byte>(g * g) ^ static_cast<Byte>(g - 1)));
        out.push_back(static_cast<char>(static_cast<Byte>(g * 15)));
    }
    return out;
}

std::string Unscramble(const std::string& scrambled, const CMachineKey& key)
{
    if (scrambled.size() < 2)
        return std::string();
    const std::string& k = key.Key();

    Byte e = static_cast<Byte>(At(scrambled, 0) ^ 0x4E);
    e = MixKey(e, k);
    // With another key, e comes out of a different mix, and so does the length read from it.
    const std::size_t length = static_cast<Byte>(e ^ At(scrambled, 1));
    // A length past the bytes present gives an empty result rather than reading beyond the string.
    if (scrambled.size() < length + 2)
        return std::string();
    if (length > 0 && k.empty())
        return std::string(); // unrecoverable without a key

    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        e = Step(e, static_cast<Byte>(At(k, i % k.size()) * 3));
        out.push_back(static_cast<char>(e ^ At(scrambled, i + 2)));
    }
    return out;
}

std::string HexEncode(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<Byte>(c);
        // Example: the bytes 0x0A and 0xFF give "0AFF".
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    return out;
}

std::string HexDecode(const std::string& text)
{
    const auto digit = [](Byte c) { return c <= 0x40 ? c - 0x30 : c - 0x37; };
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        // Example: "0A" gives 16 * 0 + (0x41 - 0x37) = 10.
        const int value = 16 * digit(At(text, i)) + digit(At(text, i + 1));
        out.push_back(static_cast<char>(static_cast<Byte>(value & 0xFF)));
    }
    return out;
}
