/*
 * Checks the dialog text and icon of exception reports. It swaps in a RecordingPrompt for the
 * prompt, calls ReportException or ReportExceptionInLanguage, and reads back what was recorded.
 * The fixture saves the language flag and the current prompt in SetUp and restores both in
 * TearDown.
 */
#include "core/messages.h"
#include "core/user_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

// Records what the program shows instead of showing it.
class RecordingPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        texts.push_back(request.text);
        icons.push_back(request.icon);
        // Answering with the request's own default lets the code under test continue without any
        // input.
        return request.defaultAnswer;
    }
    std::vector<std::string> texts;
    std::vector<PromptIcon> icons;
};

class ExceptionReport : public ::testing::Test {
protected:
    void SetUp() override {
        savedFlag_ = LanguageFlag();
        // SetPrompt hands back the prompt it replaces, which TearDown puts back before prompt_ is
        // destroyed with the fixture.
        savedPrompt_ = SetPrompt(&prompt_);
    }
    void TearDown() override {
        SetPrompt(savedPrompt_);
        SetLanguageFlag(savedFlag_);
    }
    RecordingPrompt prompt_;

private:
    Lang savedFlag_ = Lang::Russian;
    UserPrompt* savedPrompt_ = nullptr;
};

TEST_F(ExceptionReport, NamesOwnerAndOperationAsAnError) {
    ReportException("MainWindow", "showHelp");
    // An empty owner drops the "::", giving SaveProject() alone.
    ReportException("", "SaveProject");
    ASSERT_EQ(prompt_.texts.size(), 2u);
    EXPECT_EQ(prompt_.texts[0], "exception in MainWindow::showHelp()");
    EXPECT_EQ(prompt_.texts[1], "exception in SaveProject()");
    EXPECT_EQ(prompt_.icons[0], PromptIcon::Error);
}

TEST_F(ExceptionReport, ChartCommandReportFollowsTheLanguage) {
    SetLanguageFlag(Lang::Russian);
    ReportExceptionInLanguage("ChartsPanel", "PrintChart");
    SetLanguageFlag(Lang::English);
    ReportExceptionInLanguage("ChartsPanel", "PrintChart");
    ASSERT_EQ(prompt_.texts.size(), 2u);
    EXPECT_EQ(prompt_.texts[0], "Исключение в ChartsPanel::PrintChart()");
    EXPECT_EQ(prompt_.texts[1], "exception in ChartsPanel::PrintChart()");
    EXPECT_EQ(prompt_.icons[1], PromptIcon::Error);
}

} // namespace
} // namespace quorvel
