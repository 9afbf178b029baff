/*
 * Runs the worker's archive reading against simulated meter folders and checks what travels over
 * the link and what is kept. AddMeasCell and AddRegCell write one vibration record or one
 * registration per cell. Tests then connect, create a project and call Read, or set the read event
 * themselves so they can abort or shut down while a slow link streams. Results are judged by the
 * request frames in the exchange log, the store's record counts and per-kind counters, the .zip
 * containers in the project folder and the observer's lines. Settings in faults.ini make the
 * simulator throttle, cut off, shorten a reply or report a changed archive.
 */
#include "worker_fixture.h"

#include "store/results_archive.h"

#include <cstring>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Each value becomes one char, so values above 255 keep only their low byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

class ReadingTest : public WorkerFixture {
protected:
    // One vibration record in cell `cell`: channels of `mask`, n samples.
    void AddMeasCell(int cell, int number, int second, std::uint8_t mask, std::uint16_t n) {
        const std::string dir = "meas/" + std::to_string(cell) + "/";
        // The bytes are the second, minute 3, hour 14, day 17, month 5 and two-digit year 23,
        // followed by the record number in little-endian order.
        WriteFile(dir + "date.bin", Bytes({second, 3, 14, 17, 5, 23, number & 0xFF, number >> 8}));
        // 12069 bytes, all zero except the fields set below.
        std::string part1(12069, '\0');
        part1[0] = 17;      // day
        part1[1] = 5;       // month
        part1[2] = 23 + 48; // year code
        part1[5] = static_cast<char>(number & 0xFF);
        part1[6] = static_cast<char>(number >> 8);
        // Hour 14, minute 3 and the given second produce the 14_03_09 seen in the container name.
        part1[7] = 14;
        part1[8] = 3;
        part1[9] = static_cast<char>(second);
        part1[11] = 4; // acceleration
        part1[12] = 1; // 2560 Hz
        part1[15] = static_cast<char>(n & 0xFF);
        part1[16] = static_cast<char>(n >> 8);
        part1[19] = static_cast<char>(mask);
        const float scale = 0.001f;
        // The same scale is stored for all four channels, at bytes 20 to 35.
        for (int c = 0; c < 4; ++c)
            std::memcpy(&part1[20 + 4 * c], &scale, 4);
        WriteFile(dir + "part1.bin", part1);
        // Part 2 is 14240 bytes and parts 3 to 9 are 10240 bytes each. A reading fetches only the
        // parts its mask and sample count need.
        WriteFile(dir + "part2.bin", std::string(14240, '\x01'));
        for (int k = 3; k <= 9; ++k)
            WriteFile(dir + "part" + std::to_string(k) + ".bin", std::string(10240, '\x02'));
    }

    // One registration of `points` points in cell `cell`.
    void AddRegCell(int cell, int second, std::uint32_t points) {
        const std::string dir = "reg/" + std::to_string(cell) + "/";
        // Second, minute 10, hour 9, day 1, month 2 and year 24, as the status line "09:10:30"
        // shows for second 30.
        WriteFile(dir + "date.bin", Bytes({second, 10, 9, 1, 2, 24}));
        // The point count is stored in little-endian order.
        WriteFile(dir + "points.bin", Bytes({int(points & 0xFF), int((points >> 8) & 0xFF),
                                             int((points >> 16) & 0xFF), int(points >> 24)}));
        std::string meta(20, '\0');
        meta[0] = 1;     // 2560 Hz
        meta[19] = 0x0F; // four channels
        WriteFile(dir + "meta.bin", meta);
        WriteFile(dir + "param.bin", Bytes({1}));
        // 12 bytes per point; i * 7 truncated to a char varies the content from byte to byte.
        std::string data(points * 12, '\0');
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 7);
        WriteFile(dir + "data.bin", data);
    }

    std::size_t ContainerCount() {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(store.Folder.Path())) {
            if (e.path().extension() == ".zip") ++n;
        }
        return n;
    }
};

} // namespace

TEST_F(ReadingTest, OneNewVibrationRecordSendsExactlyTheseRequests) {
    // Mask 0x03 with 2048 samples means the record's signal requests are parts 2 and 4, fetched
    // after part 1.
    AddMeasCell(0, 42, 9, 0x03, 2048);
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    // The scan of the archive comes first, then the record's three parts.
    const std::vector<std::string> expected = {
        "29",
        "17",
        "18",
        "1A",
        "31",
        "21 00 00 00 00",
        "20",
        "25",
        "29",
        "15 00 00 00 00 01",
        "15 00 00 00 00 02",
        "15 00 00 00 00 04",
        "29",
    };
    EXPECT_EQ(LogLines(), expected);
    EXPECT_EQ(store.Record.MeasCount, 1u);
    EXPECT_EQ(store.Record.Modified, 1);
    // The name is built from number 42 padded to five digits, followed by the record's date and
    // time.
    EXPECT_TRUE(fs::exists(store.Folder.Path() + "M00042_2023_05_17_14_03_09_800.zip"));
    // "1-0" counts vibration records added, then registrations.
    EXPECT_TRUE(observer.Has("status: The reading is completed. Added entries: 1-0"));
}

