#pragma once

#include <string>

// Converts whole lines between Windows-1252 (the client's text) and UTF-8
// (the chat server's). The mapping is the client's own: exactly the
// characters of Windows-1252, no platform conversion service.
class CTextConverter {
public:
    virtual ~CTextConverter() = default;

    // Appends the UTF-8 form of the Windows-1252 text source to destination.
    void ToUtf8(const std::string& source, std::string& destination) const;
    // Sets destination to the Windows-1252 form of the UTF-8 text source.
    void FromUtf8(const std::string& source, std::string& destination) const;
};
