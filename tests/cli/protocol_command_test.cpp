// quorvel-cli protocol on saved projects: the texts of each protocol as JSON,
// the fields it insists on, and bad input refused without output.

#include "../dsp/decr_protocol_fixture.h"
#include "run_cli.h"

#include "core/protocol_texts.h"
#include "dsp/decr_protocol_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::DecrProject;
using testing::DecrResultSpec;

const char* kAllFields = "--field 'ObjectAddr=Lenina 1' --field ObjectAssignment=School "
                         "--field FirmName=Survey --field 'Customer=City hall' "
                         "--field Post1=Engineer --field Post2=Chief --field Initials1=A.B. "
                         "--field Initials2=C.D.";

class ProtocolCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Day d gets frequency[0] = 1 + 0.25·d, so rows 1 to 5 run from 1.25 to 2.25 and each
        // row's first axis differs from the others.
        for (int day = 1; day <= 5; ++day) {
            DecrResultSpec s;
            s.day = day;
            s.frequency[0] = 1.0f + 0.25f * static_cast<float>(day);
            // Mask 0b0101 sets bits 0 and 2 and clears bit 1, so row 4 keeps the first and third
            // axes; the tests below expect its second (Y) axis to print "-".
            if (day == 4) s.mask = 0b0101; // no minor axis
            project.Add(s);
        }
        // Save returns the project file's path, which every command line here quotes; scratch is
        // the folder handed to RunCli, so it must exist before the first Run.
        path = project.Save();
        scratch = project.base + "cli/";
        fs::create_directories(scratch);
    }
    // Each command runs with scratch passed to RunCli, and output files are named inside it.
    CliResult Run(const std::string& args) { return testing::RunCli(args, scratch); }

    // What the protocol shows for a row, computed in this process.
    DecrProtocolNumbers Numbers(int row, const BandRange& range = {}) {
        // Row is 1-based as on the command line, so the store index is row - 1; the default
        // BandRange is what the command uses with no --range, since RowsThreeToFive compares
        // against it without passing one.
        const std::string work = DecrReportFolder(project.store.Folder);
        return ComputeDecrProtocol(project.store, row - 1, work, range);
    }
    ProtocolValues Expected(int row, const BandRange& range = {}) {
        return ProtocolValueTexts(Numbers(row, range));
    }

    // Nine significant digits, as %.9g prints, are enough to round-trip any float, so the expected
    // text can be compared byte for byte with the command's output.
    static std::string Float(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
        return buf;
    }

    // The JSON object of a row: the protocol's texts, then per axis whether
    // the spectrum resolves the decrement, the half-power width and the
    // decay decrement with its cycles.
    static std::string JsonFor(int row, const DecrProtocolNumbers& n) {
        // The whole object is compared as exact text, so the key order, the four-space indent and
        // the placement of ",\n" must match the command's JSON precisely.
        const ProtocolValues v = ProtocolValueTexts(n);
        std::string text = "  {\n    \"Row\": " + std::to_string(row) +
                           ",\n    \"MeasDateTime\": \"" + v.MeasDateTime + "\"";
        const char* axes[] = {"X", "Y", "Z"};
        const auto field = [&](const std::string& key, const std::string& value) {
            text += ",\n    \"" + key + "\": " + value;
        };
        for (int a = 0; a < 3; ++a)
            field(std::string("Period") + axes[a], "\"" + v.Period[a] + "\"");
        for (int a = 0; a < 3; ++a)
            field(std::string("Decrement") + axes[a], "\"" + v.Decrement[a] + "\"");
        for (int a = 0; a < 3; ++a)
            field(std::string("Resolved") + axes[a], n.Resolved[a] ? "true" : "false");
        for (int a = 0; a < 3; ++a)
            field(std::string("HalfPowerWidthLines") + axes[a], Float(n.HalfPowerWidthLines[a]));
        for (int a = 0; a < 3; ++a)
            field(std::string("DecayDecrement") + axes[a],
                  n.DecayCycles[a] > 0 ? Float(n.DecayDecrement[a]) : "null");
        for (int a = 0; a < 3; ++a)
            field(std::string("DecayCycles") + axes[a], std::to_string(n.DecayCycles[a]));
        // No trailing comma; callers join objects with ",\n" and wrap them in "[\n" ... "\n]\n".
        return text + "\n  }";
    }

    DecrProject project;
    std::string path, scratch;
};

