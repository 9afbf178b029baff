/*
 * Derives a result tab's display state from a result header. ViewHeaderProblem decides whether the
 * header can be shown at all and returns the first reason it cannot. SetupMeasTab and SetupDecrTab
 * clear the record and then fill the rate, frequency step, formats, sample period, duration and
 * channel columns. The Meas setup also maps the header quantity to SignalKind and the unit item to
 * ShownParam.
 */
#include "dsp/tab_setup.h"

#include "core/program_texts.h"
#include "dsp/numeric_rules.h"
#include "dsp/text_format.h"

#include <cmath>

namespace quorvel {

namespace {

// Numbers the present channels from 1 upward; an absent channel gets the column of the next
// present one. Mask 0b1010 gives 1, 1, 2, 2.
void SetChannelColumns(std::array<std::int32_t, kChannelCount>& columns, std::uint8_t mask) {
    int column = 1;
    for (int k = 0; k < kChannelCount; ++k) {
        columns[k] = column;
        if ((mask >> k) & 1) ++column;
    }
}

} // namespace

std::uint8_t SignalKindForQuantity(int quantity) {
    switch (quantity) {
    case 0:
    case 1:
        return kShowVelocity;
    case 3:
        return kShowVoltage;
    case 4:
        return kShowAcceleration;
    default:
        return 0;
    }
}

std::uint8_t ShownParamForItem(std::uint8_t signalKind, int item) {
    // A voltage signal ignores the item, and any item other than V or S falls back to
    // acceleration.
    if (signalKind == kShowVoltage) return kShowVoltage;
    if (item == kUnitItemV) return kShowVelocity;
    if (item == kUnitItemS) return kShowDisplacement;
    return kShowAcceleration;
}

std::string ViewHeaderProblem(ResultKind kind, const ResultHeader& h) {
    std::string why;
    // The checks run in this order and only the first failing one is reported.
    if (!IsValidQuantity(h.Quantity)) {
        why = ProgramText(ptext::UnknownQuantity) + std::to_string(h.Quantity);
    } else if (h.SampleCount == 0) {
        why = ProgramText(ptext::NoSamples);
    } else if ((h.ChannelMask & 0x0F) == 0) {
        why = ProgramText(ptext::NoChannelsReason);
    } else if (kind == ResultKind::Meas && h.SampleRate == 0) {
        why = ProgramText(ptext::ZeroSampleRate);
    } else if (kind == ResultKind::Meas && (!dsp::IsPowerOfTwo(GetFftSize(h)) ||
                                            GetFftSize(h) < 2 || GetFftSize(h) > kTabBufferSize)) {
        why = ProgramText(ptext::SpectrumLineCount) + std::to_string(h.LineCount);
    } else if (h.Window > 2) {
        why = ProgramText(ptext::UnknownWindow) + std::to_string(h.Window);
    }
    if (why.empty()) return {};
    return ProgramText(ptext::ResultCannotBeShown) + why;
}

void SetupMeasTab(MeasTabState& tab, const ResultHeader& h, int unitItem) {
    tab.Clear();
    tab.Header = h;
    tab.SampleCount = h.SampleCount;
    tab.LineCount = h.LineCount;
    tab.ChannelMask = h.ChannelMask;
    tab.SampleRate = static_cast<float>(h.SampleRate);

    // Step = SampleRate / (LineCount * 2.56): 2560 Hz and 800 lines give 2048 and 1.25 Hz, which
    // formats as "0.00" with peaks as "0.000". A zero divisor makes the step infinite or NaN,
    // which takes the fallback.
    const float divisor = static_cast<float>(h.LineCount) * 2.56f;
    const float step = tab.SampleRate / divisor;
    if (divisor != 0.0f && std::isfinite(step)) {
        tab.FreqStep = step;
        tab.FreqFormat = FreqFormatForStep(step);
        tab.PeakFreqFormat = WithOneMoreDecimal(tab.FreqFormat);
    } else {
        tab.FreqStep = 1.25f;
        tab.FreqFormat = "0.00";
        tab.PeakFreqFormat = "0.000";
    }
    // A zero rate falls back to the 2560 Hz period, so Duration stays finite.
    tab.SamplePeriod = tab.SampleRate != 0.0f ? 1.0f / tab.SampleRate : 1.0f / 2560.0f;
    tab.Duration = static_cast<float>(tab.SampleCount) * tab.SamplePeriod;
    // Twice the step, truncated to whole hertz: 1.25 Hz gives 2.
    tab.RangeGap = static_cast<std::int32_t>(tab.FreqStep * 2.0f);
    tab.SignalKind = SignalKindForQuantity(h.Quantity);
    tab.ShownParam = ShownParamForItem(tab.SignalKind, unitItem);
    SetChannelColumns(tab.ChannelColumn, tab.ChannelMask);
}

void SetupDecrTab(DecrTabState& tab, const ResultHeader& h) {
    tab.Clear();
    tab.Header = h;
    tab.SampleCount = h.SampleCount;
    tab.LineCount = kDecrLineCount;
    tab.ChannelMask = h.ChannelMask;
    // Only a header rate of exactly 256 selects the slow rate; every other value, zero included,
    // selects 204.8 Hz.
    if (h.SampleRate == 256) {
        tab.SampleRate = 20.48f;
        tab.FreqStep = 0.01f;
        tab.FreqFormat = "0.00";
        tab.PeakFreqFormat = "0.000";
    } else {
        tab.SampleRate = 204.8f;
        tab.FreqStep = 0.1f;
        tab.FreqFormat = "0.0";
        tab.PeakFreqFormat = "0.00";
    }
    tab.RangeGap = 2;
    tab.SamplePeriod = 1.0f / tab.SampleRate;
    tab.Duration = static_cast<float>(tab.SampleCount) * tab.SamplePeriod;
    SetChannelColumns(tab.ChannelColumn, tab.ChannelMask);
}

} // namespace quorvel
