#include "cli/project_session.h"

#include "core/messages.h"
#include "store/file_ops.h"
#include "store/working_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace quorvel::cli {

namespace {

namespace fs = std::filesystem;

constexpr int kExitProject = 2;
constexpr int kExitFailed = 3;

bool IsPlaceholder(const std::string& path) {
    if (FileSizeOf(path) != kProjectRecordSize) return false;
    std::ifstream in(path, std::ios::binary);
    char bytes[kProjectRecordSize] = {};
    in.read(bytes, sizeof bytes);
    return in.gcount() == static_cast<std::streamsize>(sizeof bytes) &&
           std::all_of(std::begin(bytes), std::end(bytes), [](char c) { return c == 0; });
}

} // namespace

Session::Session() : previousPrompt_(SetPrompt(&prompt_)), previousStatus_(SetStatus(&status_)) {}

Session::~Session() {
    RemoveWorkingFolder(store.Folder);
    SetPrompt(previousPrompt_);
    SetStatus(previousStatus_);
}

std::optional<int> Session::Open(const std::string& path, std::ostream& err, bool& clean) {
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        err << Msg(msg::ProjectFileNotFound) << "\n";
        return kExitProject;
    }
    const std::string cannotOpen = Msg(msg::CannotOpenFile) + "\"" + path + "\"";
    if (!fs::is_regular_file(path, ec) || !std::ifstream(path, std::ios::binary)) {
        err << cannotOpen << "\n";
        return kExitProject;
    }
    if (!CreateTempDir(store.Folder)) {
        err << Msg(msg::CannotCreateFolder) << "\"" << SystemTempFolder() << "\"\n";
        return kExitFailed;
    }
    if (!OpenProject(store, path)) {
        err << cannotOpen << "\n";
        return kExitProject;
    }
    // The store says "Can not open file" when the zip itself cannot be
    // read; a never-saved project's placeholder gets that message too,
    // but it is an empty project, not damage.
    const bool placeholder = IsPlaceholder(path);
    if (Showed(Msg(msg::CannotOpenFile)) && !placeholder) {
        err << cannotOpen << "\n";
        return kExitProject;
    }
    // Entries skipped for unsafe names, containers without a readable
    // header: the rest opened, so these are warnings.
    // A container is named as an entry of the project file, not by its
    // place in the working folder, which is gone when the command ends.
    for (std::string line : status_.errors) {
        const std::string folder = store.Folder.Path();
        if (const auto at = line.find(folder); at != std::string::npos)
            line.replace(at, folder.size(), path + ": ");
        err << line << "\n";
    }
    clean = (store.OpenedCleanly || placeholder) && status_.errors.empty();
    return std::nullopt;
}

bool Session::Showed(const std::string& prefix) const {
    return std::any_of(prompt_.texts.begin(), prompt_.texts.end(),
                       [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

std::string Session::LastMessage() const {
    if (!prompt_.texts.empty()) return prompt_.texts.back();
    if (!status_.lines.empty()) return status_.lines.back();
    return {};
}

} // namespace quorvel::cli
