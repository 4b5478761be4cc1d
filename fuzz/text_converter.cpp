// Windows-1252 <-> UTF-8.
// 1. Any Windows-1252 text t: ToUtf8(t) is well-formed UTF-8 and
//    FromUtf8(ToUtf8(t)) == t.
// 2. Any bytes b: FromUtf8(b) is no longer than b, and converting it to UTF-8
//    and back changes nothing more.
// 3. ToUtf8 appends: what the destination held stays in front.

#include <string>

#include "FuzzSupport.h"
#include "net/TextConverter.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool WellFormed(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            extra = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            extra = 2;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (c & 0x3F);
        }
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CTextConverter converter;

    std::string utf8;
    converter.ToUtf8(bytes, utf8);
    FUZZ_CHECK(WellFormed(utf8), "ToUtf8 wrote malformed UTF-8");
    std::string back;
    converter.FromUtf8(utf8, back);
    FUZZ_CHECK(back == bytes, "FromUtf8(ToUtf8(t)) != t");

    std::string cp1252;
    converter.FromUtf8(bytes, cp1252);
    FUZZ_CHECK(cp1252.size() <= bytes.size(), "FromUtf8 made the text longer");
    std::string again;
    converter.ToUtf8(cp1252, again);
    std::string twice;
    converter.FromUtf8(again, twice);
    FUZZ_CHECK(twice == cp1252, "a second conversion changed the text");

    std::string appended = "70\t";
    converter.ToUtf8(bytes, appended);
    FUZZ_CHECK(appended == "70\t" + utf8, "ToUtf8 does not append");
    return 0;
}
