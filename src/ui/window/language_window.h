#pragma once
// LanguageWindow: the language question of the very first start.

#include "core/result_kind.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace quorvel {

class LanguageWindow : public QDialog {
    Q_OBJECT
public:
    // help: what the help key does here (the main window's help).
    explicit LanguageWindow(QWidget* parent = nullptr, std::function<void()> help = {});
    // Nothing until one is chosen.
    std::optional<Lang> Choice() const { return choice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<Lang> choice_;
    std::function<void()> help_;
};

// Shows the window modally; the chosen language, or nullopt when the window
// was closed without a choice. help: the main window's help.
std::optional<Lang> AskFirstLanguage(std::function<void()> help = {});

} // namespace quorvel
