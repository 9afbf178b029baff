#pragma once
// The toolkit's own texts (message-box buttons, file dialogs, the print
// preview, text-field menus) in the interface language: Qt's "qtbase"
// translations, loaded from the folder Qt was installed with.

#include "core/result_kind.h"

#include <QString>

namespace quorvel {

// Installs the toolkit translation of the language (Russian or English:
// the toolkit's built-in texts) and removes the one installed before.
// False when the language's translation file could not be loaded (the
// toolkit's texts then stay English). folder: where the "qtbase_*.qm" files
// are; empty means Qt's translations folder.
bool ApplyQtTranslations(Lang language, const QString& folder = QString());

} // namespace quorvel
