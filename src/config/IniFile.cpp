/*
 * Implements the INI model. Load reads a regular file whole and splits it into sections and
 * entries kept in file order. ToText turns the model back into CR LF text, which Save hands to
 * AtomicFile::Write. The static getters do the key search and conversion inside one section. The
 * name-based ones find the first matching section with FindSection and delegate to them, so both
 * give the same values.
 */
#include "config/IniFile.h"

#include "config/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

constexpr const char* kLineEnd = "\r\n";

// Only 'A' to 'Z' are folded; bytes above 0x7F, such as Windows-1252 accented letters, must match
// exactly.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads the whole file; false when it cannot be opened or read, or is not a
// file (a pipe would wait for a writer for ever, a device may never end).
bool ReadWholeFile(const std::string& fileName, std::string& content)
{
    // O_NONBLOCK lets open return at once on a pipe with no writer, so the fstat check below can
    // reject it instead of the call waiting.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string data;
    char buffer[8192];
    for (;;) {
        // An interrupted read is retried; a read of 0 bytes is the end of the file.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The text reaches content only after the whole read succeeded, so a failure leaves the
    // caller's string as it was.
    content.swap(data);
    return true;
}

} // namespace

bool IniFile::EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

int IniFile::ParseInt(const std::string& text)
{
    std::size_t i = 0;
    // Skips space and the characters tab through carriage return, the same set isspace accepts in
    // the C locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    // Example: "  -42x" reads 42 and returns -42; "abc" reads no digit and returns 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Holding the value at INT_MAX + 1 keeps the 64-bit sum from overflowing on long digit
        // strings and still allows exactly INT_MIN. "-2147483648" stays -2147483648, while
        // "99999999999" is held at 2147483648 and then returned as INT_MAX.
        if (value > static_cast<std::int64_t>(INT_MAX) + 1)
            value = static_cast<std::int64_t>(INT_MAX) + 1; // clamp, keep reading digits
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool IniFile::Load(const std::string& fileName)
{
    std::string content;
    // Reading before Clear is what leaves the model unchanged when the file cannot be read.
    if (!ReadWholeFile(fileName, content))
        return false;

    Clear();
    // current always points at the last element of m_sections: each push_back below is followed by
    // reassigning it, so it never points into storage that was reallocated.
    Section* current = nullptr;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        const bool hasLineFeed = end != std::string::npos;
        if (!hasLineFeed)
            end = content.size();
        std::size_t length = end - start;
        // "a=1\r\nb=2" yields "a=1" and "b=2"; a CR not followed by an LF, as at the very end of
        // the file, stays in the line.
        if (hasLineFeed && length > 0 && content[end - 1] == '\r')
            --length; // text mode: CR LF reads as LF
        const std::string line = content.substr(start, length);
        start = hasLineFeed ? end + 1 : end;

        // A header needs brackets as its first and last bytes, so "[]" makes a section with an
        // empty name. "[a] " with a trailing space is no header; it still becomes an entry if it
        // holds "=".
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            m_sections.push_back(Section{line.substr(1, line.size() - 2), {}});
            current = &m_sections.back();
            continue;
        }
        // Only the first "=" splits, so "url=a=b" gives key "url" and value "a=b". Nothing is
        // trimmed, so " k = v " keeps its spaces in both parts.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue; // lines without "=" (blank ones too) are ignored
        // Entries before any header go to a section with an empty name, which ToText writes back
        // as "[]".
        if (current == nullptr) {
            m_sections.push_back(Section{std::string(), {}});
            current = &m_sections.back();
        }
        current->entries.push_back(Entry{line.substr(0, equals), line.substr(equals + 1)});
    }
    return true;
}

namespace {

// Each name, key and value is one line of the file: a line break inside one
// (a pasted text, say) would end it there and make the rest a line of its own,
// perhaps a header that takes every later entry away. It is written as a space.
void AppendOneLine(std::string& text, const std::string& part)
{
    const std::size_t from = text.size();
    text += part;
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == '\n')
            text[i] = ' ';
}

} // namespace

