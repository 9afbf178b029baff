/*
 * Keeps a bounded set of spectrum windows, each bound to a slot number handed out by slots_.
 * OpeningFromRegChart takes a snapshot of a registration panel, and Open turns it into a shown
 * TfrmRegSpectr. Open refuses with an information prompt once every slot is taken. When a form
 * emits closedSlot, RegSpectrFormClose returns its slot and schedules its deletion. Retranslate
 * and CloseAll walk every slot index and skip the empty ones.
 */
#include "ui/registration/reg_spectr_windows.h"

#include "core/messages.h"
#include "core/user_prompt.h"
#include "ui/registration/reg_chart_panel.h"

#include <QToolButton>

namespace quorvel {

std::optional<RegSpectrOpening> OpeningFromRegChart(const RegChartPanel& panel,
                                                    const ResultHeader& header) {
    const RegSignalDataPtr& data = panel.Chart()->Data();
    // Only finished registration data can be opened; missing or unfinished data gives no opening.
    if (!data || !data->Finished()) return std::nullopt;
    RegSpectrOpening o;
    o.Header = header;
    o.Source = SourceFromRegSignalData(data);
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        // Bit ch-1 marks an enabled channel button, so enabled channels 1 and 3 give a mask of
        // 0b101 = 5. If several buttons are checked, the highest checked channel wins.
        if (panel.ChannelButton(ch)->isEnabled()) o.MainEnabledMask |= 1 << (ch - 1);
        if (panel.ChannelButton(ch)->isChecked()) o.MainPressedChannel = ch;
    }
    o.MainRange = panel.Chart()->Range();
    return o;
}

RegSpectrWindows::RegSpectrWindows(QObject* parent) : QObject(parent) {}

RegSpectrWindows::~RegSpectrWindows() {
    CloseAll();
}

TfrmRegSpectr* RegSpectrWindows::Open(RegSpectrOpening opening, QWidget* parent) {
    if (slots_.Count() >= kRegSpectrWindowSlotCount) {
        PromptRequest r;
        r.text = Msg(148);
        r.icon = PromptIcon::Information;
        Prompt().Ask(r);
        return nullptr;
    }
    const int slot = slots_.Take();
    // Take can still report no slot with a negative number, and then nothing is created.
    if (slot < 0) return nullptr;
    opening.Slot = slot;
    auto* form = new TfrmRegSpectr(opening, parent);
    slots_.Register(slot, form);
    connect(form, &TfrmRegSpectr::closedSlot, this, &RegSpectrWindows::RegSpectrFormClose);
    form->show();
    return form;
}

void RegSpectrWindows::RegSpectrFormClose(int slot) {
    TfrmRegSpectr* form = slots_.Form(slot);
    // The slot is freed first. The form emitted the signal itself, so it is deleted later, through
    // the event loop, and not inside its own emission.
    slots_.Free(slot);
    if (form) form->deleteLater();
}

void RegSpectrWindows::Retranslate() {
    for (int slot = 0; slot < kRegSpectrWindowSlotCount; ++slot)
        if (TfrmRegSpectr* form = slots_.Form(slot)) form->Retranslate();
}

void RegSpectrWindows::CloseAll() {
    for (int slot = 0; slot < kRegSpectrWindowSlotCount; ++slot) {
        TfrmRegSpectr* form = slots_.Form(slot);
        if (!form) continue;
        form->close();
        slots_.Free(slot);
        // A window inside its large copy is on the stack: it goes once that
        // has returned.
        if (form->CopyRunning())
            form->deleteLater();
        else
            delete form;
    }
}

} // namespace quorvel
