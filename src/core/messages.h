#pragma once
// The bilingual message table and the current interface language.

#include "core/message_ids.h"

#include <string>

namespace quorvel {

constexpr int kLangRussian = 0;
constexpr int kLangEnglish = 1;
constexpr int kMessageCount = 170;
constexpr int kMainWindowTextCount = 37;

// 0 Russian, 1 English. 0 until the settings are loaded.
int LanguageFlag();
void SetLanguageFlag(int flag);

// Text of entry m of the message table in the current language (UTF-8),
// named in message_ids.h (msg::Hz). An entry outside 0..169 gives an empty
// text.
const std::string& Msg(int m);
const std::string& MsgIn(int m, int lang);

// Text of entry w of the main window's own table (wtext::..., W0..W36).
const std::string& MainWindowText(int w);
const std::string& MainWindowTextIn(int w, int lang);

} // namespace quorvel
