#pragma once

#include <cstdint>
#include <string>

// Stored password protection. Passwords in Config.ini are scrambled
// with a four-byte key bound to this computer and written as hexadecimal text.
// This is obfuscation bound to the machine, not encryption.
//
// On Linux the "serial number of the system drive's volume" is the identifier
// of the file system that holds the system root: the low 32 bits of
// statvfs("/").f_fsid.
class CMachineKey {
public:
    // Builds the key of this computer; the key is empty when the serial
    // number cannot be read.
    CMachineKey();
    // Builds the key from a given serial number (tests, other machines).
    explicit CMachineKey(std::uint32_t serial);
    // A key that could not be built (no serial number).
    static CMachineKey Empty();

    // Reads this computer's serial number; false when it cannot be read.
    static bool ReadSystemSerial(std::uint32_t& serial);

    // The key bytes: four (zero bytes included), or none.
    const std::string& Key() const { return m_key; }
    bool IsEmpty() const { return m_key.empty(); }

private:
    struct EmptyTag {};
    explicit CMachineKey(EmptyTag) {}
    void BuildFromSerial(std::uint32_t serial);

    std::string m_key;
};

// Returns the scrambled bytes of password (its first length-mod-256 bytes).
// With an empty key a non-empty password is unrecoverable: the result is
// empty, which reads back as an empty password.
std::string Scramble(const std::string& password, const CMachineKey& key);

// Returns the password held by the scrambled bytes, or an empty string when
// they cannot be a password scrambled with this key (too short, or a
// non-empty password with an empty key).
std::string Unscramble(const std::string& scrambled, const CMachineKey& key);

// Two upper-case hexadecimal digits per byte, high digit first.
std::string HexEncode(const std::string& bytes);

// Reads the text two characters at a time: a character whose code is at most
// 0x40 counts as a digit (code - 0x30), any other as an upper-case letter
// (code - 0x37); the byte is 16 * first + second, kept to 8 bits. Lower-case
// letters therefore give wrong bytes. A lone last character is ignored.
std::string HexDecode(const std::string& text);
