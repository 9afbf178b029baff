// The list of Meas readouts is what the readout table, the values table and
// analyse show: its titles and units in both languages, the rows a voltage
// signal keeps, the number formats, and the values table's column titles.

#include "core/messages.h"
#include "dsp/meas_readouts.h"
#include "dsp/result_summary_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvel {
namespace {

TEST(MeasReadouts, TitlesUnitsAndRowsAsTheTablesShowThem) {
    std::vector<std::string> english, russian, keys;
    for (const MeasReadout& r : kMeasReadouts) {
        english.push_back(MeasReadoutTitle(r, Lang::English));
        russian.push_back(MeasReadoutTitle(r, Lang::Russian));
        keys.push_back(MeasReadoutKeyTitle(r, Lang::English));
    }
    EXPECT_EQ(english, (std::vector<std::string>{"Fmax, Hz", "Vrms, mm/s", "Srms, um"}));
    EXPECT_EQ(russian, (std::vector<std::string>{"Fmax, Гц", "Vrms, мм/с", "Srms, мкм"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"PeakFreq, Hz", "Vrms, mm/s", "Sam, um"}));
    // A voltage signal keeps the peak frequency only.
    EXPECT_EQ(MeasReadoutRowCount(true), 3);
    EXPECT_EQ(MeasReadoutRowCount(false), 1);
}

TEST(MeasReadouts, ValuesReadFromTheTabAndFormattedAsTheTable) {
    MeasTabState tab;
    tab.PeakFreq = {12.5f, 0, 0, 80.0f};
    tab.Vrms = {0, 0, 0, 1.23456f};
    tab.Sam = {0, 0, 0, 12.3456f};
    tab.PeakFreqFormat = "0.00";
    std::vector<std::string> texts;
    for (const MeasReadout& r : kMeasReadouts)
        texts.push_back(MeasReadoutText(r, MeasReadoutValue(r, tab, 3), tab.PeakFreqFormat));
    EXPECT_EQ(texts, (std::vector<std::string>{"80.00", "1.235", "12.35"}));
    EXPECT_EQ(MeasReadoutValue(kMeasReadouts[0], tab, 0), 12.5f);
}

TEST(MeasReadouts, EveryReadoutIsAColumnOfTheMeasValuesTable) {
    const std::vector<std::string> titles = SummaryCsvTitles(ResultKind::Meas, Lang::English);
    const auto channel = std::find(titles.begin(), titles.end(), "Channel");
    ASSERT_NE(channel, titles.end());
    std::size_t at = static_cast<std::size_t>(channel - titles.begin()) + 1;
    for (const MeasReadout& r : kMeasReadouts)
        EXPECT_EQ(titles.at(at++), MeasReadoutKeyTitle(r, Lang::English));
    EXPECT_EQ(titles.at(at), "Error");
}

} // namespace
} // namespace quorvel
