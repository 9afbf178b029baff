// The meter's replies, through a libusb 0.1 stand-in whose reads return the
// fuzzer's bytes: either every command of the command set in turn, or a
// whole reading of the three archives into a project (which then reads its
// rows back as the window does).
//
// Input: [mode byte][command parameters 8][replies …], each reply
// [length: 2 bytes, little-endian][bytes] (length 0xFFFF: a time-out).

#include "core/events.h"
#include "device/archive_reading.h"
#include "device/device_commands.h"
#include "device/lib_usb.h"
#include "device/record_decoder.h"
#include "project_reading.h"

#include <dlfcn.h>

#include <cstdlib>

#ifndef QUORVEL_FUZZ_USB_STUB
#error "the stand-in library's path is needed"
#endif

using namespace quorvel;

namespace {

using FeedFn = void (*)(const std::uint8_t*, std::size_t);

FeedFn Feed() {
    static FeedFn feed = [] {
        void* library = ::dlopen(QUORVEL_FUZZ_USB_STUB, RTLD_NOW);
        if (!library) std::abort();
        auto fn = reinterpret_cast<FeedFn>(::dlsym(library, "quorvel_fuzz_usb_feed"));
        if (!fn) std::abort();
        return fn;
    }();
    return feed;
}

// No waiting: the clock command's wait for the next second passes at once.
class InstantClock : public DeviceClock {
public:
    void SleepMs(int) override {}
};

void EveryCommand(DeviceCommands& c, const std::uint8_t* params) {
    c.CellIndex = params[0];
    c.PartIndex = params[1];
    c.RegCellInfo.CellIndex = params[2];
    c.RegPoints.CellIndex = params[2];
    c.CellDate.CellIndex = params[3];
    c.ObjWriteIndex = params[4] % 24;
    c.ObjWriteHalf = params[5] % 3;
    c.RdVersionCmd();
    c.GetObjectsCmd();
    c.SetObjectCmd();
    c.GetLowFreqCmd();
    c.GetFlashChangedCmd();
    c.GetMeasCellsCntCmd();
    c.GetDecrCellsCntCmd();
    c.GetRegCellsCntCmd();
    c.GetMeasCellDateCmd();
    c.GetDecrCellDateCmd();
    c.GetRegCellDateCmd();
    c.GetDataPartCmd();
    c.GetDecrDataPartCmd();
    c.GetRegCellMetadataCmd();
    c.GetRegCellPointsCmd();
    c.GetRegistrarMeasParamCmd();
    c.GetRegDataSizeExCmd();
    c.RegDataBytes = static_cast<std::uint32_t>(params[6]) * 1000u;
    c.RegGetDataCmd();
    if (params[7] & 1) {
        c.ScreenRdCmd();
        c.GetScreenshotCmd();
    }
    c.SyncDateTimeCmd();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    static InstantClock clock;
    static LibUSB usb(QUORVEL_FUZZ_USB_STUB);
    static WorkerObserver observer;
    static DeviceCommands commands(usb, observer, clock);
    static bool ready = [] {
        Feed();
        SetDeviceConnected(true);
        return usb.InitLibrary() == kLibraryReady;
    }();
    if (!ready) std::abort();

    Feed()(data + 9, size - 9);
    ProjectStore& store = fuzz::FuzzStore();
    commands.SetWorkingFolder(store.Folder.Path());
    if (data[0] & 1) {
        EveryCommand(commands, data + 1);
    } else {
        // A reading into a new, empty project, then its rows as the window
        // shows them after the reading.
        CloseProject(store);
        const std::string path = fuzz::ScratchFolder() + "read.qrvl";
        if (!CreateProject(store, path)) return 0;
        // As the worker does: the version when the meter appears, then the
        // reading.
        RecordDecoder decoder;
        ArchiveReading reading(commands, decoder, store, observer, [] { return false; });
        commands.RdVersionCmd();
        reading.DataRdCmd();
        for (ResultKind kind : kResultKinds) {
            const std::uint32_t rows = std::min(store.Record.Count(kind), fuzz::kRowsReadPerKind);
            for (std::uint32_t row = 0; row < rows; ++row) {
                ResultHeader h;
                if (HeaderRead(store, kind, static_cast<int>(row), h) != 0) continue;
                const std::string container = ContainerPathOf(store, kind, static_cast<int>(row));
                const std::string folder = store.Folder.UnpackFolder(kind);
                DeleteFilesFromFolder(folder);
                if (ExtractAllFromZip(container, folder) == 0) fuzz::ComputeView(kind, h, folder);
            }
        }
    }
    Feed()(nullptr, 0);
    return 0;
}
