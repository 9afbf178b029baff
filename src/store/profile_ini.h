#pragma once
// Sectioned key=value text files in the layout of the Windows private-profile
// functions, so that files written here read the same on Windows and back:
//   - 8-bit text (the caller chooses the code page; this module sees bytes);
//   - lines end in CR LF when written; CR LF, LF or a lone CR are accepted;
//   - "[name]" opens a section; "key=value" lines follow; whitespace around a
//     line, around a section name, around a key and before a value is ignored;
//   - section and key names match without regard to letter case (ASCII and
//     the Cyrillic letters of Windows-1251);
//   - a value enclosed in a pair of matching single or double quotes is read
//     without them;
//   - writing an existing key replaces its line in place, a new key goes after
//     the last line of its section, a new section is appended at the end;
//   - deleting a key removes its line and leaves the section header;
//   - a missing file reads as empty.
// Every line the caller does not touch is written back unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

class ProfileIni {
public:
    ProfileIni() = default;
    // Splits text into lines; never fails.
    static ProfileIni Parse(std::string_view bytes);
    // Reads a file; a missing or unreadable file gives an empty document.
    static ProfileIni Load(const std::string& path);

    // All lines, each followed by CR LF.
    std::string Serialize() const;
    // Writes the document to a temporary file beside path and renames it into
    // place, so a failed write leaves the previous file intact.
    bool Save(const std::string& path) const;

    bool Empty() const { return lines_.empty(); }

    // Value of the key in the first section of that name, quotes removed;
    // nullopt when the section or key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Sets the key. A value that the reading rules would change (leading or
    // trailing whitespace, enclosing quotes) is written inside an extra pair of
    // double quotes, so it reads back exactly. False for names or values that
    // cannot be represented (empty names, line breaks, '=' in a key, ']' in a
    // section name).
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key; false when it was not there.
    bool Remove(std::string_view section, std::string_view key);
    // Key names of the first section of that name, in file order.
    std::vector<std::string> Keys(std::string_view section) const;
    // Look-up of every key of the first section of that name by its folded
    // name (ProfileNameFold), value as Get returns it; the first of equal keys
    // wins, as for Get. For reading many keys with one pass over the file.
    std::unordered_map<std::string, std::string> Entries(std::string_view section) const;
    // Section names in file order.
    std::vector<std::string> Sections() const;

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t FindSection(std::string_view section) const;
    // End (exclusive) of the lines that belong to the section at header.
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, std::string_view key) const;

    std::vector<std::string> lines_; // without line ends
};

// Case-insensitive equality of two Windows-1251 names.
bool ProfileNamesEqual(std::string_view a, std::string_view b);
// The name in one letter case, so that equal names fold to equal texts.
std::string ProfileNameFold(std::string_view name);

// One-shot operations on a file, like GetPrivateProfileString and
// WritePrivateProfileString. Writes change the file only when its content
// changes.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue = {});
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);
// True when the key is gone afterwards (also when it never existed).
bool DeleteProfileKey(const std::string& path, std::string_view section, std::string_view key);

} // namespace quorvel
