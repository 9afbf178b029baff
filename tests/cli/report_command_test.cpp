// quorvel-cli report, run as a program on projects built through the store:
// the document it writes, read back, and the one-line refusals.

#include "../store/project_fixture.h"
#include "store/comments.h"
#include "store/text_codec.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace quorvel::testing {
namespace {

// The store and base come from ProjectFixture; each test builds its own project with MakeProject
// and runs the real CLI binary against it.
class ReportCommandTest : public ProjectFixture {
protected:
    // Ten Meas results numbered 1..10, result i commented "note i", and one
    // registration.
    std::string MakeProject() {
        // The space in the file name tests quoting, and the report messages name the project "site
        // 4", without the extension.
        const std::string path = store.LastProjectDir + "site 4.qrvl";
        EXPECT_TRUE(CreateProject(store, path));
        for (int i = 1; i <= 10; ++i) {
            ResultHeader h = MakeHeader(ResultKind::Meas, i, i);
            SetObjectNameText(h.ObjectName[1], "Bridge");
            // The Russian report below expects "Мост", so ObjectName[0] is the text that report
            // prints and ObjectName[1] the English one.
            SetObjectNameText(h.ObjectName[0], "Мост");
            AddAndCount(ResultKind::Meas, h);
        }
        AddAndCount(ResultKind::Reg, MakeHeader(ResultKind::Reg, 0, 3));
        // Comments are written by 0-based index, so row i + 1 carries "note i + 1".
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(
                WriteResultComment(store, ResultKind::Meas, i, "note " + std::to_string(i + 1)));
        // This project comment is printed only with --project-comment; the Cyrillic and the
        // brackets check that it comes through intact.
        EXPECT_TRUE(WriteProjectComment(store, "Пролёт [3] north"));
        EXPECT_TRUE(SaveProject(store, path));
        return path;
    }

