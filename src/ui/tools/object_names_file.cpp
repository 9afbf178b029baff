/*
 * Reads and writes the object names table through a sectioned text file and works out the names
 * the editor saves under. The file has one section per name half and one key per object.
 * ReadObjectNamesFile refuses a file without any name and takes keys it lacks from the default
 * table; WriteObjectNamesFile sets every key, then saves. HalfText and SetHalf find a half at
 * object * kObjectEntryBytes + half * kObjectHalfBytes, so half 0 goes with section "ObjectRus"
 * and half 1 with "ObjectEng".
 */
#include "ui/tools/object_names_file.h"

#include "store/profile_ini.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace quorvel {
namespace {

// Indexed by half: 0 for the first half of an entry, 1 for the second.
constexpr const char* kSections[2] = {"ObjectRus", "ObjectEng"};

std::string KeyName(std::size_t object) {
    char key[8];
    // Object 0 gives "Name01" and object 19 gives "Name20".
    std::snprintf(key, sizeof key, "Name%02zu", object + 1);
    return key;
}

// The bytes of a half up to its first zero byte.
std::string HalfText(const ObjectTableBytes& table, std::size_t object, int half) {
    const std::uint8_t* begin = table.data() + object * kObjectEntryBytes + half * kObjectHalfBytes;
    const std::uint8_t* end = std::find(begin, begin + kObjectHalfBytes, std::uint8_t(0));
    return std::string(begin, end);
}

void SetHalf(ObjectTableBytes& table, std::size_t object, int half, const std::string& bytes) {
    std::uint8_t* begin = table.data() + object * kObjectEntryBytes + half * kObjectHalfBytes;
    std::fill(begin, begin + kObjectHalfBytes, std::uint8_t(0));
    // A value longer than a half is cut to kObjectHalfBytes, and a value of exactly that length
    // leaves no zero byte at the end.
    std::memcpy(begin, bytes.data(), std::min(bytes.size(), kObjectHalfBytes));
}

} // namespace

bool ReadObjectNamesFile(const std::string& path, ObjectTableBytes& table) {
    const ProfileIni ini = ProfileIni::Load(path);
    bool anyName = false;
    // The scan stops after the first object that has a name in either section.
    for (std::size_t k = 0; k < kObjectCount && !anyName; ++k)
        for (const char* section : kSections) {
            const auto value = ini.Get(section, KeyName(k));
            if (value && !value->empty()) anyName = true;
        }
    if (!anyName) return false;

    ObjectTableBytes defaults;
    defaults.fill(kErasedByte);
    ApplyDefaultObjectNames(defaults);
    for (std::size_t k = 0; k < kObjectCount; ++k)
        for (int half = 0; half < 2; ++half) {
            const auto value = ini.Get(kSections[half], KeyName(k));
            // A key that is present but empty clears its half; only a missing key takes the
            // default.
            SetHalf(table, k, half, value ? *value : HalfText(defaults, k, half));
        }
    return true;
}

bool WriteObjectNamesFile(const std::string& path, const ObjectTableBytes& table) {
    ProfileIni ini = ProfileIni::Load(path);
    for (int half = 0; half < 2; ++half)
        for (std::size_t k = 0; k < kObjectCount; ++k)
            if (!ini.Set(kSections[half], KeyName(k), HalfText(table, k, half))) return false;
    return ini.Save(path);
}

std::string FileExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // "/a.b/file" gives an empty extension, "name." gives ".", and "x.tar.gz" gives ".gz".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string NamesFileSaveName(const std::string& chosen) {
    const std::string ext = FileExtension(chosen);
    // "names." becomes "names.namesQrvl" rather than "names..namesQrvl".
    if (ext == ".") return chosen.substr(0, chosen.size() - 1) + kNamesFileExtension;
    // Any letter case of the names extension is already right.
    if (strcasecmp(ext.c_str(), kNamesFileExtension) == 0) return chosen;
    // "names.txt" becomes "names.txt.namesQrvl", and a name without an extension simply gets it
    // added.
    return chosen + kNamesFileExtension;
}

bool HasProjectExtension(const std::string& chosen) {
    // Letter case counts here, so "site.qrvl" is not taken as a project name.
    return FileExtension(chosen) == ".Qrvl";
}

} // namespace quorvel
