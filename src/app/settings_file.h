#pragma once
// The program's settings file: a sectioned key=value text file in UTF-8 that
// stays readable and editable by hand. Section and key names match without
// regard to case. One object serves every window; each write reaches the
// disk at once, so a crash loses nothing that was already written.

#include "store/profile_ini.h"

#include <mutex>
#include <string>
#include <string_view>

namespace quorvel {

class SettingsFile {
public:
    // An empty, unnamed file: reads give defaults, writes stay in memory.
    SettingsFile() = default;
    // Reads path if it exists; a missing file reads as empty.
    explicit SettingsFile(std::string path);

    const std::string& Path() const { return path_; }

    // A missing key gives the default. Surrounding blanks are not part of a
    // value, and a value in a pair of quotes is read without them.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // Decimal integers; anything unreadable or out of range gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Stored as "1" / "0"; any non-zero integer reads as true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // Whether the key exists in the file.
    bool Contains(std::string_view section, std::string_view key) const;

    // Each write updates the file on disk when the text changes. False when
    // the value cannot be stored (line breaks) or the file cannot be written;
    // the value is kept in memory either way when it could be stored.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    // Removes the key; true when it is gone (also when it was never there).
    bool DeleteKey(std::string_view section, std::string_view key);

    // Whole text as it would be written.
    std::string Text() const;

private:
    bool SaveLocked();

    mutable std::mutex mutex_;
    std::string path_;
    ProfileIni ini_;
};

// Parses a decimal integer with optional sign and surrounding blanks.
bool ParseSettingsInteger(std::string_view text, int& value);

} // namespace quorvel
