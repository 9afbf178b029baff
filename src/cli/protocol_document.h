#pragma once
// The decrement protocol as a document file for the command line: the page
// layout of the protocol window, one page per protocol, written in the format
// the file's extension names.

#include "dsp/decr_protocol_values.h"

#include <string>
#include <vector>

namespace quorvel::cli {

// False, with one line in problem, when the extension names no format.
bool ProtocolDocumentFormatKnown(const std::string& path, std::string& problem);

// Lays out and writes the protocols; the file appears only when complete.
bool WriteProtocolDocument(const ProtocolFields& fields,
                           const std::vector<ProtocolValues>& protocols, Lang lang,
                           const std::string& path, std::string& problem);

} // namespace quorvel::cli
