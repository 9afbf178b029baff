#pragma once
// Filling a tab state from the header of the selected result: the derived
// sample rate, frequency step, formats and channel columns. The signals are
// loaded separately.

#include "core/result_kind.h"
#include "dsp/tab_state.h"

#include <string>

namespace quorvel {

// Unit selector items of the Meas tab.
enum MeasUnitItem : int { kUnitItemA = 0, kUnitItemV = 1, kUnitItemS = 2 };

// SignalKind of a header quantity: 1 velocity (codes 0 and 1), 3 voltage,
// 4 acceleration, 0 otherwise.
std::uint8_t SignalKindForQuantity(int quantity);
// ShownParam for a unit selector item: 3 for a voltage signal, else 4 (A),
// 1 (V) or 0 (S).
std::uint8_t ShownParamForItem(std::uint8_t signalKind, int item);

// Why the Meas (kind 0) or Decr (kind 1) view cannot show a result with this
// header, as a status-line text in the current language; empty when it can.
// A header read from a damaged or foreign file may hold any value, and the
// views' buffers hold at most 2048 values per channel.
std::string ViewHeaderProblem(ResultKind kind, const ResultHeader& h);

// Clears the record and fills it from the header. A line count of 0 gives the
// fallback step of 1.25 Hz with formats "0.00" / "0.000".
void SetupMeasTab(MeasTabState& tab, const ResultHeader& h, int unitItem = kUnitItemA);
// Clears the record and fills it from the header: 20.48 Hz and 0.01 Hz for a
// header rate of 256, else 204.8 Hz and 0.1 Hz.
void SetupDecrTab(DecrTabState& tab, const ResultHeader& h);

} // namespace quorvel