    // The command runs through the shell, with stdout and stderr captured in files under
    // base.path; a run killed by a signal yields -1 rather than an exit code.
    int Run(const std::string& args) {
        const std::string command = std::string("'") + QUORVEL_CLI_PATH + "' report " + args +
                                    " >'" + base.path + "out.txt' 2>'" + base.path + "err.txt'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Out() { return ReadBytes(base.path + "out.txt"); }
    std::string Err() { return ReadBytes(base.path + "err.txt"); }

    // -raw keeps the text in content-stream order and "-" writes to stdout, which is read through
    // popen; if popen fails the result is empty, so the assertions on it fail.
    static std::string PdfText(const std::string& pdf) {
        const std::string command = "pdftotext -raw -enc UTF-8 '" + pdf + "' -";
        std::string text;
        if (FILE* p = popen(command.c_str(), "r")) {
            std::array<char, 4096> buf;
            size_t n;
            while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
                text.append(buf.data(), n);
            pclose(p);
        }
        return text;
    }
    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(ReportCommandTest, BlockOfRowsWithCommentsToPdf) {
    const std::string project = MakeProject();
    const std::string pdf = base.path + "block.pdf";
    // --rows 5:9 is inclusive and 1-based, so only results 5 through 9 should appear.
    ASSERT_EQ(Run("'" + project + "' --kind meas --rows 5:9 --comments -o '" + pdf + "'"), 0)
        << Err();
    EXPECT_EQ(Out(), "Generated a report on the project \"site 4\". Tab \"Vibro measurements\"\n");
    EXPECT_TRUE(Err().empty()) << Err();
    const std::string text = PdfText(pdf);
    EXPECT_TRUE(Has(text, "QUORVEL. Vibration measurements")) << text;
    EXPECT_TRUE(Has(text, "(report created on "));
    EXPECT_FALSE(Has(text, "north")); // no project comment unless asked
    EXPECT_TRUE(Has(text, "Comment"));
    for (int i = 1; i <= 10; ++i) {
        const bool printed = i >= 5 && i <= 9;
        // The "\n" after the number keeps "note 1" from matching inside "note 10".
        EXPECT_EQ(Has(text, "note " + std::to_string(i) + "\n"), printed) << i << "\n" << text;
        char date[16];
        // Each result's date carries its number as the day, so the date shows whether that row was
        // printed.
        std::snprintf(date, sizeof date, "%02d.05.2023", i);
        EXPECT_EQ(Has(text, date), printed) << date;
    }
    // Five short rows fit on one page, so the footer reads "1 / 1".
    EXPECT_TRUE(Has(text, "1 / 1"));
}

// A comment of 80 lines on result 2: the PDF holds every line once, row 2's
// date on the first page, and each page ends with its own page number.
TEST_F(ReportCommandTest, ACommentLongerThanAPageIsPrintedWhole) {
    const std::string project = MakeProject();
    std::string comment;
    for (int i = 1; i <= 80; ++i)
        comment += (i > 1 ? "\r\n" : "") + std::string("typed line ") + std::to_string(100 + i);
    ASSERT_TRUE(WriteResultComment(store, ResultKind::Meas, 1, comment));
    ASSERT_TRUE(SaveProject(store, project));
    const std::string pdf = base.path + "long.pdf";
    ASSERT_EQ(Run("'" + project + "' --kind meas --comments -o '" + pdf + "'"), 0) << Err();
    const std::string all = PdfText(pdf);
    for (int i = 1; i <= 80; ++i) {
        const std::string line = "typed line " + std::to_string(100 + i) + "\n";
        std::size_t count = 0;
        // Exactly one occurrence means no line was lost or repeated at a page break.
        for (std::size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << line;
    }
    // pdftotext separates pages with a form feed.
    std::vector<std::string> pages;
    std::size_t start = 0;
    // Each page is the text before its form feed; anything after the last form feed is not counted
    // as a page.
    for (std::size_t ff = all.find('\f'); ff != std::string::npos; ff = all.find('\f', start)) {
        pages.push_back(all.substr(start, ff - start));
        start = ff + 1;
    }
    ASSERT_GE(pages.size(), 2u) << all;
    EXPECT_TRUE(Has(pages[0], "02.05.2023")) << pages[0];
    EXPECT_TRUE(Has(pages[0], "typed line 101")) << pages[0];
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string footer =
            std::to_string(p + 1) + " / " + std::to_string(pages.size()) + "\n";
        ASSERT_GE(pages[p].size(), footer.size());
        // Each page must end with its own "p / N" followed by a newline, where N is the page count
        // found above.
        EXPECT_EQ(pages[p].substr(pages[p].size() - footer.size()), footer) << pages[p];
    }
}

TEST_F(ReportCommandTest, RussianReportWithProjectCommentAndEveryFormat) {
    const std::string project = MakeProject();
    const std::string pdf = base.path + "ru.pdf";
    ASSERT_EQ(Run("'" + project + "' --kind meas --lang ru --project-comment -o '" + pdf + "'"), 0)
        << Err();
    EXPECT_EQ(Out(), "Сформирован отчет по проекту \"site 4\". Вкладка \"Виброизмерения\"\n");
    const std::string text = PdfText(pdf);
    EXPECT_TRUE(Has(text, "QUORVEL. Виброизмерения")) << text;
    EXPECT_TRUE(Has(text, "(отчет создан "));
    EXPECT_TRUE(Has(text, "Пролёт [3] north"));
    EXPECT_TRUE(Has(text, "Мост"));
    // Without --comments there is no comment column, so its Russian heading must be absent.
    EXPECT_FALSE(Has(text, "Комментарий"));

    // With no --lang, the registration report comes out in English.
    ASSERT_EQ(Run("'" + project + "' --kind reg -o '" + base.path + "reg.txt'"), 0) << Err();
    const std::string txt = ReadBytes(base.path + "reg.txt");
    EXPECT_TRUE(Has(txt, "QUORVEL. Vibration Recorder")) << txt;
    EXPECT_TRUE(Has(txt, "03.05.2023"));
    ASSERT_EQ(Run("'" + project + "' --kind meas -o '" + base.path + "m.html'"), 0) << Err();
    EXPECT_TRUE(Has(ReadBytes(base.path + "m.html"), ">10.05.2023<"));
    for (const char* ext : {".bmp", ".jpg", ".gif"}) {
        const std::string image = base.path + "m" + ext;
        ASSERT_EQ(Run("'" + project + "' --kind meas -o '" + image + "'"), 0) << ext << Err();
        EXPECT_GT(ReadBytes(image).size(), 1000u) << ext;
    }
    // "GIF89a" and "BM" are the standard signatures of the GIF and BMP formats, which show that
    // the extension picked the encoder.
    EXPECT_EQ(ReadBytes(base.path + "m.gif").substr(0, 6), "GIF89a");
    EXPECT_EQ(ReadBytes(base.path + "m.bmp").substr(0, 2), "BM");
}

TEST_F(ReportCommandTest, BadInputGivesOneLineStatus2AndNoFile) {
    const std::string project = MakeProject();
    const std::string out = base.path + "bad.pdf";
    const std::string p = "'" + project + "'";
    // The cases are: a missing project, a row of 0, rows past the ten results, reversed rows,
    // non-numeric rows, a kind with no results, an unknown language, an unknown extension, a
    // missing folder, an unknown option, no -o and no project.
    const std::vector<std::string> cases = {
        "'" + base.path + "none.qrvl' --kind meas -o '" + out + "'",
        p + " --kind meas --rows 0:3 -o '" + out + "'",
        p + " --kind meas --rows 9:11 -o '" + out + "'",
        p + " --kind meas --rows 7:5 -o '" + out + "'",
        p + " --kind meas --rows five -o '" + out + "'",
        p + " --kind decr -o '" + out + "'",
        p + " --kind meas --lang de -o '" + out + "'",
        p + " --kind meas -o '" + base.path + "bad.docx'",
        p + " --kind meas -o '" + base.path + "no/such/folder.pdf'",
        p + " --kind meas --colour -o '" + out + "'",
        p + " --kind meas",
        "--kind meas -o '" + out + "'",
    };
    for (const std::string& args : cases) {
        EXPECT_EQ(Run(args), 2) << args;
        const std::string err = Err();
        // Exactly one newline means a single-line error message.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
        EXPECT_TRUE(Out().empty()) << args;
        EXPECT_FALSE(fs::exists(out)) << args;
        EXPECT_FALSE(fs::exists(base.path + "bad.docx"));
    }
}

TEST_F(ReportCommandTest, KindInAnyCase) {
    const std::string project = MakeProject();
    // The kind is accepted in any letter case; REG must still select the registration report.
    for (const char* kind : {"MEAS", "Meas", "REG"}) {
        const std::string txt = base.path + kind + ".txt";
        ASSERT_EQ(Run("'" + project + "' --kind " + kind + " -o '" + txt + "'"), 0)
            << kind << ": " << Err();
        EXPECT_TRUE(Has(ReadBytes(txt), std::string(kind) == "REG" ? "Vibration Recorder"
                                                                   : "Vibration measurements"))
            << kind;
    }
}

// A project that is not there is told in the same words by every command
// that opens one.
TEST_F(ReportCommandTest, AMissingProjectIsToldAsByTheOtherCommands) {
    const std::string missing = "'" + base.path + "none.qrvl'";
    const std::string out = " -o '" + base.path + "x.txt'";
    const std::vector<std::string> commands = {
        "report " + missing + " --kind meas" + out,
        "summary " + missing + " --kind meas",
        "list " + missing,
        "info " + missing,
        "protocol " + missing +
            " --rows 1:1 --json --field ObjectAddr=a --field ObjectAssignment=b --field FirmName=c"
            " --field Customer=d --field Post1=e --field Post2=f --field Initials1=g"
            " --field Initials2=h",
        "export " + missing + " --format csv --kind meas --row 1" + out,
    };
    for (const std::string& args : commands) {
        // Only stderr is kept; stdout goes to /dev/null because some of these commands print to
        // it.
        const std::string command = std::string("'") + QUORVEL_CLI_PATH + "' " + args +
                                    " >/dev/null 2>'" + base.path + "err.txt'";
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << args;
        // One line, the same text (after the command's name where it names itself).
        const std::string err = Err();
        const std::string text = "The project file was not found\n";
        // A command may print the bare message or put "quorvel-cli <command>: " before it, where
        // <command> is the first word of args.
        EXPECT_TRUE(err == text ||
                    err == "quorvel-cli " + args.substr(0, args.find(' ')) + ": " + text)
            << args << ": " << err;
    }
}

} // namespace
} // namespace quorvel::testing
