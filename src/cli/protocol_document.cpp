#include "cli/protocol_document.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

namespace quorvel::cli {

bool ProtocolDocumentFormatKnown(const std::string& path, std::string& problem) {
    static constexpr std::array<const char*, 8> kSuffixes = {
        ".pdf", ".html", ".htm", ".txt", ".bmp", ".jpg", ".jpeg", ".gif"};
    std::string suffix = std::filesystem::path(path).extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (std::find(kSuffixes.begin(), kSuffixes.end(), suffix) != kSuffixes.end()) return true;
    problem = "unknown format \"" + suffix +
              "\" of the output (.pdf, .html, .txt, .bmp, .jpg or .gif)";
    return false;
}

bool WriteProtocolDocument(const ProtocolFields&, const std::vector<ProtocolValues>&, int,
                           const std::string&, std::string& problem) {
    problem = "documents are not written yet; use --json";
    return false;
}

} // namespace quorvel::cli
