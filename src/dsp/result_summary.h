#pragma once
// The values table of a project: for every Meas or Decr result in table order
// and every present channel, the readouts its tab computes when the row is
// selected (same setup, same spectra, same defaults), with the row's own
// texts. A result that cannot be computed keeps its row with a reason.
//
// The containers are read straight from the working folder, each once; the
// spectra are computed into tab records that every computing thread
// allocates once and reuses.

#include "core/result_kind.h"
#include "dsp/decr_resolution.h"
#include "dsp/tab_state.h"
#include "store/project.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

struct SummaryRequest {
    ResultKind Kind = ResultKind::Meas; // Meas or Decr
    int FirstRow = 1;                   // 1-based, inclusive
    int LastRow = 0;                    // 1-based, inclusive; 0 = the last row of the table
    int UnitItem = 0; // Meas: the spectrum the peak is taken from (kUnitItemA/V/S)
    BandRange Range;  // the "Range, Hz" limits, when enabled
    quorvel::Lang Lang = quorvel::Lang::English; // texts of the cells and reasons
    int Threads = 0;                             // computing threads; 0 = one per processor
};

struct ChannelValues {
    int Channel = 0; // 1..4
    float PeakFreq = 0.0f;
    // Meas (not shown for a voltage signal: HasVibration false).
    bool HasVibration = false;
    float Vrms = 0.0f; // mm/s
    float Sam = 0.0f;  // um
    // Decr.
    float Decrement = 0.0f;
    float Period = 0.0f;              // s
    float HalfPowerWidthLines = 0.0f; // distance of the half-power crossings
    bool Resolved = false;            // width of at least kResolvedWidthLines
    // The decrement of the free decay in time (decay_decrement.h) and the
    // cycles it spans; DecayCycles 0 and no value when fewer than 3 peaks.
    float DecayDecrement = 0.0f;
    int DecayCycles = 0;
    bool HasDecayDecrement() const { return DecayCycles > 0; }
};

struct SummaryRow {
    int Row = 0; // 1-based table row
    std::string RecordFileName;
    std::array<std::string, 6> Cells; // Number, Date, Time, Object, Range, Duration
    std::string Comment;
    std::vector<ChannelValues> Channels; // present channels in order 1..4
    std::string Error;                   // why the row has no values; empty when computed
};

struct ResultSummary {
    ResultKind Kind = ResultKind::Meas;
    std::vector<SummaryRow> Rows;
    bool Aborted = false;
};

// Called on the calling thread after rows complete: done of total rows.
// Returning false stops the computation (ResultSummary::Aborted).
using SummaryProgressFn = std::function<bool(int done, int total)>;

// The rows of the request, clamped to the table. A kind other than Meas or Decr or
// a project that is not open gives no rows.
ResultSummary ComputeResultSummary(const ProjectStore& store, const SummaryRequest& request,
                                   const SummaryProgressFn& progress = {});

} // namespace quorvel
