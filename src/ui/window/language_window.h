#pragma once
// LanguageWindow: the language question of the very first start.

#include <QDialog>

#include <functional>
#include <optional>

namespace quorvel {

class LanguageWindow : public QDialog {
    Q_OBJECT
public:
    // help: what the help key does here (the main window's help).
    explicit LanguageWindow(QWidget* parent = nullptr, std::function<void()> help = {});
    // 0 Russian, 1 English; nullopt until one is chosen.
    std::optional<int> Choice() const { return choice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<int> choice_;
    std::function<void()> help_;
};

// Shows the window modally; the chosen language, or nullopt when the window
// was closed without a choice. help: the main window's help.
std::optional<int> AskFirstLanguage(std::function<void()> help = {});

} // namespace quorvel
