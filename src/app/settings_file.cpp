/*
 * Loads the settings text once into an in-memory ProfileIni and answers every read from it under
 * one mutex. Writes change that copy first and then save the whole text to path_, but only when
 * the serialised text actually differs, so writing a value that is already stored leaves the disk
 * untouched. The constructor removes a leading byte-order mark before parsing. Integer and bool
 * reads go through ParseSettingsInteger, so a malformed value gives the caller's default rather
 * than part of a number. An object with an empty path never saves, because SaveLocked refuses it,
 * so its changes live only in memory.
 */
#include "app/settings_file.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace quorvel {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Reads the whole file as raw bytes in binary mode. A file that cannot be opened gives an empty
// string, which the constructor then parses like a file with no keys.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// Trims spaces and tabs from both ends and drops one leading '+', which std::from_chars does not
// accept; the rest must then be consumed entirely. Example: " +42\t" gives 42. "42x", "" and "+"
// give false, as does a number outside the range of int, and value is left untouched in each case.
bool ParseSettingsInteger(std::string_view text, int& value) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc{} || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {
    std::string bytes = ReadFileBytes(path_);
    // Editors on some systems put a byte-order mark in front of UTF-8 text.
    if (std::string_view(bytes).substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        // The mark is erased before ProfileIni::Parse sees the text, so it does not end up in
        // front of the first line.
        bytes.erase(0, kUtf8Bom.size());
    }
    ini_ = ProfileIni::Parse(bytes);
}

std::string SettingsFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto value = ini_.Get(section, key);
    return value ? *value : std::string(defaultValue);
}

int SettingsFile::ReadInteger(std::string_view section, std::string_view key,
                              int defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto text = ini_.Get(section, key);
    int value = defaultValue;
    // value starts at the default, but a failed parse returns the default explicitly anyway, so a
    // partly parsed number can never leak out.
    if (text && ParseSettingsInteger(*text, value)) return value;
    return defaultValue;
}

bool SettingsFile::ReadBool(std::string_view section, std::string_view key,
                            bool defaultValue) const {
    // The default is mapped to 1 or 0 so that a missing or unreadable key reproduces it. Example:
    // "2" and "-1" read as true, "0" as false, and "yes" as the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool SettingsFile::Contains(std::string_view section, std::string_view key) const {
    std::lock_guard lock(mutex_);
    return ini_.Get(section, key).has_value();
}

bool SettingsFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    std::lock_guard lock(mutex_);
    // The text is taken before Set so it can be compared afterwards. The comparison covers the
    // whole text, which means each write serialises twice.
    const std::string before = ini_.Serialize();
    // A value that Set refuses returns false with nothing changed and nothing saved.
    if (!ini_.Set(section, key, value)) return false;
    // An unchanged text counts as success without any disk access.
    if (ini_.Serialize() == before) return true;
    return SaveLocked();
}

bool SettingsFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool SettingsFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool SettingsFile::DeleteKey(std::string_view section, std::string_view key) {
    std::lock_guard lock(mutex_);
    // If nothing was removed, the key was already absent; that is reported as success and the disk
    // is not touched.
    if (!ini_.Remove(section, key)) return true;
    // For an unnamed object, success means the key is gone from memory; for a named one, the
    // result is whether the save worked.
    return SaveLocked() || path_.empty();
}

std::string SettingsFile::Text() const {
    std::lock_guard lock(mutex_);
    return ini_.Serialize();
}

bool SettingsFile::SaveLocked() {
    // The caller must already hold mutex_, as every caller in this file does.
    return !path_.empty() && ini_.Save(path_);
}

} // namespace quorvel
