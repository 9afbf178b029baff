/*
 * Keeps at most one Qt toolkit translator installed for the whole application, held in a
 * function-local static so that each call can remove the previous one first.
 */
#include "ui/window/qt_translations.h"

#include "core/messages.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace quorvel {
namespace {

std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool ApplyQtTranslations(Lang language, const QString& folder) {
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (language != Lang::Russian) return true;
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    // The removal above has already run, so a failed load leaves no translator installed.
    if (!translator->load(QStringLiteral("qtbase_ru"), from)) return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace quorvel
