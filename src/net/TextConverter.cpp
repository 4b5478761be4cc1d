#include "net/TextConverter.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "net/ByteScan.h"

namespace {

// The UTF-8 form of the Windows-1252 characters 0x80-0x9F, as published for
// the code page. The five positions without a character (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) have length 0 here; they are written as C2 followed by the byte.
struct Utf8Form {
    unsigned char length;
    unsigned char bytes[3];
};

constexpr Utf8Form kHighControls[32] = {
    {3, {0xE2, 0x82, 0xAC}}, // 0x80 euro sign U+20AC
    {0, {0, 0, 0}},          // 0x81 unassigned
    {3, {0xE2, 0x80, 0x9A}}, // 0x82 single low-9 quotation mark U+201A
    {2, {0xC6, 0x92, 0}},    // 0x83 f with hook U+0192
    {3, {0xE2, 0x80, 0x9E}}, // 0x84 double low-9 quotation mark U+201E
    {3, {0xE2, 0x80, 0xA6}}, // 0x85 horizontal ellipsis U+2026
    {3, {0xE2, 0x80, 0xA0}}, // 0x86 dagger U+2020
    {3, {0xE2, 0x80, 0xA1}}, // 0x87 double dagger U+2021
    {2, {0xCB, 0x86, 0}},    // 0x88 modifier circumflex U+02C6
    {3, {0xE2, 0x80, 0xB0}}, // 0x89 per mille sign U+2030
    {2, {0xC5, 0xA0, 0}},    // 0x8A S with caron U+0160
    {3, {0xE2, 0x80, 0xB9}}, // 0x8B single left angle quotation U+2039
    {2, {0xC5, 0x92, 0}},    // 0x8C ligature OE U+0152
    {0, {0, 0, 0}},          // 0x8D unassigned
    {2, {0xC5, 0xBD, 0}},    // 0x8E Z with caron U+017D
    {0, {0, 0, 0}},          // 0x8F unassigned
    {0, {0, 0, 0}},          // 0x90 unassigned
    {3, {0xE2, 0x80, 0x98}}, // 0x91 left single quotation mark U+2018
    {3, {0xE2, 0x80, 0x99}}, // 0x92 right single quotation mark U+2019
    {3, {0xE2, 0x80, 0x9C}}, // 0x93 left double quotation mark U+201C
    {3, {0xE2, 0x80, 0x9D}}, // 0x94 right double quotation mark U+201D
    {3, {0xE2, 0x80, 0xA2}}, // 0x95 bullet U+2022
    {3, {0xE2, 0x80, 0x93}}, // 0x96 en dash U+2013
    {3, {0xE2, 0x80, 0x94}}, // 0x97 em dash U+2014
    {2, {0xCB, 0x9C, 0}},    // 0x98 small tilde U+02DC
    {3, {0xE2, 0x84, 0xA2}}, // 0x99 trade mark sign U+2122
    {2, {0xC5, 0xA1, 0}},    // 0x9A s with caron U+0161
    {3, {0xE2, 0x80, 0xBA}}, // 0x9B single right angle quotation U+203A
    {2, {0xC5, 0x93, 0}},    // 0x9C ligature oe U+0153
    {0, {0, 0, 0}},          // 0x9D unassigned
    {2, {0xC5, 0xBE, 0}},    // 0x9E z with caron U+017E
    {2, {0xC5, 0xB8, 0}},    // 0x9F Y with diaeresis U+0178
};

// The way back, indexed by the bytes of a form: for each lead byte that
// starts one (C5, C6, CB; E2 with a second byte 80-84) the Windows-1252
// byte of every last byte 80-BF, 0 where there is none. Last bytes outside
// 80-BF belong to no form.
struct HighControlIndex {
    // Rows: C5, C6, CB, then E2 80 .. E2 84.
    std::array<std::array<unsigned char, 64>, 8> rows{};

    static constexpr int Row(unsigned char lead, unsigned char second)
    {
        switch (lead) {
        case 0xC5: return 0;
        case 0xC6: return 1;
        case 0xCB: return 2;
        case 0xE2: return second >= 0x80 && second <= 0x84 ? 3 + (second - 0x80) : -1;
        default: return -1;
        }
    }
    constexpr HighControlIndex()
    {
        for (int i = 0; i < 32; ++i) {
            const Utf8Form& f = kHighControls[i];
            if (f.length == 2)
                rows[static_cast<std::size_t>(Row(f.bytes[0], 0))][f.bytes[1] - 0x80u] =
                    static_cast<unsigned char>(0x80 + i);
            else if (f.length == 3)
                rows[static_cast<std::size_t>(Row(f.bytes[0], f.bytes[1]))][f.bytes[2] - 0x80u] =
                    static_cast<unsigned char>(0x80 + i);
        }
    }
    // The Windows-1252 byte whose form ends in last after the row's bytes;
    // '?' when there is none.
    char Find(int row, unsigned char last) const
    {
        if (row < 0 || last < 0x80 || last > 0xBF)
            return '?';
        const unsigned char c = rows[static_cast<std::size_t>(row)][last - 0x80u];
        return c == 0 ? '?' : static_cast<char>(c);
    }
};

constexpr HighControlIndex kIndex;

}  // namespace

