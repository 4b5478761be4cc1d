#include "net/TextConverter.h"

#include <cstddef>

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

// Finds the Windows-1252 byte 0x80-0x9F whose UTF-8 form is the given two or
// three bytes; returns -1 when there is none.
int FindHighControl(unsigned char lead, unsigned char second, unsigned char third,
                    unsigned char length)
{
    for (int i = 0; i < 32; ++i) {
        const Utf8Form& form = kHighControls[i];
        if (form.length != length || form.bytes[0] != lead || form.bytes[1] != second)
            continue;
        if (length == 3 && form.bytes[2] != third)
            continue;
        return 0x80 + i;
    }
    return -1;
}

} // namespace

void CTextConverter::ToUtf8(const std::string& source, std::string& destination) const
{
    for (const char c : source) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            destination.push_back(c);
        } else if (b < 0xA0) {
            const Utf8Form& form = kHighControls[b - 0x80];
            if (form.length == 0) {
                destination.push_back(static_cast<char>(0xC2));
                destination.push_back(c);
            } else {
                destination.append(reinterpret_cast<const char*>(form.bytes), form.length);
            }
        } else if (b < 0xC0) {
            destination.push_back(static_cast<char>(0xC2));
            destination.push_back(c);
        } else {
            destination.push_back(static_cast<char>(0xC3));
            destination.push_back(static_cast<char>(b - 0x40));
        }
    }
}

void CTextConverter::FromUtf8(const std::string& source, std::string& destination) const
{
    destination.clear();
    destination.reserve(source.size() + 1);
    const std::size_t n = source.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(source[i]);
        const std::size_t left = n - i - 1; // bytes after the reading position
        if (b < 0x80) {
            destination.push_back(static_cast<char>(b));
            i += 1;
        } else if (b == 0xC2 || b == 0xC3 || b == 0xC5 || b == 0xC6 || b == 0xCB) {
            if (left < 1) {
                destination.push_back('?');
                i += 1;
                continue;
            }
            const auto x = static_cast<unsigned char>(source[i + 1]);
            if (b == 0xC2) {
                destination.push_back(static_cast<char>(x));
            } else if (b == 0xC3) {
                destination.push_back(static_cast<char>(static_cast<unsigned char>(x + 0x40)));
            } else {
                const int c = FindHighControl(b, x, 0, 2);
                destination.push_back(c < 0 ? '?' : static_cast<char>(c));
            }
            i += 2;
        } else if (b == 0xE2) {
            if (left < 2) {
                destination.push_back('?');
                i += 1;
                continue;
            }
            const auto x = static_cast<unsigned char>(source[i + 1]);
            const auto y = static_cast<unsigned char>(source[i + 2]);
            const int c = FindHighControl(b, x, y, 3);
            destination.push_back(c < 0 ? '?' : static_cast<char>(c));
            i += 3;
        } else {
            // Other lead bytes and stray continuation bytes are dropped one by one.
            i += 1;
        }
    }
}