std::string IniFile::ToText() const
{
    std::string text;
    // Each section is followed by an empty line, which Load skips on reading; an empty model gives
    // an empty string.
    for (const Section& section : m_sections) {
        text += '[';
        AppendOneLine(text, section.name);
        text += ']';
        text += kLineEnd;
        for (const Entry& entry : section.entries) {
            AppendOneLine(text, entry.key);
            text += '=';
            AppendOneLine(text, entry.value);
            text += kLineEnd;
        }
        text += kLineEnd;
    }
    return text;
}

bool IniFile::Save(const std::string& fileName, AtomicFile::Failure* failure) const
{
    return AtomicFile::Write(fileName, ToText(), failure);
}

void IniFile::Clear()
{
    m_sections.clear();
}

int IniFile::GetSectionNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const Section& section : m_sections)
        names.push_back(section.name);
    return static_cast<int>(names.size());
}

const IniFile::Section* IniFile::FindSection(const std::string& name) const
{
    for (const Section& s : m_sections) {
        if (EqualsNoCase(s.name, name))
            return &s;
    }
    return nullptr;
}

bool IniFile::GetString(const Section& section, const std::string& key, std::string& value)
{
    for (const Entry& e : section.entries) {
        // The first matching key wins; later entries with the same key are kept but never read.
        if (EqualsNoCase(e.key, key)) {
            value = e.value;
            return true;
        }
    }
    return false;
}

bool IniFile::GetInt(const Section& section, const std::string& key, int& value)
{
    std::string text;
    if (!GetString(section, key, text))
        return false;
    value = ParseInt(text);
    return true;
}

bool IniFile::GetPort(const Section& section, const std::string& key, std::uint16_t& value)
{
    int number = 0;
    if (!GetInt(section, key, number))
        return false;
    // Only the low 16 bits are kept: 70000 gives 4464, and -1 gives 65535.
    value = static_cast<std::uint16_t>(static_cast<unsigned>(number) & 0xFFFFu);
    return true;
}

bool IniFile::GetBool(const Section& section, const std::string& key, bool& value)
{
    std::string text;
    if (!GetString(section, key, text))
        return false;
    // Any other text, including "1" or "yes", reads as false.
    value = EqualsNoCase(text, "True");
    return true;
}

bool IniFile::GetString(const std::string& section, const std::string& key, std::string& value) const
{
    // Only the first section of that name is searched; later ones of the same name are reached
    // through Sections() and the static overloads.
    const Section* s = FindSection(section);
    return s != nullptr && GetString(*s, key, value);
}

bool IniFile::GetInt(const std::string& section, const std::string& key, int& value) const
{
    const Section* s = FindSection(section);
    return s != nullptr && GetInt(*s, key, value);
}

bool IniFile::GetPort(const std::string& section, const std::string& key, std::uint16_t& value) const
{
    const Section* s = FindSection(section);
    return s != nullptr && GetPort(*s, key, value);
}

bool IniFile::GetBool(const std::string& section, const std::string& key, bool& value) const
{
    const Section* s = FindSection(section);
    return s != nullptr && GetBool(*s, key, value);
}

bool IniFile::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    Section* target = nullptr;
    for (Section& s : m_sections) {
        // Names match case-insensitively, so SetString("connection", ...) writes into an existing
        // "Connection" section and keeps its spelling.
        if (EqualsNoCase(s.name, section)) {
            target = &s;
            break;
        }
    }
    if (target == nullptr) {
        m_sections.push_back(Section{section, {}});
        target = &m_sections.back();
    }
    for (Entry& e : target->entries) {
        if (EqualsNoCase(e.key, key)) {
            // Replacing keeps the entry's position and the case of its key as first stored.
            e.value = value;
            return false;
        }
    }
    target->entries.push_back(Entry{key, value});
    return true;
}

bool IniFile::SetInt(const std::string& section, const std::string& key, int value)
{
    // std::to_string writes plain decimal, which ParseInt reads back unchanged.
    return SetString(section, key, std::to_string(value));
}

bool IniFile::SetBool(const std::string& section, const std::string& key, bool value)
{
    // "True" is exactly the text GetBool reads as true.
    return SetString(section, key, value ? "True" : "False");
}
