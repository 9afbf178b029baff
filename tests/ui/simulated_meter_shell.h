/*
 * Gives UI tests a fixture that runs the whole program against a simulated meter inside a fresh
 * temporary folder tree. SetUp clears the connected flag, forces English, creates the prog, docs,
 * home, tmp and meter folders under a random root, points QUORVEL_SIM_DIR at the meter folder and
 * installs a RecordingPrompt. A test prepares the meter folder first and then calls StartShell,
 * which builds the ProgramShell on those folders and pumps Qt events until the device reports
 * connected. TearDown destroys the shell before it restores the prompt, clears the variable and
 * flag, and deletes the tree.
 */
#pragma once
// The whole program started on the simulated meter in a temporary folder,
// for the tests of the windows that talk to the meter.

#include "core/events.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "ui/window/program_shell.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quorvel {

// Processes Qt events in 2 ms steps until pred holds or the deadline passes, then asks pred once
// more, so a condition that turned true during the last step still counts.
template <class Pred> bool PumpUntil(Pred pred, int seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred() && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

// Answers every question with a chosen answer (or its default) and keeps the texts.
class RecordingPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        texts.push_back(request.text);
        // With no answer set, every question takes the request's own default answer.
        return answer.value_or(request.defaultAnswer);
    }
    std::vector<std::string> texts;
    std::optional<PromptAnswer> answer;
};

class SimulatedMeterShell : public ::testing::Test {
protected:
    void SetUp() override {
        SetDeviceConnected(false);
        SetLanguageFlag(Lang::English);
        root_ = std::filesystem::temp_directory_path() /
                ("quorvel-ui-utility-" + std::to_string(std::random_device{}()));
        for (const char* sub : {"prog", "docs", "home", "tmp", "meter"})
            std::filesystem::create_directories(root_ / sub);
        ::setenv("QUORVEL_SIM_DIR", Meter().c_str(), 1);
        previousPrompt_ = SetPrompt(&prompt_);
    }

    // Starts the program once the meter folder is prepared.
    void StartShell() {
        ShellPlaces places{(root_ / "prog").string() + "/", (root_ / "docs").string() + "/",
                           (root_ / "home").string() + "/", (root_ / "tmp").string() + "/"};
        shell_ = std::make_unique<ProgramShell>(
            places, [] { return std::optional<Lang>(Lang::English); }, false);
        // ASSERT in a void helper returns only from StartShell, not from the calling test.
        ASSERT_TRUE(shell_->Start({}, true, QUORVEL_METER_SIM_LIBRARY));
        ASSERT_TRUE(PumpUntil([] { return DeviceConnected(); }));
    }

    void TearDown() override {
        // The shell is destroyed first, while the prompt, the variable and the folders it was
        // started with still exist.
        shell_.reset();
        SetPrompt(previousPrompt_);
        ::unsetenv("QUORVEL_SIM_DIR");
        SetDeviceConnected(false);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(root_, ec);
    }

    std::filesystem::path Meter() const { return root_ / "meter"; }

    std::filesystem::path root_;
    RecordingPrompt prompt_;
    UserPrompt* previousPrompt_ = nullptr;
    std::unique_ptr<ProgramShell> shell_;
};

} // namespace quorvel
