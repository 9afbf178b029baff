/*
 * Opens, tracks and closes the registration spectrum windows, each held in a slot of slots_. Open
 * refuses once the count reaches kRegSpectrWindowSlotCount; otherwise it takes a slot, builds the
 * window, registers it and connects its closedSlot signal to RegSpectrFormClose, which frees the
 * slot and deletes the window later. Retranslate and SetSpectrStyle visit every slot and pass the
 * call to each open window. CloseAll, also run by the destructor, closes, frees and deletes every
 * open window.
 */
#include "ui/registration/reg_spectrum_windows.h"

#include "ui/charts/spectrum_chart.h"

#include "core/messages.h"
#include "core/user_prompt.h"
#include "ui/registration/reg_chart_panel.h"

#include <QToolButton>

namespace quorvel {

std::optional<RegSpectrOpening> OpeningFromRegChart(const RegChartPanel& panel,
                                                    const ResultHeader& header) {
    const RegSignalDataPtr& data = panel.Chart()->Data();
    // No registration, or one whose fill is still running, gives no opening at all.
    if (!data || !data->Finished()) return std::nullopt;
    RegSpectrOpening o;
    o.Header = header;
    o.Source = SourceFromRegSignalData(data);
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        // Channel ch sets bit ch - 1: channel 3 enabled sets bit 2 (value 4).
        if (panel.ChannelButton(ch)->isEnabled()) o.MainEnabledMask |= 1 << (ch - 1);
        // If several buttons are checked, the highest channel wins, since each later one
        // overwrites.
        if (panel.ChannelButton(ch)->isChecked()) o.MainPressedChannel = ch;
    }
    o.MainRange = panel.Chart()->Range();
    return o;
}

RegSpectrumWindows::RegSpectrumWindows(QObject* parent) : QObject(parent) {}

RegSpectrumWindows::~RegSpectrumWindows() {
    CloseAll();
}

RegSpectrumWindow* RegSpectrumWindows::Open(RegSpectrOpening opening, QWidget* parent) {
    if (slots_.Count() >= kRegSpectrWindowSlotCount) {
        PromptRequest r;
        r.text = Msg(msg::TooManySpectrumWindows);
        r.icon = PromptIcon::Information;
        Prompt().Ask(r);
        return nullptr;
    }
    const int slot = slots_.Take();
    // A negative slot means none could be taken; nothing is created then.
    if (slot < 0) return nullptr;
    opening.Slot = slot;
    auto* form = new RegSpectrumWindow(opening, parent);
    // The slot table holds the window from here on; it is deleted by RegSpectrFormClose or
    // CloseAll.
    slots_.Register(slot, form);
    connect(form, &RegSpectrumWindow::closedSlot, this, &RegSpectrumWindows::RegSpectrFormClose);
    form->show();
    return form;
}

void RegSpectrumWindows::RegSpectrFormClose(int slot) {
    RegSpectrumWindow* form = slots_.Form(slot);
    slots_.Free(slot);
    // Deferred, because the signal comes from the window itself, whose own code may still be
    // running when this returns.
    if (form) form->deleteLater();
}

void RegSpectrumWindows::Retranslate() {
    for (int slot = 0; slot < kRegSpectrWindowSlotCount; ++slot)
        if (RegSpectrumWindow* form = slots_.Form(slot)) form->Retranslate();
}

void RegSpectrumWindows::SetSpectrStyle(int style) {
    for (int slot = 0; slot < kRegSpectrWindowSlotCount; ++slot)
        if (RegSpectrumWindow* form = slots_.Form(slot)) form->ChartSpectr()->SetStyle(style);
}

void RegSpectrumWindows::CloseAll() {
    for (int slot = 0; slot < kRegSpectrWindowSlotCount; ++slot) {
        RegSpectrumWindow* form = slots_.Form(slot);
        if (!form) continue;
        form->close();
        // Freed before deletion, so no lookup by slot can reach the window afterwards.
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
