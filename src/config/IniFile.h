#pragma once

#include "config/AtomicFile.h"

#include <cstdint>
#include <string>
#include <vector>

// A small model of an INI text file. Sections and entries keep the
// order in which they were read or created; nothing is sorted or merged (two
// headers of the same name give two sections). Look-ups of sections and keys
// compare case-insensitively, folding ASCII letters only (the bytes are
// Windows-1252; every name the configuration uses is ASCII), and take the
// first match.
//
// On disk: lines end with CR LF when written; on reading a CR that stands
// right before an LF is dropped. No quoting, escaping, comments or trimming;
// an LF inside a name, key or value is written as a space, so that every
// entry stays one line.
class IniFile {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    virtual ~IniFile() = default;

    // Reads the file. When it cannot be opened or read, or is not a file (a
    // folder, a pipe, a device), returns false and leaves the model
    // unchanged; otherwise replaces the model with the file's contents.
    bool Load(const std::string& fileName);
    // Writes the whole model. The file is replaced atomically: the text goes
    // to a temporary file in the same directory, is flushed to disk and then
    // renamed over fileName (AtomicFile::Write: a link is written through,
    // a file this user may not write is left alone). On any failure fileName
    // is left as it was, the temporary file is removed and the result is
    // false, with *failure saying why when given.
    bool Save(const std::string& fileName, AtomicFile::Failure* failure = nullptr) const;
    // The exact bytes Save writes.
    std::string ToText() const;
    void Clear();

    // Fills names with the section names in order; returns their count.
    int GetSectionNames(std::vector<std::string>& names) const;
    // True and the value when both the section and the key are found;
    // otherwise false with value untouched. Likewise for the typed getters.
    bool GetString(const std::string& section, const std::string& key, std::string& value) const;
    // Decimal: leading blanks and a sign accepted, stops at the first
    // non-digit, no digits gives 0 (out of range values are clamped).
    bool GetInt(const std::string& section, const std::string& key, int& value) const;
    // As GetInt, keeping the low 16 bits.
    bool GetPort(const std::string& section, const std::string& key, std::uint16_t& value) const;
    // True exactly when the value is "True", compared case-insensitively.
    bool GetBool(const std::string& section, const std::string& key, bool& value) const;

    // The same look-ups inside one given section (for instance one of two
    // sections of the same name, as the configuration reader needs).
    static bool GetString(const Section& section, const std::string& key, std::string& value);
    static bool GetInt(const Section& section, const std::string& key, int& value);
    static bool GetPort(const Section& section, const std::string& key, std::uint16_t& value);
    static bool GetBool(const Section& section, const std::string& key, bool& value);

    // Appends the section and/or the entry when missing (returns true), or
    // replaces the value of the existing entry (returns false).
    bool SetString(const std::string& section, const std::string& key, const std::string& value);
    bool SetInt(const std::string& section, const std::string& key, int value);
    bool SetBool(const std::string& section, const std::string& key, bool value);

    const std::vector<Section>& Sections() const { return m_sections; }

    // ASCII case-insensitive equality of two byte strings.
    static bool EqualsNoCase(const std::string& a, const std::string& b);
    // The decimal conversion GetInt applies.
    static int ParseInt(const std::string& text);

private:
    // The first section of that name, or none.
    const Section* FindSection(const std::string& name) const;

    std::vector<Section> m_sections;
};
