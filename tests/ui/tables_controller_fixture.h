#pragma once
// The project fixture with the three result tables, the four comment boxes
// and the controller that joins them, wired as the main window wires them.
// The active tab the controller sees is `activeTab`.

#include "result_tables_fixture.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/comment_memos.h"

#include <QPlainTextEdit>

#include <array>
#include <memory>

namespace quorvel::testing {

class TablesControllerFixture : public ResultTablesFixture {
protected:
    void SetUp() override {
        ResultTablesFixture::SetUp();
        for (int k = 0; k < 3; ++k)
            grids[k] = std::make_unique<ResultGrid>(kResultKinds[k]);
        for (auto& m : memoBoxes)
            m = std::make_unique<QPlainTextEdit>();
        controller = std::make_unique<ResultTablesController>(store, events, grids[0].get(),
                                                              grids[1].get(), grids[2].get());
        memos = std::make_unique<CommentMemos>(store, memoBoxes[0].get(), memoBoxes[1].get(),
                                               memoBoxes[2].get(), memoBoxes[3].get());
        memos->SetCurrentRowSource(
            [this](ResultKind kind) { return controller->CurrentRow(kind); });
        controller->SetCommentMemos(memos.get());
        controller->SetActiveTabSource([this] { return activeTab; });
    }
    void TearDown() override {
        controller.reset();
        memos.reset();
        ResultTablesFixture::TearDown();
    }

    ResultGrid& Grid(ResultKind kind) { return *grids[KindIndex(kind)]; }
    // Refills tables the way the program does: their events and the timer.
    void FillNow(unsigned requests) {
        controller->RequestFill(requests);
        controller->onFillTimer();
    }
    // A registration with signals (40 Hz on channel 1, its multiples on the
    // others) added to the project.
    ResultHeader AddRegistration(int day, std::uint32_t samples, std::uint8_t mask) {
        ResultHeader h = MakeResultHeader(ResultKind::Reg, 0, day, mask);
        h.SampleCount = samples;
        AddWithSignals(ResultKind::Reg, h, 40.0f);
        return h;
    }

    std::array<std::unique_ptr<ResultGrid>, 3> grids;
    std::array<std::unique_ptr<QPlainTextEdit>, 4> memoBoxes;
    std::unique_ptr<ResultTablesController> controller;
    std::unique_ptr<CommentMemos> memos;
    int activeTab = kTabMeas;
};

} // namespace quorvel::testing