TEST_F(ReadingTest, OneNewRegistrationSendsExactlyTheseRequests) {
    AddRegCell(0, 30, 3000);
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    const auto lines = LogLines();
    // 3000 points × 12 = 36000 = 0x8CA0, hence "A0 8C 00 00" in the 1F frame. The 1C date query
    // appears once in the scan and again when the recording is read.
    const std::vector<std::string> expected = {
        "29",
        "17",
        "18",
        "1A",
        "31",
        "1C 00 00 00 00",
        "20",
        "25",
        "29",
        "1C 00 00 00 00",
        "1E 00 00 00 00",
        "1D 00 00 00 00",
        "30 00 00 00 00",
        "1F 00 00 00 00 A0 8C 00 00",
        "29",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(store.Record.RegCount, 1u);
    EXPECT_TRUE(observer.Has("reg: Process 1 from 1 (01.02.2024, 09:10:30, 3 000 counts)"));
}

TEST_F(ReadingTest, AnUnchangedMeterReadTwiceAddsNothing) {
    AddMeasCell(0, 1, 1, 0x01, 1024);
    AddMeasCell(1, 2, 2, 0x01, 1024);
    AddRegCell(0, 5, 100);
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    ASSERT_EQ(store.Record.MeasCount, 2u);
    ASSERT_EQ(store.Record.RegCount, 1u);
    // Clears the log and the first reading's completion event, so the second reading is checked on
    // its own.
    ClearLog();
    events->Get(EventId::DataReaded)->Reset();
    Read();
    EXPECT_TRUE(observer.Has("status: " + Msg(msg::NoNewData)));
    EXPECT_EQ(store.Counts.Added, (std::array<std::uint32_t, 3>{0, 0, 0}));
    // Index 0 counts vibration records and index 2 registrations. Both known cells and the known
    // recording match.
    EXPECT_EQ(store.Counts.Matched, (std::array<std::uint32_t, 3>{2, 0, 1}));
    EXPECT_EQ(store.Counts.Checked, store.Counts.Matched);
    // Only dates and the point count of the known recording travelled.
    for (const std::string& line : LogLines()) {
        const std::string code = line.substr(0, 2);
        EXPECT_TRUE(code == "29" || code == "17" || code == "18" || code == "1A" || code == "31" ||
                    code == "21" || code == "1C" || code == "1E")
            << line;
    }
}

TEST_F(ReadingTest, NewCellsAreReadFromTheLastDown) {
    for (int i = 0; i < 3; ++i)
        AddMeasCell(i, 10 + i, 10 + i, 0x01, 512);
    AddRegCell(0, 1, 200);
    AddRegCell(1, 2, 200);
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    EXPECT_TRUE(observer.Has("status: Total records in the device: 3-2"));
    std::vector<std::string> firstParts;
    for (const std::string& line : LogLines()) {
        // First-part requests end in 01 and carry the cell in their second byte, and they arrive
        // for cells 2, 1 and 0 in that order.
        if (line.starts_with("15") && line.ends_with("01")) firstParts.push_back(line);
    }
    EXPECT_EQ(firstParts, (std::vector<std::string>{"15 02 00 00 00 01", "15 01 00 00 00 01",
                                                    "15 00 00 00 00 01"}));
    // Registrations follow the same order: cell 1 (second 2) is process 1, and cell 0 (second 1)
    // is process 2.
    const auto lines = observer.Lines();
    const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("reg: Process 1 from 2 (01.02.2024, 09:10:02");
    });
    const auto second = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("reg: Process 2 from 2 (01.02.2024, 09:10:01");
    });
    EXPECT_NE(first, lines.end());
    EXPECT_NE(second, lines.end());
    EXPECT_LT(first, second);
    EXPECT_TRUE(observer.Has("status: The reading is completed. Added entries: 3-2"));
    // Three vibration containers plus two registration containers.
    EXPECT_EQ(ContainerCount(), 5u);
}

TEST_F(ReadingTest, AbortDuringTheFirstOfTwoRegistrationsKeepsThatOne) {
    AddRegCell(0, 1, 20000);
    AddRegCell(1, 2, 20000);
    // Slow link: the abort arrives while the first recording streams.
    WriteFile("faults.ini", "[faults]\nbytes_per_second = 400000\n");
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    // The reading is requested through the event, so the test can act while it runs.
    events->Get(EventId::DataRd)->Set();
    ASSERT_TRUE(Eventually([&] {
        for (const auto& l : observer.Lines())
            if (l.starts_with("reg: Process 1 from 2")) return true;
        return false;
    }));
    // The abort is sent only once process 1 is reported, so it arrives during the first recording.
    events->Get(EventId::DataRdAbort)->Set();
    ASSERT_TRUE(events->Get(EventId::DataReaded)->Wait(60000));
    EXPECT_TRUE(observer.Has("status: Reading is interrupted"));
    EXPECT_TRUE(observer.Has("status: The reading is completed. Added entries: 0-1"));
    // The recording in flight is still stored and counted.
    EXPECT_EQ(store.Counts.Added[2], 1u);
    EXPECT_EQ(store.Record.RegCount, 1u);
}

