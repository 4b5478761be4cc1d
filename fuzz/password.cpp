// Stored passwords.
// 1. Any stored text: HexDecode + Unscramble never fail, and what they give
//    fits in what was decoded (at most 255 characters, two bytes of header).
// 2. Any password of up to 255 bytes: Scramble, HexEncode, HexDecode and
//    Unscramble with the same key give it back; the stored text is upper-case
//    hexadecimal of 2 + length + at most length / 4 + 2 bytes. Without a key
//    nothing usable is stored and an empty password reads back.
//
// Input: byte 0 picks the key (0: none; otherwise the next four bytes are the
// serial number); the rest is both the stored text of 1 and the password of 2.

#include <string>

#include "FuzzSupport.h"
#include "config/MachineKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const bool keyless = in.Byte() == 0;
    std::uint32_t serial = 0;
    if (!keyless)
        for (int i = 0; i < 4; ++i)
            serial = serial << 8 | in.Byte();
    const CMachineKey key = keyless ? CMachineKey::Empty() : CMachineKey(serial);
    FUZZ_CHECK(key.Key().size() == (keyless ? 0u : 4u), "a key is four bytes or none");
    const std::string rest = in.Rest();

    const std::string decoded = HexDecode(rest);
    FUZZ_CHECK(decoded.size() == rest.size() / 2, "two characters per byte");
    const std::string anything = Unscramble(decoded, key);
    FUZZ_CHECK(anything.size() <= 255, "a password of more than 255 characters");
    FUZZ_CHECK(anything.empty() || anything.size() + 2 <= decoded.size(), "a password longer than its bytes");

    const std::string password = rest.substr(0, 255);
    const std::string scrambled = Scramble(password, key);
    if (keyless && !password.empty()) {
        FUZZ_CHECK(scrambled.empty(), "a password stored without a key");
    } else {
        const std::size_t length = password.size();
        FUZZ_CHECK(scrambled.size() >= 2 + length && scrambled.size() <= 2 + length + length / 4 + 2,
                   "the scrambled length");
    }
    const std::string stored = HexEncode(scrambled);
    FUZZ_CHECK(stored.size() == 2 * scrambled.size(), "two digits per byte");
    for (char c : stored)
        FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'), "upper-case hexadecimal");
    FUZZ_CHECK(HexDecode(stored) == scrambled, "HexDecode(HexEncode(x)) == x");
    const std::string back = Unscramble(HexDecode(stored), key);
    FUZZ_CHECK(back == (keyless ? std::string() : password), "the password came back changed");
    FUZZ_CHECK(Scramble(password, key) == scrambled, "scrambling twice gave other bytes");
    return 0;
}