TEST_F(ProtocolCommand, RowsThreeToFiveGiveThreeObjectsWithTheProtocolTexts) {
    // --rows 3:5 is inclusive at both ends, giving rows 3, 4 and 5.
    const CliResult r = Run("protocol '" + path + "' --rows 3:5 " + kAllFields + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string expected = "[\n" + JsonFor(3, Numbers(3)) + ",\n" + JsonFor(4, Numbers(4)) +
                                 ",\n" + JsonFor(5, Numbers(5)) + "\n]\n";
    EXPECT_EQ(r.out, expected);
    // Row 4 has no channel 2: its minor axis shows "-".
    EXPECT_NE(r.out.find("\"Row\": 4,\n    \"MeasDateTime\": \"04.05.2023, 14:03:09\""),
              std::string::npos);
    // The "-" comes from ProtocolValueTexts itself, so the CLI is checked against the shared
    // formatting rather than a copy of it.
    EXPECT_EQ(Expected(4).Period[1], "-");
    EXPECT_NE(r.out.find("\"PeriodY\": \"-\""), std::string::npos);
}

// A wide peak (decay 0.5 per second: 16 lines at 0.01 Hz) is resolved, a
// narrow one (0.05 per second: under 2 lines) is not; the decay in time gives
// the true decrement of both.
TEST(ProtocolCommandResolved, NarrowPeaksAreMarkedAndGetTheirDecayDecrement) {
    DecrProject project;
    for (float decay : {0.5f, 0.05f}) {
        DecrResultSpec s;
        // The wide decay goes to day 1 and the narrow one to day 2, so row 1 is the resolved peak
        // and row 2 the unresolved one.
        s.day = decay > 0.1f ? 1 : 2;
        s.decay = decay;
        project.Add(s);
    }
    const std::string path = project.Save();
    const std::string scratch = project.base + "cli/";
    fs::create_directories(scratch);
    const CliResult r =
        testing::RunCli("protocol '" + path + "' --rows 1:2 " + kAllFields + " --json", scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    // Everything before "Row": 2 is row 1's object and the rest is row 2's, which lets each axis
    // be checked per row.
    const std::size_t second = r.out.find("\"Row\": 2");
    ASSERT_NE(second, std::string::npos);
    const DecrResultSpec defaults;
    for (int a = 0; a < 3; ++a) {
        const std::string axis = std::string(1, "XYZ"[a]);
        const std::string first = r.out.substr(0, second), last = r.out.substr(second);
        EXPECT_NE(first.find("\"Resolved" + axis + "\": true"), std::string::npos) << first;
        EXPECT_NE(last.find("\"Resolved" + axis + "\": false"), std::string::npos) << last;
        for (const auto& [text, decay] : {std::pair{first, 0.5f}, std::pair{last, 0.05f}}) {
            const auto at = text.find("\"DecayDecrement" + axis + "\": ");
            ASSERT_NE(at, std::string::npos);
            // The offset 19 is the length of "\"DecayDecrement" plus one axis letter plus "\": "
            // (1 + 14 + 1 + 1 + 1 + 1), so the number starts right there.
            const double delta = std::stod(text.substr(at + 19));
            // For an amplitude decaying as exp(-decay·t), the decrement over one period 1/f is
            // decay / f; the 3% tolerance is taken relative to that value.
            const double truth = decay / defaults.frequency[a];
            EXPECT_NEAR(delta, truth, 0.03 * truth) << axis << " " << decay;
        }
    }
}

TEST_F(ProtocolCommand, ThePdfHasOnePagePerRowInBothLanguages) {
    for (const auto& [lang, flag] :
         {std::pair{"en", Lang::English}, std::pair{"ru", Lang::Russian}}) {
        const std::string pdf = scratch + "protocols-" + lang + ".pdf";
        const CliResult r = Run("protocol '" + path + "' --rows 3:5 " + kAllFields + " --lang " +
                                lang + " -o '" + pdf + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // pdftotext must be on the PATH; -layout keeps the table's columns on their lines, so a
        // trailing "-" stays at the end of its line.
        ASSERT_EQ(
            std::system(("pdftotext -layout -enc UTF-8 '" + pdf + "' '" + pdf + ".txt'").c_str()),
            0);
        const std::string pages = testing::SlurpFile(pdf + ".txt");
        std::vector<std::string> page;
        // Only text followed by a form feed counts as a page, so anything after the last form feed
        // is not taken as a fourth page.
        for (std::size_t from = 0, ff; (ff = pages.find('\f', from)) != std::string::npos;
             from = ff + 1)
            page.push_back(pages.substr(from, ff - from));
        ASSERT_EQ(page.size(), 3u) << pages;
        for (int p = 0; p < 3; ++p) {
            const int row = 3 + p;
            const ProtocolValues v = Expected(row);
            const std::string& t = page[static_cast<std::size_t>(p)];
            EXPECT_NE(t.find(v.MeasDateTime), std::string::npos) << t;
            EXPECT_NE(t.find(v.Period[0]), std::string::npos) << t;
            EXPECT_NE(t.find(v.Decrement[2]), std::string::npos) << t;
            for (const char* field : {"Lenina 1", "City hall", "Engineer", "C.D."})
                EXPECT_NE(t.find(field), std::string::npos) << field;
            // The first line of the title, in the page's language (pdftotext
            // keeps the Russian title's double spaces as they are drawn).
            const std::string title = ProtocolTextIn(20, flag);
            const std::string firstWord = title.substr(0, title.find(' '));
            EXPECT_NE(t.find(firstWord), std::string::npos) << t;
            EXPECT_NE(t.find(ProtocolTextIn(10, flag)), std::string::npos) << t;
        }
        // Row 4 has no channel 2: the minor axis rows read "-".
        const std::string& row4 = page[1];
        // With -layout, an absent axis value ends its line as " -", which only row 4's page (index
        // 1) should contain.
        EXPECT_NE(row4.find(" -\n"), std::string::npos) << row4;
    }
}

TEST_F(ProtocolCommand, TheExtensionChoosesTheFormat) {
    const ProtocolValues v = Expected(2);
    for (const char* ext : {".txt", ".html"}) {
        const std::string out = scratch + "protocol" + ext;
        const CliResult r =
            Run("protocol '" + path + "' --rows 2 " + kAllFields + " -o '" + out + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string text = testing::SlurpFile(out);
        EXPECT_NE(text.find(v.MeasDateTime), std::string::npos) << ext;
        EXPECT_NE(text.find(v.Decrement[0]), std::string::npos) << ext;
        EXPECT_NE(text.find(ProtocolTextIn(10, Lang::English)), std::string::npos) << ext;
    }
    // A .bmp output with two rows writes one image per row, with the page number put before the
    // extension; no page3.bmp shows nothing extra is drawn.
    const CliResult r =
        Run("protocol '" + path + "' --rows 1:2 " + kAllFields + " -o '" + scratch + "page.bmp'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(scratch + "page1.bmp"));
    EXPECT_TRUE(fs::exists(scratch + "page2.bmp"));
    EXPECT_FALSE(fs::exists(scratch + "page3.bmp"));
}

TEST_F(ProtocolCommand, TheRangeAndTheOutputFileAreHonoured) {
    const std::string out = scratch + "protocols.json";
    const CliResult r = Run("protocol '" + path + "' --rows 2 " + kAllFields +
                            " --range 2:5 --json -o '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // With -o the JSON goes to the file, and stdout stays empty.
    EXPECT_EQ(r.out, "");
    const ProtocolValues limited = Expected(2, BandRange{true, 2, 5});
    // The band limit must actually change row 2's first period; otherwise the file comparison
    // below would pass even if --range were ignored.
    EXPECT_NE(limited.Period[0], Expected(2).Period[0]);
    EXPECT_EQ(testing::SlurpFile(out),
              "[\n" + JsonFor(2, Numbers(2, BandRange{true, 2, 5})) + "\n]\n");
}

TEST_F(ProtocolCommand, AMissingFieldIsRefusedWithTheWindowsMessage) {
    const std::string withoutPost2 = "--field 'ObjectAddr=Lenina 1' --field ObjectAssignment=S "
                                     "--field FirmName=F --field Customer=C --field Post1=P "
                                     "--field Initials1=A --field Initials2=B";
    for (const auto& [lang, flag] :
         {std::pair{"en", Lang::English}, std::pair{"ru", Lang::Russian}}) {
        const CliResult r =
            Run("protocol '" + path + "' --rows 1:1 " + withoutPost2 + " --json --lang " + lang);
        // In both languages, a missing required field gives exit status 2, nothing on stdout, and
        // text 19 in the chosen language after the command's name.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "quorvel-cli protocol: " + ProtocolTextIn(19, flag) + "\n");
    }
    // "..." is the placeholder of an empty field, not a text.
    const CliResult r =
        Run("protocol '" + path + "' --rows 1 " + kAllFields + " --field Customer=... --json");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorvel-cli protocol: " + ProtocolTextIn(19, Lang::English) + "\n");
}

// Each case names a substring its one-line error must contain; the first case uses "", which any
// message matches.
TEST_F(ProtocolCommand, BadInputIsOneLineExitTwoAndNoOutput) {
    const std::string out = scratch + "out.pdf";
    const std::string fields = std::string(" ") + kAllFields;
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"protocol '" + scratch + "none.qrvl' --rows 1" + fields + " -o '" + out + "'", ""},
        {"protocol '" + path + "' --rows 5:6" + fields + " -o '" + out + "'", "5:6"},
        {"protocol '" + path + "' --rows 0:2" + fields + " -o '" + out + "'", "--rows"},
        {"protocol '" + path + "' --rows 3:2" + fields + " -o '" + out + "'", "--rows"},
        {"protocol '" + path + "'" + fields + " -o '" + out + "'", "--rows"},
        {"protocol '" + path + "' --rows 1" + fields + " --field Boss=X -o '" + out + "'", "Boss"},
        {"protocol '" + path + "' --rows 1" + fields + " --range 9:3 -o '" + out + "'", "--range"},
        {"protocol '" + path + "' --rows 1" + fields + " --lang de -o '" + out + "'", "--lang"},
        {"protocol '" + path + "' --rows 1" + fields + " -o '" + scratch + "out.xyz'", "xyz"},
        {"protocol '" + path + "' --rows 1" + fields + " --json -o '" + scratch +
             "missing/out.json'",
         "missing/out.json"},
        {"protocol '" + path + "' --rows 1" + fields, "-o"},
    };
    // All cases share the same out path, so a file left by one case would also fail every later
    // check of it.
    for (const auto& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(testing::LineCount(r.err), 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out)) << c.args;
    }
    // The unknown extension and the output in a folder that does not exist must create neither the
    // file nor the folder.
    EXPECT_FALSE(fs::exists(scratch + "out.xyz"));
    EXPECT_FALSE(fs::exists(scratch + "missing"));
}

} // namespace
} // namespace quorvel
