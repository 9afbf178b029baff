/*
 * Reads and edits Windows-style profile text kept as a vector of raw lines without line ends, so
 * that lines nobody touches are written back byte for byte. Nothing is stored in parsed form:
 * every query parses lines again with ParseLine. FindSection finds the first matching header,
 * SectionEnd bounds the section at the next header, and FindKey searches between the two. Set and
 * Remove edit lines_ in place; Serialize joins the lines with CR LF, and Save writes a temporary
 * file and then renames it. The free functions load, edit and save in one call, and
 * WriteProfileString skips the write when the bytes would not change.
 */
#include "store/profile_ini.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace quorvel {

namespace {

// The characters the profile functions skip around names and values: the
// C white space plus ^Z, the old end-of-file mark.
bool IsProfileSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1A;
}

// The results are views into the caller's storage, so that storage must outlive them.
std::string_view TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && IsProfileSpace(static_cast<unsigned char>(s[b])))
        ++b;
    return s.substr(b);
}

std::string_view TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && IsProfileSpace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(0, e);
}

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

// Lower case of a Windows-1251 byte: ASCII, the Cyrillic alphabet
// (0xC0-0xDF -> 0xE0-0xFF) and the letters outside it.
unsigned char FoldCase(unsigned char c) {
    // Upper-case ASCII and 0xC0-0xDF move up by 32; every other byte, including those already in
    // lower case, comes back unchanged, so folding a folded name changes nothing.
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0xA8:
        return 0xB8; // Ё
    case 0xAA:
        return 0xBA; // Є
    case 0xAF:
        return 0xBF; // Ї
    case 0xB2:
        return 0xB3; // І
    case 0xA5:
        return 0xB4; // Ґ
    case 0xA1:
        return 0xA2; // Ў
    case 0xA3:
        return 0xBC; // Ј
    case 0xBD:
        return 0xBE; // Ѕ
    case 0x80:
        return 0x90; // Ђ
    case 0x81:
        return 0x83; // Ѓ
    case 0x8A:
        return 0x9A; // Љ
    case 0x8C:
        return 0x9C; // Њ
    case 0x8D:
        return 0x9D; // Ќ
    case 0x8E:
        return 0x9E; // Ћ
    case 0x8F:
        return 0x9F; // Џ
    default:
        return c;
    }
}

// name and value point into a string of lines_ and stay valid only while that string is alive and
// unchanged. value is absent when the line has no '=' and present but empty for "key=".
struct ParsedLine {
    enum Kind { Blank, Section, Entry } kind = Blank;
    std::string_view name;
    std::optional<std::string_view> value;
};

// After trimming, a line that starts with '[' and has a ']' later is a section named by the
// trimmed text up to the last ']', and anything after that ']' is ignored. Every other non-blank
// line is an entry, split at its first '='. Example: "  [ Main ] x" is section "Main", and "k = v
// " is name "k" with value "v".
ParsedLine ParseLine(std::string_view raw) {
    ParsedLine p;
    const std::string_view line = Trim(raw);
    if (line.empty()) return p;
    if (line.front() == '[') {
        const std::size_t close = line.rfind(']');
        if (close != std::string_view::npos) {
            p.kind = ParsedLine::Section;
            // close is at least 1 because index 0 holds '[', so the length close - 1 never
            // underflows.
            p.name = Trim(line.substr(1, close - 1));
            return p;
        }
        // A '[' without ']' is an ordinary line.
    }
    p.kind = ParsedLine::Entry;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        p.name = line;
    } else {
        p.name = TrimRight(line.substr(0, eq));
        p.value = TrimLeft(line.substr(eq + 1));
    }
    return p;
}

// Only one pair is removed, and only when both ends hold the same quote character. Examples: 'a'
// becomes a, while a value that opens with " and closes with ' stays as it is, and so does a lone
// ".
std::string StripQuotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return std::string(v.substr(1, v.size() - 2));
    return std::string(v);
}

