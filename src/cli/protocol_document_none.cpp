// Without the report engine (a build without Qt) the protocol command writes
// no documents; its JSON output still works.

#include "cli/protocol_document.h"

namespace quorvel::cli {

bool ProtocolDocumentFormatKnown(const std::string&, std::string& problem) {
    problem = "this build writes no protocol documents (it has no report engine); use --json";
    return false;
}

bool WriteProtocolDocument(const ProtocolFields&, const std::vector<ProtocolValues>&, int,
                           const std::string&, std::string& problem) {
    problem = "this build writes no protocol documents (it has no report engine); use --json";
    return false;
}

} // namespace quorvel::cli
