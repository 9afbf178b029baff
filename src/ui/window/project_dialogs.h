#pragma once
// The file dialogs of the project commands, behind an interface so that
// tests can answer them.

#include <QString>

#include <optional>
#include <string>

class QWidget;

namespace quorvel {

class ProjectDialogs {
public:
    virtual ~ProjectDialogs() = default;
    // folder empty: no initial folder. nullopt when the user cancels.
    virtual std::optional<std::string> SavePath(const std::string& folder,
                                                const std::string& fileName) = 0;
    virtual std::optional<std::string> OpenPath(const std::string& folder,
                                                const std::string& fileName) = 0;
};

// Save dialog repeated until the chosen name ends in ".qrvl" (any letter
// case): each time the extension is wrong the dialog comes back with ".qrvl"
// appended to the chosen name.
std::optional<std::string> AskProjectSavePath(ProjectDialogs& dialogs, const std::string& folder,
                                              const std::string& fileName);

// "Name (*.a)|*.a|Other (*.*)|*.*" as a Qt filter "Name (*.a);;Other (*.*)".
QString QtFileFilter(const QString& pipeFilter);

// QFileDialog with the project filter of the current language. Saving
// replaces an existing file without asking: the commands ask where needed.
class QtProjectDialogs : public ProjectDialogs {
public:
    explicit QtProjectDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> SavePath(const std::string& folder,
                                        const std::string& fileName) override;
    std::optional<std::string> OpenPath(const std::string& folder,
                                        const std::string& fileName) override;

private:
    QWidget* parent_;
};

} // namespace quorvel