// Whether reading the value back would lose something: surrounding
// whitespace is skipped and enclosing quotes are removed.
bool NeedsQuoting(std::string_view v) {
    // Example: the value "x", with its quotes, would read back as x, so Set writes it inside one
    // more pair of quotes and StripQuotes removes only that outer pair. An empty value is written
    // bare and reads back as "".
    if (v.empty()) return false;
    const auto first = static_cast<unsigned char>(v.front());
    const auto last = static_cast<unsigned char>(v.back());
    // 0xA0 (no-break space) is white space to some readers; quote it too.
    if (IsProfileSpace(first) || IsProfileSpace(last) || first == 0xA0 || last == 0xA0) return true;
    return v.size() >= 2 && (first == '"' || first == '\'') && last == first;
}

// A CR or LF in a stored name or value would split its line when the file is parsed again.
bool HasLineBreak(std::string_view s) {
    return s.find('\r') != std::string_view::npos || s.find('\n') != std::string_view::npos;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Binary mode lets the CR LF bytes reach Parse unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Hitting end of file sets only eofbit and failbit, so only badbit counts as a failed read.
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
    // Folding never changes length, so names of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(static_cast<unsigned char>(a[i])) !=
            FoldCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string ProfileNameFold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    return folded;
}

// A final line break does not add an empty line. Example: "a\r\n\r\n" gives the lines "a" and "",
// and Serialize writes back the same bytes; an LF-only file comes back with CR LF endings. Empty
// input gives no lines.
ProfileIni ProfileIni::Parse(std::string_view bytes) {
    ProfileIni ini;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        ini.lines_.emplace_back(bytes.substr(start, end - start));
        // CR LF, LF or a lone CR end a line.
        if (end < bytes.size() && bytes[end] == '\r') {
            ++end;
            if (end < bytes.size() && bytes[end] == '\n') ++end;
        } else if (end < bytes.size()) {
            ++end;
        }
        start = end;
    }
    return ini;
}

ProfileIni ProfileIni::Load(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    return bytes ? Parse(*bytes) : ProfileIni{};
}

std::string ProfileIni::Serialize() const {
    std::string out;
    // Every line, the last one included, gets CR LF, so a file without a final line break gains
    // one.
    for (const std::string& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool ProfileIni::Save(const std::string& path) const {
    const std::string tmp = path + ".tmp";
    const std::string bytes = Serialize();
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::size_t ProfileIni::FindSection(std::string_view section) const {
    // The name asked for is trimmed, so " Main " finds [Main]. The first matching header wins.
    const std::string_view wanted = Trim(section);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine p = ParseLine(lines_[i]);
        if (p.kind == ParsedLine::Section && ProfileNamesEqual(p.name, wanted)) return i;
    }
    return npos;
}

std::size_t ProfileIni::SectionEnd(std::size_t header) const {
    // Lines before the first header belong to no section, so they are never searched.
    std::size_t i = header + 1;
    while (i < lines_.size() && ParseLine(lines_[i]).kind != ParsedLine::Section)
        ++i;
    return i;
}

std::size_t ProfileIni::FindKey(std::size_t header, std::string_view key) const {
    const std::string_view wanted = Trim(key);
    const std::size_t end = SectionEnd(header);
    // A line without '=' matches by its name too; Get then returns "" for it.
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine p = ParseLine(lines_[i]);
        if (p.kind == ParsedLine::Entry && ProfileNamesEqual(p.name, wanted)) return i;
    }
    return npos;
}

std::optional<std::string> ProfileIni::Get(std::string_view section, std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == npos) return std::nullopt;
    const std::size_t at = FindKey(header, key);
    if (at == npos) return std::nullopt;
    const ParsedLine p = ParseLine(lines_[at]);
    // An entry without '=' reads as an empty string, not as nullopt.
    return p.value ? StripQuotes(*p.value) : std::string{};
}

