#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Byte searches eight bytes at a time, for the inbound path: each word of
// the text is turned into a mask with the high bit set in every byte that
// matches, and the set bits are read in text order.
namespace bytescan {

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr bool kWords = std::endian::native == std::endian::little;

inline std::uint64_t Load(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline constexpr std::uint64_t Repeat(unsigned char byte) { return 0x0101010101010101ULL * byte; }

// The high bit of every byte of word equal to byte (exact: no carry runs
// from one byte into the next).
inline constexpr std::uint64_t Equal(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ Repeat(byte);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The index, within its word, of the first byte marked in mask (not 0).
inline std::size_t First(std::uint64_t mask) { return static_cast<std::size_t>(std::countr_zero(mask)) / 8; }

// Calls found(i) for the index of every byte of text marked by mark (a
// function of a word, as above, and of a single byte), in order, until found
// returns false; returns whether the text was read to its end.
template <class WordMark, class ByteMark, class Found>
bool ForEach(std::string_view text, WordMark markWord, ByteMark markByte, Found found)
{
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    if constexpr (kWords) {
        for (; i + 8 <= n; i += 8) {
            for (std::uint64_t mask = markWord(Load(p + i)); mask != 0; mask &= mask - 1)
                if (!found(i + First(mask)))
                    return false;
        }
    }
    for (; i < n; ++i)
        if (markByte(static_cast<unsigned char>(p[i])) && !found(i))
            return false;
    return true;
}

}  // namespace bytescan