TEST_F(ReadingTest, ArchiveChangingAfterARecordEndsOnlyThatSection) {
    AddMeasCell(0, 1, 1, 0x01, 256);
    AddMeasCell(1, 2, 2, 0x01, 256);
    AddRegCell(0, 3, 100);
    // The archive reports a change after the first record. This ends the vibration section and
    // drops that record, while the registration section is still read.
    WriteFile("faults.ini", "[faults]\nflash_changed_after_records = 1\nflash_changed = 1\n");
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    EXPECT_TRUE(
        observer.Has("box: The device is switched to measurement mode. Reading is not possible"));
    EXPECT_EQ(store.Record.MeasCount, 0u); // the record after which the flag changed is dropped
    EXPECT_TRUE(observer.Has("status: Reading the registration archive"));
}

TEST_F(ReadingTest, MeterUnpluggedInTheMiddleKeepsWhatWasRead) {
    for (int i = 0; i < 3; ++i)
        AddMeasCell(i, 10 + i, 10 + i, 0x01, 512);
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    // Transfers (a write and a read each exchange): 10 for the flag and the
    // counts, 6 for the dates, 6 for names, cut-off and flag, 6 per record
    // (two parts and the flag). The meter leaves during the second record.
    WriteFile("faults.ini", "[faults]\nunplug_after_transfers = 31\n");
    Read();
    EXPECT_TRUE(Eventually([&] { return observer.Has("lamp: red"); }));
    EXPECT_EQ(store.Record.MeasCount, 1u);
    EXPECT_EQ(ContainerCount(), 1u);
    ResultHeader h;
    EXPECT_EQ(HeaderRead(store, ResultKind::Meas, 0, h), 0);
    EXPECT_EQ(h.Number, 12); // the last cell comes first
    // Exactly one 104-byte header is kept, the same size as TmpHdr.bin.
    EXPECT_EQ(fs::file_size(store.Folder.HeadersFile(ResultKind::Meas)), 104u);
}

TEST_F(ReadingTest, AShortPartEndsTheReadingWithItsCode) {
    AddMeasCell(0, 1, 1, 0x01, 512);
    AddMeasCell(1, 2, 2, 0x01, 512);
    // The reply to the 0x15 request for part 2 comes back short, which ends the reading at the
    // first record.
    WriteFile("faults.ini", "[faults]\nshort_reply = 0x15 2\n");
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    Read();
    EXPECT_EQ(worker->Reading().LastResult(), 11); // the fetch of part 2
    EXPECT_TRUE(Eventually(
        [&] { return observer.Has("status: " + Msg(msg::UsbCommunicationError) + " (DataRd)"); }));
    // Nothing of that record is kept.
    EXPECT_EQ(store.Record.MeasCount, 0u);
    EXPECT_EQ(ContainerCount(), 0u);
}

TEST_F(ReadingTest, ShutDownDuringAReadingStopsBetweenRecords) {
    for (int i = 0; i < 4; ++i)
        AddRegCell(i, i, 20000);
    // At 600000 bytes per second, each 240000-byte recording takes about 0.4 s.
    WriteFile("faults.ini", "[faults]\nbytes_per_second = 600000\n");
    StartConnected();
    ASSERT_TRUE(CreateProject(store, base + "p.qrvl"));
    events->Get(EventId::DataRd)->Set();
    ASSERT_TRUE(Eventually([&] {
        for (const auto& l : observer.Lines())
            if (l.starts_with("reg: Process 1 from 4")) return true;
        return false;
    }));
    // What the window does on close: drop requests, ask the worker to end.
    events->ResetRequestEvents();
    events->Get(EventId::USBTerminate)->Set();
    // The worker must end within 10 s and still set DataReaded on its way out.
    EXPECT_TRUE(worker->WaitFor(10000));
    EXPECT_TRUE(events->Get(EventId::DataReaded)->IsSet());
    EXPECT_EQ(worker->Reading().LastResult(), 35);
    EXPECT_FALSE(observer.Has("status: " + Msg(msg::UsbCommunicationError) +
                              " (DataRd)")); // no error on the way out
    // The recording being fetched was finished and stored; nothing else was.
    EXPECT_EQ(store.Record.RegCount, 1u);
    EXPECT_EQ(ContainerCount(), 1u);
}
