#pragma once
// Small flag pictures of the two interface languages.

#include <QIcon>

namespace quorvel {

// 0 Russian, 1 English.
QIcon LanguageFlagIcon(int language);

} // namespace quorvel
