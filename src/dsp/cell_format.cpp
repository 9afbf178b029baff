/*
 * Builds the display texts of a result-table row from one ResultHeader. Date and time come from
 * the header fields with zero padding. The object name is decoded from CP1251 in the chosen
 * language. Range and duration both branch on the quantity code and the sample rate, and
 * DurationRate supplies the divisor for both duration texts. The overloads without a language take
 * it from LanguageFlag.
 */
#include "dsp/cell_format.h"

#include "core/messages.h"
#include "dsp/number_format.h"
#include "store/text_codec.h"

#include <cmath>
#include <vector>

namespace quorvel {

namespace {
// One less than the sample count, because the duration runs from the first sample to the last.
// Example: 2561 samples at 2560 gives 1.0 s.
double DurationSeconds(const ResultHeader& h) {
    return (static_cast<double>(h.SampleCount) - 1.0) / DurationRate(h);
}
} // namespace

std::string NumberText(const ResultHeader& h) {
    return FormatInteger(h.Number, "0");
}

std::string DateText(const ResultHeader& h) {
    // The header holds a two-digit year; "20" is prefixed, so 23 is shown as 2023.
    return FormatInteger(h.Day, "00") + "." + FormatInteger(h.Month, "00") + ".20" +
           FormatInteger(h.Year, "00");
}

std::string TimeText(const ResultHeader& h) {
    return FormatInteger(h.Hour, "00") + ":" + FormatInteger(h.Minute, "00") + ":" +
           FormatInteger(h.Second, "00");
}

std::string ObjectText(const ResultHeader& h, Lang lang) {
    // Element 0 holds the Russian name and element 1 the English one.
    const auto& name = h.ObjectName[lang == Lang::Russian ? 0 : 1];
    std::vector<std::uint8_t> bytes;
    for (std::uint8_t b : name) {
        if (b == 0) break;
        bytes.push_back(b);
    }
    // Trailing spaces are removed, but never below three bytes, so "AB   " keeps one space.
    while (bytes.size() > 3 && bytes.back() == ' ')
        bytes.pop_back();
    return Cp1251ToUtf8(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

std::string ObjectText(const ResultHeader& h) {
    return ObjectText(h, LanguageFlag());
}

std::string SignalText(const ResultHeader& h, Lang lang) {
    const std::string name = QuantityText(h.Quantity, lang);
    return name.empty() ? "-" : name;
}

std::string SignalText(const ResultHeader& h) {
    return SignalText(h, LanguageFlag());
}

std::string RangeText(const ResultHeader& h) {
    // Quantity 2 has its own pair of values. For other quantities, rate 256 gives 100, 25600 gives
    // 10000, and any other rate gives 1000.
    if (h.Quantity == 2) return h.SampleRate == 256 ? "10" : "100";
    if (h.SampleRate == 256) return "100";
    if (h.SampleRate == 25600) return "10000";
    return "1000";
}

double DurationRate(const ResultHeader& h) {
    if (h.Quantity == 2) return h.SampleRate == 256 ? 20.48 : 204.8;
    if (h.SampleRate == 256) return 256.0;
    if (h.SampleRate == 25600) return 25600.0;
    return 2560.0;
}

std::string DurationText(const ResultHeader& h) {
    // Decimal places follow the rate: whole seconds for quantity 2, hundredths at 25600, tenths
    // otherwise.
    const char* pattern = h.Quantity == 2 ? "0" : h.SampleRate == 25600 ? "0.00" : "0.0";
    return FormatNumber(DurationSeconds(h), pattern);
}

std::string RegDurationSecondsText(double s, Lang lang) {
    // Example: 12.5 gives "12.500" followed by the localized seconds unit.
    if (s < 60.0) return FormatNumber(s, "0.000") + " " + MsgIn(msg::Sec, lang);
    // Example: 5400.5 gives hours 1, a rest of 1800.5, minutes 30 and seconds 0.5, shown as
    // "1:30:00.50".
    const double hours = std::floor(s / 3600.0);
    const double rest = s - hours * 3600.0;
    const double minutes = std::floor(rest / 60.0);
    const double seconds = rest - minutes * 60.0;
    // A remainder just under a whole minute would round to "60.00": it is
    // cut to hundredths instead, so an hour's record reads 0:59:59.99.
    std::string secondsText = FormatNumber(seconds, "00.00");
    // Example: 3599.999 gives 0 h, 59 min and 59.999 s, which formats to "60.00" and is replaced
    // by "59.99".
    if (secondsText == "60.00") secondsText = "59.99";
    return FormatNumber(hours, "0") + ":" + FormatNumber(minutes, "00") + ":" + secondsText;
}

std::string RegDurationText(const ResultHeader& h, Lang lang) {
    return RegDurationSecondsText(DurationSeconds(h), lang);
}

std::string RegDurationText(const ResultHeader& h) {
    return RegDurationText(h, LanguageFlag());
}

} // namespace quorvel
