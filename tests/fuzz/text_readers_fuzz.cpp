// The text files the program reads back: the profile files (comments file,
// object names file), the settings file, the snapshot files of the undo
// history and the simulator's faults.ini.
//
// Input: [reader selector byte][file bytes …]

#include "app/settings_file.h"
#include "fault_settings.h"
#include "fuzz_support.h"
#include "store/comments.h"
#include "store/profile_ini.h"
#include "store/snapshot_file.h"
#include "ui/tools/object_names_file.h"

#include <string>
#include <string_view>

using namespace quorvel;

namespace {

// Parses the bytes as a profile and reads back every section, entry list and key; it then edits
// the profile and parses its serialized text again, so a round trip runs on whatever the first
// parse kept.
void ReadProfile(std::string_view bytes) {
    ProfileIni ini = ProfileIni::Parse(bytes);
    for (const std::string& section : ini.Sections()) {
        ini.Entries(section);
        for (const std::string& key : ini.Keys(section))
            ini.Get(section, key);
    }
    // An edit keeps every line it does not touch.
    ini.Set("CommentMeas", "M00001_2023_05_17_14_03_09_800", "text");
    ini.Remove("Note", "Comment");
    ProfileIni::Parse(ini.Serialize());
}

// Reads the project comment and every result comment listed under the three comment sections, then
// writes a two-line comment and reads it back.
void ReadComments(const std::string& path) {
    ReadCommentText(path, "Note", "Comment");
    ProfileIni ini = ProfileIni::Load(path);
    for (const char* section : {"CommentMeas", "CommentDecr", "CommentReg"})
        for (const std::string& key : ini.Keys(section))
            ReadCommentText(path, section, key);
    // The write comes after all reads, so they see the input as given; the following read goes
    // through the rewritten file.
    WriteCommentText(path, "CommentDecr", "D00001_2023_05_17_14_03_09_800", "line 1\nline 2");
    ReadCommentText(path, "CommentDecr", "D00001_2023_05_17_14_03_09_800");
}

// Each key's value is read as a string, an integer and a bool, so every value text meets all three
// conversions.
void ReadSettings(const std::string& path) {
    SettingsFile settings(path);
    ProfileIni ini = ProfileIni::Parse(settings.Text());
    for (const std::string& section : ini.Sections())
        for (const std::string& key : ini.Keys(section)) {
            settings.ReadString(section, key);
            settings.ReadInteger(section, key, 0);
            settings.ReadBool(section, key, false);
        }
    settings.WriteInteger("Window", "Left", 10);
}

void ReadSnapshot(const std::string& path) {
    ReadSnapshotHeader(path);
    // Reads every snapshot text by index, whatever the header read found.
    for (int k = 0; k < kSnapshotTextCount; ++k)
        ReadSnapshotText(path, k);
}

void ReadObjectNames(const std::string& path) {
    ObjectTableBytes table{};
    ReadObjectNamesFile(path, table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Selector byte modulo 6: 7 gives 1, the comments reader; 5 or 11 reach the fault settings
    // parser.
    const int reader = data[0] % 6;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = fuzz::ScratchFolder() + "text.ini";
    // The same bytes go to the file for the path-taking readers and stay in the view for cases 0
    // and 5; "wb" truncates, so no earlier input lingers.
    fuzz::WriteFileBytes(path, data + 1, size - 1);
    switch (reader) {
    case 0:
        ReadProfile(bytes);
        break;
    case 1:
        ReadComments(path);
        break;
    case 2:
        ReadSettings(path);
        break;
    case 3:
        ReadSnapshot(path);
        break;
    case 4:
        ReadObjectNames(path);
        break;
    default:
        metersim::ParseFaultSettings(std::string(bytes));
        break;
    }
    return 0;
}
