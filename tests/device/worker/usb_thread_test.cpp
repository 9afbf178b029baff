/*
 * These tests drive a USBThread worker against the simulated meter. Each test sets request events
 * on the shared EventSet, then checks what the recording observer received and which command codes
 * the simulator logged. Files written into the simulator folder, such as faults.ini, unplugged or
 * per-cell data, steer the replies. StartConnected clears the log after the connection's version
 * read, so a test's logged codes begin with its own requests.
 */
#include "worker_fixture.h"

using namespace quorvel;
using namespace quorvel::testing;

namespace {

class USBThreadTest : public WorkerFixture {};

} // namespace

TEST_F(USBThreadTest, ConnectsReadsVersionThenSetsTheClockWhenAutomatic) {
    // With clockAuto set, the observer answers ClockSynchroAuto with true, so the log holds
    // exactly the version read "01" followed by "32".
    observer.clockAuto = true;
    StartWorker();
    events->Get(EventId::CheckDeviceConnect)->Set();
    ASSERT_TRUE(Eventually([&] { return observer.Has("status: " + Msg(msg::TimeSynced)); }));
    EXPECT_TRUE(DeviceConnected());
    EXPECT_TRUE(observer.Has("status: Instrument connected to a USB port"));
    const auto codes = LoggedCommands();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], "01");
    EXPECT_EQ(codes[1], "32");
}

TEST_F(USBThreadTest, ServesPendingRequestsInPriorityOrder) {
    // Requests made in the reverse of their priority, all before the worker runs.
    events->Get(EventId::ScreenRd)->Set();
    events->Get(EventId::ObjRd)->Set();
    // All three requests are pending before the worker starts, so the logged order shows the
    // worker's priority and not the order in which the events were set.
    events->Get(EventId::CheckDeviceConnect)->Set();
    StartWorker();
    ASSERT_TRUE(events->Get(EventId::ScrReaded)->Wait(20000));
    const auto codes = LoggedCommands();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], "01"); // version, requested by the connection
    EXPECT_EQ(codes[1], "20"); // object names
    EXPECT_EQ(codes[2], "28"); // first screen line
    // The first two requests are the version read and the object names; each of the remaining 240
    // follows the first screen-line request "28".
    EXPECT_EQ(codes.size(), 2u + 240u);
}

TEST_F(USBThreadTest, ReportsTheMeterLeavingAndThenSendsNothing) {
    StartConnected();
    // With the unplugged file present, the next connection check finds no meter.
    WriteFile("unplugged", "");
    events->Get(EventId::CheckDeviceConnect)->Set();
    ASSERT_TRUE(Eventually([&] { return !DeviceConnected(); }));
    EXPECT_TRUE(observer.Has("status: Instrument disconnected from USB port"));
    EXPECT_TRUE(observer.Has("disconnected"));
    // After the disconnect neither a version request nor a reading reaches the simulator; Read
    // still returns because DataReaded is set.
    events->Get(EventId::RdVersion)->Set();
    Read();
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(USBThreadTest, ClockOutcomesAndAMissingReply) {
    StartConnected();
    struct Case {
        const char* faults;
        int message;
    } cases[] = {
        {"clock_reply = 1", 106}, {"clock_reply = 2", 107},    {"clock_reply = 3", 108},
        {"clock_reply = 4", 109}, {"clock_no_reply = 1", 110},
    };
    // Each clock_reply value maps to its own status message, 106 to 109, and a missing reply maps
    // to 110.
    for (const Case& c : cases) {
        // faults.ini is rewritten on every pass, so only the current case's fault is active.
        WriteFile("faults.ini", std::string("[faults]\n") + c.faults + "\n");
        events->Get(EventId::SyncDateTime)->Set();
        EXPECT_TRUE(Eventually([&] { return observer.Has("status: " + Msg(c.message)); }))
            << c.faults;
    }
}

TEST_F(USBThreadTest, ReadingAMeterInMeasurementModeStopsAtOnce) {
    StartConnected();
    WriteFile("faults.ini", "[faults]\nflash_changed = 255\n");
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    const std::string text = "The device is switched to measurement mode. Reading is not possible";
    EXPECT_TRUE(observer.Has("status: " + text));
    EXPECT_TRUE(observer.Has("box: " + text));
    // The reading ends right after "29", yet FillMeas and UsbReady are still set, so callers
    // waiting on them are released.
    EXPECT_EQ(LoggedCommands(), std::vector<std::string>{"29"});
    EXPECT_TRUE(events->Get(EventId::FillMeas)->IsSet());
    EXPECT_TRUE(events->Get(EventId::UsbReady)->IsSet());
}

TEST_F(USBThreadTest, AnEmptyMeterHasNothingNew) {
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    EXPECT_TRUE(observer.Has("status: Total records in the device: 0-0"));
    EXPECT_TRUE(observer.Has("status: " + Msg(msg::NoNewData)));
    // An empty meter stops after these five requests, and no records are added to the project.
    EXPECT_EQ(LoggedCommands(), (std::vector<std::string>{"29", "17", "18", "1A", "31"}));
    EXPECT_EQ(store.Record.MeasCount + store.Record.DecrCount + store.Record.RegCount, 0u);
}

TEST_F(USBThreadTest, AFailedTransferShowsTheErrorWithTheCommandName) {
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    // Reads: 0x29, four counts, then the date of cell 0 fails.
    WriteFile("meas/0/date.bin", std::string("\x09\x03\x0e\x11\x05\x17\x2a\x00", 8));
    // The date file gives cell 0 data to fetch; failing the sixth read makes that fetch the
    // failing transfer, and the status names the request, DataRd.
    WriteFile("faults.ini", "[faults]\nfail_read_at = 6\n");
    Read();
    EXPECT_TRUE(Eventually([&] { return observer.Has("lamp: red"); }));
    EXPECT_TRUE(observer.Has("status: " + Msg(msg::UsbCommunicationError) + " (DataRd)"));
}

TEST(CellCountsText, LeavesOutAnEmptyDecrementArchive) {
    SetLanguageFlag(Lang::English);
    EXPECT_EQ(CellCountsText(12, 3, 5), "Total records in the device: 12-3-5");
    // A zero decrement count is dropped from the middle: 12, 0, 5 gives "12-5". With 1, 0, 0 the
    // last count stays, giving "1-0".
    EXPECT_EQ(CellCountsText(12, 0, 5), "Total records in the device: 12-5");
    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(CellCountsText(1, 0, 0), "Всего записей в приборе: 1-0");
}
