#pragma once
// Small text and number-pattern helpers the interface shares. Texts are UTF-8.
// `lang` is 0 Russian, 1 English; the overloads without it use the current
// interface language.

#include "core/result_kind.h"

#include <cstdint>
#include <string>

namespace quorvel {

// Pattern for a measured value so that about `digits` (3..6) significant
// digits show, chosen by |x|; "0.#" for any other digits.
std::string ValueFormat(int digits, float x);
// Pattern for frequencies at a frequency step (exact float comparisons).
std::string FreqFormatForStep(float step);
// Pattern for a 64-bit count: "0", "# ##0", "# ### ##0", ...
std::string IntegerFormat(std::int64_t n);
// PeakFreqFormat: a frequency pattern with one more decimal.
std::string WithOneMoreDecimal(const std::string& pattern);

// Seconds as "2 days3:04:05", "3:04:05", "04:05" or "5 sec".
std::string ElapsedText(std::int64_t seconds, Lang lang);
std::string ElapsedText(std::int64_t seconds);
// "12 records"; Russian with the three plural forms.
std::string RecordCountText(std::int64_t n, Lang lang);
std::string RecordCountText(std::int64_t n);

std::string StripAmpersands(const std::string& text);
std::string RemoveSpaces(const std::string& text);

} // namespace quorvel
