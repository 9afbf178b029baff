/*
 * Builds a modal window with a grid of read counts, one row per archive kind and one column each
 * for Checked, Added and Matched. Each value comes from the ReadCounts passed in, once, at
 * construction. The value labels are kept in counters_ so that CounterLabel can reach them, and
 * nothing here refreshes them afterwards. When it has a parent, the window is centred over it, and
 * a parent that offers help also gets the help key.
 */
#include "ui/tools/info_dialog.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "ui/common/help_host.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace quorvel {

InfoDialog::InfoDialog(const ReadCounts& counts, QWidget* parent) : QDialog(parent) {
    setObjectName("frmInfo");
    setWindowTitle(QString::fromStdString(ProgramText(ptext::InfoTitle)));
    setModal(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    const std::string heads[3] = {ProgramText(ptext::CheckedColumn),
                                  ProgramText(ptext::AddedColumn),
                                  ProgramText(ptext::MatchedColumn)};
    const std::string rows[3] = {ProgramText(ptext::VibrationMeasurements),
                                 ProgramText(ptext::Decrement), Msg(msg::RegTab)};
    // The column heads start at grid column 1, because column 0 holds the row names.
    for (int c = 0; c < 3; ++c) {
        auto* head = new QLabel(QString::fromStdString(heads[c]));
        head->setAlignment(Qt::AlignRight);
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        grid->addWidget(head, 0, c + 1);
    }
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(QString::fromStdString(rows[k])), k + 1, 0);
        // CounterLabel reaches counters_[k][c] through KindIndex(kind), so index k of each counts
        // array belongs to the kind that KindIndex maps to k.
        const std::uint32_t values[3] = {counts.Checked[k], counts.Added[k], counts.Matched[k]};
        for (int c = 0; c < 3; ++c) {
            auto* label = new QLabel(QString::number(values[c]));
            label->setAlignment(Qt::AlignRight);
            counters_[k][c] = label;
            grid->addWidget(label, k + 1, c + 1);
        }
    }

    auto* buttons = new QDialogButtonBox;
    QPushButton* close =
        buttons->addButton(QString::fromStdString(Msg(msg::Close)), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The help key opens the program's help, as in the main window.
    if (auto* host = dynamic_cast<HelpHost*>(parent)) {
        auto* help = new QShortcut(QKeySequence::HelpContents, this);
        // The parent is the connection's context, so the shortcut stops calling host once the
        // parent is destroyed.
        connect(help, &QShortcut::activated, parent, [host] { host->showHelp(); });
    }
    if (parent) {
        // Sizing first gives rect() its final size, so moving the dialog's centre onto the
        // parent's centre places it squarely over the parent.
        adjustSize();
        move(parent->geometry().center() - rect().center());
    }
}

} // namespace quorvel
