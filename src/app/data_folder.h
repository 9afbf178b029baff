#pragma once
// The program's folders: where the executable lives and the per-user data
// folder holding the settings file, the USB log, screenshots and "Projects".
// All folder paths end in "/".

#include "core/result_kind.h"

#include <string>

namespace quorvel {

std::string WithTrailingSlash(std::string folder);

// Folder of the running executable.
std::string ProgramFolder();
// Help file of the interface language beside the program: "Help/Quorvel_Rus.chm"
// for 0 (Russian), "Help/Quorvel_Eng.chm" otherwise.
std::string HelpFilePath(const std::string& programFolder, Lang lang);

// The user's Documents folder as the desktop defines it; empty when unknown.
std::string UserDocumentsFolder();
// The user's home folder ($HOME, else the password database); empty when unknown.
std::string HomeFolder();

// base + "Kelvatra/Quorvel/".
std::string DataFolderUnder(const std::string& base);

inline std::string SettingsFilePath(const std::string& dataFolder) {
    return dataFolder + "Quorvel.ini";
}
inline std::string LogFilePath(const std::string& dataFolder) {
    return dataFolder + "LogUSB.log";
}
inline std::string ProjectsFolder(const std::string& dataFolder) {
    return dataFolder + "Projects/";
}

// Makes sure the folder exists, creating missing parents. While creating fails
// the user is asked Retry or Cancel (Cancel is the default). True when the
// folder exists in the end.
bool CheckAndCreateFolder(const std::string& path);

// Where to look for the data folder.
struct DataFolderPlaces {
    std::string programFolder;
    std::string documentsFolder; // empty: go straight to the fallback
    std::string homeFolder;
};

// Prepares the data folder and its "Projects": first under the Documents
// folder, and when that does not exist afterwards under the home folder.
// Then moves a settings file left beside the program into it (or deletes the
// one beside the program when the data folder already has its own). Returns
// the data folder; it may be missing when the user cancelled both attempts.
std::string CheckAndCreateMyDoc(const DataFolderPlaces& places);

// The settings-file move on its own; does nothing when dataFolder is missing.
void MoveOldSettingsFile(const std::string& programFolder, const std::string& dataFolder);

} // namespace quorvel
