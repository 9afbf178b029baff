/*
 * Locates the program folder and the per-user data folder, creates the data folder and its
 * Projects subfolder with a Retry prompt on failure, and moves a settings file from beside the
 * program into the data folder. CheckAndCreateMyDoc drives the sequence: Documents first, the home
 * folder as fallback, then MoveOldSettingsFile.
 */
#include "app/data_folder.h"

#include "core/messages.h"
#include "core/user_prompt.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace quorvel {
namespace fs = std::filesystem;

std::string WithTrailingSlash(std::string folder) {
    // An empty folder becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the executable link cannot be read, the current directory is used.
    if (ec) return WithTrailingSlash(fs::current_path(ec).string());
    return WithTrailingSlash(exe.parent_path().string());
}

std::string HelpFilePath(const std::string& programFolder, Lang lang) {
    return WithTrailingSlash(programFolder) + "Help/Quorvel" +
           (lang == Lang::Russian ? "_Rus.chm" : "_Eng.chm");
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // An empty HOME counts as unset and falls through to the password database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

std::string DataFolderUnder(const std::string& base) {
    return WithTrailingSlash(base) + "Kelvatra/Quorvel/";
}

bool CheckAndCreateFolder(const std::string& path) {
    try {
        std::error_code ec;
        if (fs::is_directory(path, ec)) return true;
        // Loops until the folder exists or the user answers anything but Retry.
        for (;;) {
            fs::create_directories(path, ec);
            if (fs::is_directory(path, ec)) return true;
            if (AskRetryCancel(Msg(msg::CannotCreateFolder) + path, PromptAnswer::Cancel) !=
                PromptAnswer::Retry) {
                return false;
            }
        }
    } catch (...) {
        ReportException("MainWindow", "CheckAndCreateFolder");
        return false;
    }
}

void MoveOldSettingsFile(const std::string& programFolder, const std::string& dataFolder) {
    std::error_code ec;
    if (dataFolder.empty() || !fs::is_directory(dataFolder, ec)) return;
    const fs::path old = fs::path(WithTrailingSlash(programFolder) + "Quorvel.ini");
    const fs::path target = fs::path(SettingsFilePath(dataFolder));
    if (!fs::is_regular_file(old, ec)) return;
    // The data folder's own file wins, and the old one is deleted without being read.
    if (fs::exists(target, ec)) {
        fs::remove(old, ec);
        return;
    }
    fs::rename(old, target, ec);
    if (!ec) return;
    // Different file systems: copy, and drop the old one only once the copy is in place.
    if (fs::copy_file(old, target, ec) && !ec) fs::remove(old, ec);
}

std::string CheckAndCreateMyDoc(const DataFolderPlaces& places) {
    std::string dataFolder;
    try {
        std::error_code ec;
        if (!places.documentsFolder.empty()) {
            dataFolder = DataFolderUnder(places.documentsFolder);
            // Projects is only attempted once the data folder itself exists.
            if (CheckAndCreateFolder(dataFolder)) CheckAndCreateFolder(ProjectsFolder(dataFolder));
        }
        // Falls back to home when there is no Documents folder or its data folder could not be
        // made.
        if (dataFolder.empty() || !fs::is_directory(dataFolder, ec)) {
            dataFolder = DataFolderUnder(places.homeFolder);
            if (CheckAndCreateFolder(dataFolder)) CheckAndCreateFolder(ProjectsFolder(dataFolder));
        }
        MoveOldSettingsFile(places.programFolder, dataFolder);
    } catch (...) {
        ReportException("MainWindow", "CheckAndCreateMyDoc");
    }
    return dataFolder;
}

} // namespace quorvel
