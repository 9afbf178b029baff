#pragma once
// TfrmLanguage: the language question of the very first start.

#include <QDialog>

#include <optional>

namespace quorvel {

class TfrmLanguage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLanguage(QWidget* parent = nullptr);
    // 0 Russian, 1 English; nullopt until one is chosen.
    std::optional<int> Choice() const { return choice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::optional<int> choice_;
};

// Shows the window modally; the chosen language, or nullopt when the window
// was closed without a choice.
std::optional<int> AskFirstLanguage();

} // namespace quorvel
