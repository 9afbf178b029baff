#pragma once
// The bilingual message table and the current interface language.

#include "core/message_ids.h"
#include "core/result_kind.h"

#include <string>

namespace quorvel {

constexpr int kMessageCount = 170;
constexpr int kMainWindowTextCount = 37;

// The current interface language; Russian until the settings are loaded.
Lang LanguageFlag();
void SetLanguageFlag(Lang lang);

// Text of entry m of the message table in the current language (UTF-8),
// named in message_ids.h (msg::Hz). An entry outside 0..169 gives an empty
// text.
const std::string& Msg(int m);
const std::string& MsgIn(int m, Lang lang);

// Text of entry w of the main window's own table (wtext::..., W0..W36).
const std::string& MainWindowText(int w);
const std::string& MainWindowTextIn(int w, Lang lang);

} // namespace quorvel