bool ProfileIni::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view s = Trim(section);
    const std::string_view k = Trim(key);
    // The trimmed names are the ones that get written. A ']' in a section name, an '=' in a key or
    // a key that starts with '[' would not read back as the same section or key.
    if (s.empty() || k.empty() || HasLineBreak(s) || HasLineBreak(k) || HasLineBreak(value) ||
        s.find(']') != std::string_view::npos || k.find('=') != std::string_view::npos ||
        k.front() == '[')
        return false;

    // Appended piece by piece: GCC 12 at -O3 takes `"\"" + std::string(...)`
    // for an overlapping copy (-Wrestrict).
    std::string text;
    const bool quoted = NeedsQuoting(value);
    if (quoted) text.push_back('"');
    text.append(value);
    if (quoted) text.push_back('"');

    std::size_t header = FindSection(s);
    // A new section is appended at the very end, with no blank line before it.
    if (header == npos) {
        std::string section(1, '[');
        section.append(s);
        section.push_back(']');
        lines_.push_back(std::move(section));
        lines_.push_back(std::string(k) + "=" + text);
        return true;
    }
    const std::size_t at = FindKey(header, k);
    if (at != npos) {
        // Keep the name as the file spells it; only the value changes.
        const std::string name(ParseLine(lines_[at]).name);
        lines_[at] = name + "=" + text;
        return true;
    }
    // After the last non-blank line of the section, before any blank lines
    // that separate it from the next one.
    std::size_t insertAt = header + 1;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (ParseLine(lines_[i]).kind != ParsedLine::Blank) insertAt = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  std::string(k) + "=" + text);
    return true;
}

bool ProfileIni::Remove(std::string_view section, std::string_view key) {
    // Only the first matching line goes; a duplicate key further down stays and is what Get finds
    // next. The header stays even when the section becomes empty.
    const std::size_t header = FindSection(section);
    if (header == npos) return false;
    const std::size_t at = FindKey(header, key);
    if (at == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

std::vector<std::string> ProfileIni::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    const std::size_t header = FindSection(section);
    if (header == npos) return keys;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine p = ParseLine(lines_[i]);
        // Only lines with '=' count here, unlike FindKey and Entries, which also see lines without
        // '='. Names are returned as written, duplicates included.
        if (p.kind == ParsedLine::Entry && p.value) keys.emplace_back(p.name);
    }
    return keys;
}

std::unordered_map<std::string, std::string> ProfileIni::Entries(std::string_view section) const {
    std::unordered_map<std::string, std::string> entries;
    const std::size_t header = FindSection(section);
    if (header == npos) return entries;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine p = ParseLine(lines_[i]);
        // emplace never overwrites, so of keys whose folded names are equal, the first one keeps
        // its value, as Get would return.
        if (p.kind == ParsedLine::Entry)
            entries.emplace(ProfileNameFold(p.name),
                            p.value ? StripQuotes(*p.value) : std::string{});
    }
    return entries;
}

std::vector<std::string> ProfileIni::Sections() const {
    std::vector<std::string> names;
    for (const std::string& line : lines_) {
        const ParsedLine p = ParseLine(line);
        // A section name that appears twice is listed twice.
        if (p.kind == ParsedLine::Section) names.emplace_back(p.name);
    }
    return names;
}

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    // The whole file is loaded and parsed on every call; a missing file, section or key gives
    // defaultValue.
    const auto value = ProfileIni::Load(path).Get(section, key);
    return value ? *value : std::string(defaultValue);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    // A missing file parses as an empty document, so Set appends the section. Comparing with the
    // original bytes skips the write when nothing changed; an LF-only file still differs after
    // Serialize and is rewritten.
    const std::string before = ReadWholeFile(path).value_or(std::string{});
    ProfileIni ini = ProfileIni::Parse(before);
    if (!ini.Set(section, key, value)) return false;
    if (ini.Serialize() == before) return true;
    return ini.Save(path);
}

bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key) {
    const auto before = ReadWholeFile(path);
    // A missing file or a key that is not there counts as success and nothing is written; only a
    // failed Save gives false.
    if (!before) return true;
    ProfileIni ini = ProfileIni::Parse(*before);
    if (!ini.Remove(section, key)) return true;
    return ini.Save(path);
}

} // namespace quorvel
