/*
 * Asks the user for project file paths through an interface whose Qt implementation wraps
 * QFileDialog, so callers such as AskProjectSavePath can be driven by test doubles.
 * AskProjectSavePath keeps calling SavePath and feeds each rejected answer back as the next
 * starting name. StartPath decides where each dialog opens, and QtFileFilter turns pipe-separated
 * filter text into Qt's form.
 */
#include "ui/window/project_dialogs.h"

#include "core/messages.h"

#include <QFileDialog>
#include <QStringList>

#include <cctype>

namespace quorvel {
namespace {

// Case-insensitive suffix test: "Plan.QRVL" gives the tail ".QRVL", which is lowered to ".qrvl"
// and matches; a path shorter than the extension fails before substr runs.
bool HasProjectExtension(const std::string& path) {
    const std::string ext = ".qrvl";
    if (path.size() < ext.size()) return false;
    std::string tail = path.substr(path.size() - ext.size());
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ext;
}

QString StartPath(const std::string& folder, const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    // A name containing '/' is already a full path, as in a retried save, and the folder is
    // ignored; otherwise the two are joined without adding a separator.
    if (folder.empty() || name.contains('/')) return name;
    return QString::fromStdString(folder) + name;
}

} // namespace

std::optional<std::string> AskProjectSavePath(ProjectDialogs& dialogs, const std::string& folder,
                                              const std::string& fileName) {
    std::string name = fileName;
    for (;;) {
        std::optional<std::string> chosen = dialogs.SavePath(folder, name);
        if (!chosen || HasProjectExtension(*chosen)) return chosen;
        // A chosen "/a/data.txt" reopens the dialog at "/a/data.txt.qrvl"; only a cancel or a
        // matching name ends the loop.
        name = *chosen + ".qrvl";
    }
}

QString QtFileFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split('|');
    QStringList names;
    // Keeps only the even-indexed parts, the descriptions; an unpaired trailing part is dropped
    // because i + 1 must stay in range.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    return names.join(";;");
}

std::optional<std::string> QtProjectDialogs::SavePath(const std::string& folder,
                                                      const std::string& fileName) {
    const QString path = QFileDialog::getSaveFileName(
        parent_, QString::fromStdString(Msg(msg::SaveProjectAs)), StartPath(folder, fileName),
        QtFileFilter(QString::fromStdString(MainWindowText(wtext::ProjectFileFilter))), nullptr,
        QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> QtProjectDialogs::OpenPath(const std::string& folder,
                                                      const std::string& fileName) {
    const QString path = QFileDialog::getOpenFileName(
        parent_, QString::fromStdString(Msg(msg::OpenProject)), StartPath(folder, fileName),
        QtFileFilter(QString::fromStdString(MainWindowText(wtext::ProjectFileFilter))));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

} // namespace quorvel
