#pragma once
// The main window's title and the version text shown in it.

#include "core/result_kind.h"

#include <string>

namespace quorvel {

struct WindowTitle {
    std::string caption;     // window caption and application title
    std::string projectName; // file name without folder and ".qrvl"; empty without a project
};

// "QUORVEL - <name>" (+ " *" when modified) with a project open;
// "QUORVEL" (+ " *") + " (" + versionText + ")" without one.
WindowTitle MakeWindowTitle(const std::string& projectPath, bool modified,
                            const std::string& versionText);

// The project's file name without its folder and with its first ".qrvl" removed.
std::string ProjectNameOf(const std::string& projectPath);

// Version text for the title: English version + " from " + yyyy/mm/dd,
// Russian version + " от " + dd.mm.yyyy. buildDate is a compiler date such
// as "May 20 2026" (an unknown month counts as "01"). Empty without a
// version; the version alone when the date does not have three parts.
std::string VersionText(const std::string& version, const std::string& buildDate, Lang language);

// VersionText for this build, in the current language.
std::string GetVersionString();

} // namespace quorvel
