#pragma once
// Small flag pictures of the two interface languages.

#include "core/result_kind.h"

#include <QIcon>

namespace quorvel {

// 0 Russian, 1 English.
QIcon LanguageFlagIcon(Lang language);

} // namespace quorvel
