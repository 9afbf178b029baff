/*
 * Builds the window caption from the project path and the modified flag, and builds the version
 * text that the caption carries when no project is open. GetVersionString passes VersionText this
 * build's version and the compiler's __DATE__, reformatted for the current language.
 */
#include "ui/window/window_title.h"

#include "core/messages.h"

#include <array>
#include <sstream>
#include <vector>

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION ""
#endif

namespace quorvel {

std::string ProjectNameOf(const std::string& projectPath) {
    const auto slash = projectPath.find_last_of('/');
    // Only '/' separates folders; a path without one is taken whole as the name.
    std::string name = slash == std::string::npos ? projectPath : projectPath.substr(slash + 1);
    const auto ext = name.find(".qrvl");
    // This removes the first ".qrvl" wherever it occurs, so "a.qrvl.bak" becomes "a.bak".
    if (ext != std::string::npos) name.erase(ext, 5);
    return name;
}

WindowTitle MakeWindowTitle(const std::string& projectPath, bool modified,
                            const std::string& versionText) {
    WindowTitle t;
    const std::string prefix = MsgIn(msg::ProgramName, Lang::English);
    const char* mark = modified ? " *" : "";
    if (projectPath.empty()) {
        t.caption = prefix + mark + " (" + versionText + ")";
    } else {
        t.projectName = ProjectNameOf(projectPath);
        t.caption = prefix + " - " + t.projectName + mark;
    }
    return t;
}

std::string VersionText(const std::string& version, const std::string& buildDate, Lang language) {
    if (version.empty()) return {};
    std::istringstream in(buildDate);
    std::vector<std::string> parts;
    // Extraction with >> skips runs of spaces, so __DATE__'s space-padded single-digit day still
    // gives three parts.
    for (std::string p; in >> p;)
        parts.push_back(p);
    if (parts.size() != 3) return version;

    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (parts[0] == kMonths[i]) month = i + 1;
    // "Mar" matches index 2, so month is 3 and mm becomes "03"; an unmatched name leaves month at
    // 1.
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    std::string dd = parts[1].size() == 1 ? "0" + parts[1] : parts[1];
    const std::string& yyyy = parts[2];
    if (language == Lang::Russian) return version + " от " + dd + "." + mm + "." + yyyy;
    return version + " from " + yyyy + "/" + mm + "/" + dd;
}

std::string GetVersionString() {
    return VersionText(QUORVEL_VERSION, __DATE__, LanguageFlag());
}

} // namespace quorvel
