// The user's Documents folder. With Qt at hand it asks QStandardPaths, which
// follows the desktop's own rules; without it, it reads the XDG user-dirs file
// the same way and falls back to ~/Documents.
#include "app/data_folder.h"

#if QUORVEL_HAVE_QTCORE
#include <QStandardPaths>
#else
#include <cstdlib>
#include <fstream>
#endif

namespace quorvel {

#if QUORVEL_HAVE_QTCORE

std::string UserDocumentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

#else

namespace {

// Value of XDG_DOCUMENTS_DIR in user-dirs.dirs, "$HOME" expanded.
std::string FromUserDirsFile(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = configHome && *configHome ? configHome : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        // A documents folder equal to home means "not configured".
        if (value.empty() || value.front() != '/' || value == home || value == home + "/") {
            return {};
        }
        return value;
    }
    return {};
}

} // namespace

std::string UserDocumentsFolder() {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    std::string fromFile = FromUserDirsFile(home);
    return fromFile.empty() ? home + "/Documents" : fromFile;
}

#endif

} // namespace quorvel