std::size_t CTextConverter::AsciiPrefix(std::string_view text)
{
    std::size_t first = text.size();
    bytescan::ForEach(
        text, [](std::uint64_t word) { return word & bytescan::kHigh; },
        [](unsigned char b) { return b >= 0x80; },
        [&first](std::size_t i) {
            first = i;
            return false;
        });
    return first;
}

void CTextConverter::ToUtf8(std::string_view source, std::string& destination) const
{
    while (!source.empty()) {
        const std::size_t run = AsciiPrefix(source);
        destination.append(source.data(), run);
        if (run == source.size())
            return;
        const char c = source[run];
        source.remove_prefix(run + 1);
        const auto b = static_cast<unsigned char>(c);
        char form[3];
        if (b < 0xA0) {
            const Utf8Form& high = kHighControls[b - 0x80];
            if (high.length == 0) {
                form[0] = static_cast<char>(0xC2);
                form[1] = c;
                destination.append(form, 2);
            } else {
                destination.append(reinterpret_cast<const char*>(high.bytes), high.length);
            }
        } else if (b < 0xC0) {
            form[0] = static_cast<char>(0xC2);
            form[1] = c;
            destination.append(form, 2);
        } else {
            form[0] = static_cast<char>(0xC3);
            form[1] = static_cast<char>(b - 0x40);
            destination.append(form, 2);
        }
    }
}

namespace {

// FromUtf8, a word at a time over ASCII. The destination is written through
// its buffer, a whole word at each step (so it is made 8 bytes longer than
// any result first); returns the length of the result. With forLine, LF and
// NUL come out as '?'.
template <bool forLine>
std::size_t Convert(std::string_view source, std::string& destination)
{
    const std::size_t n = source.size();
    destination.reserve(n + 8);
    if (destination.size() < n + 8)
        destination.resize(n + 8);
    const char* in = source.data();
    char* out = destination.data();
    const auto special = [](std::uint64_t word) {
        std::uint64_t mask = word & bytescan::kHigh;
        if constexpr (forLine)
            mask |= bytescan::Equal(word, '\n') | bytescan::Equal(word, '\0');
        return mask;
    };
    const auto put = [&out](std::size_t at, char c) {
        if constexpr (forLine)
            out[at] = c == '\n' || c == '\0' ? '?' : c;
        else
            out[at] = c;
    };
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < n) {
        if (bytescan::kWords && i + 8 <= n) {
            const std::uint64_t word = bytescan::Load(in + i);
            std::memcpy(out + o, &word, sizeof word);
            const std::uint64_t mask = special(word);
            if (mask == 0) {
                i += 8;
                o += 8;
                continue;
            }
            const std::size_t plain = bytescan::First(mask);
            i += plain;
            o += plain;
        }
        const auto b = static_cast<unsigned char>(in[i]);
        const std::size_t left = n - i - 1; // bytes after the reading position
        if (b < 0x80) {
            put(o++, static_cast<char>(b));
            i += 1;
        } else if (b == 0xC2 || b == 0xC3 || b == 0xC5 || b == 0xC6 || b == 0xCB) {
            if (left < 1) {
                out[o++] = '?';
                i += 1;
                continue;
            }
            const auto x = static_cast<unsigned char>(in[i + 1]);
            if (b == 0xC2)
                put(o++, static_cast<char>(x));
            else if (b == 0xC3)
                put(o++, static_cast<char>(static_cast<unsigned char>(x + 0x40)));
            else
                out[o++] = kIndex.Find(HighControlIndex::Row(b, 0), x);
            i += 2;
        } else if (b == 0xE2) {
            if (left < 2) {
                out[o++] = '?';
                i += 1;
                continue;
            }
            const auto x = static_cast<unsigned char>(in[i + 1]);
            const auto y = static_cast<unsigned char>(in[i + 2]);
            out[o++] = kIndex.Find(HighControlIndex::Row(b, x), y);
            i += 3;
        } else {
            // Other lead bytes and stray continuation bytes are dropped one by one.
            i += 1;
        }
    }
    return o;
}

}  // namespace

void CTextConverter::FromUtf8(std::string_view source, std::string& destination) const
{
    destination.resize(Convert<false>(source, destination));
}

std::string_view CTextConverter::LineFromUtf8(std::string_view source, std::string& buffer) const
{
    const std::size_t length = Convert<true>(source, buffer);  // may move the buffer
    return {buffer.data(), length};
}
