#pragma once
// Small flag pictures of the two interface languages.

#include "core/result_kind.h"

#include <QIcon>

namespace quorvel {

// The flag of the language.
QIcon LanguageFlagIcon(Lang language);

} // namespace quorvel
