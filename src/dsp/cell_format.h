#pragma once
// Texts of the result-table cells, each made from a result header. `lang` is
// 0 Russian, 1 English; the overloads without it use the interface language.

#include "core/result_kind.h"
#include "store/result_header.h"

#include <string>

namespace quorvel {

std::string NumberText(const ResultHeader& h);
std::string DateText(const ResultHeader& h); // 05.03.2023
std::string TimeText(const ResultHeader& h); // 14:03:09
// Object name of the language, cut at the first zero byte, trailing spaces
// removed down to the fourth character (the first three always stay).
std::string ObjectText(const ResultHeader& h, Lang lang);
std::string ObjectText(const ResultHeader& h);
// Quantity as text ("-" for an unknown code).
std::string SignalText(const ResultHeader& h, Lang lang);
std::string SignalText(const ResultHeader& h);
// Upper frequency of the result in Hz.
std::string RangeText(const ResultHeader& h);
// (SampleCount - 1) / rate in seconds, Meas and Decr tables.
std::string DurationText(const ResultHeader& h);
// Registration duration: "59.999 sec" below a minute, else "1:30:00.50".
std::string RegDurationText(const ResultHeader& h, Lang lang);
std::string RegDurationText(const ResultHeader& h);
std::string RegDurationSecondsText(double seconds, Lang lang);

// Sample rate the duration texts divide by: 20.48 or 204.8 for the seismic
// quantity, else 256, 25600 or 2560.
double DurationRate(const ResultHeader& h);

} // namespace quorvel
