#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Converts whole lines between Windows-1252 (the client's text) and UTF-8
// (the chat server's). The mapping is the client's own: exactly the
// characters of Windows-1252, no platform conversion service.
class CTextConverter {
public:
    virtual ~CTextConverter() = default;

    // Appends the UTF-8 form of the Windows-1252 text source to destination.
    void ToUtf8(std::string_view source, std::string& destination) const;
    // Sets destination to the Windows-1252 form of the UTF-8 text source.
    void FromUtf8(std::string_view source, std::string& destination) const;
    // FromUtf8 for a received line: an LF or a NUL, which no line can hold,
    // comes out as '?' (bytes that are not UTF-8 can convert to them: C3 CA,
    // C3 C0). The result is returned as a view into buffer, which is only
    // ever made longer: a buffer reused from line to line is not cleared
    // for each line.
    std::string_view LineFromUtf8(std::string_view source, std::string& buffer) const;

    // The length of the run of bytes below 0x80 at the start of text: the
    // bytes both directions copy as they are.
    static std::size_t AsciiPrefix(std::string_view text);
};
