#pragma once
// Texts of the decrement protocol window and page (P0 .. P20), Russian and
// English, chosen by the language flag like the message table.

#include "core/result_kind.h"

#include <string>

namespace quorvel {

constexpr int kProtocolTextCount = 21;

// Entry p of the protocol texts in the current language; empty outside 0..20.
const std::string& ProtocolText(int p);
const std::string& ProtocolTextIn(int p, Lang lang);

} // namespace quorvel
