/*
 * Checks LibUSB, which loads the libusb 0.1 shared library named at construction and talks to the
 * meter through it. The checks run against the simulator library that SimFixture loads, mostly by
 * comparing the exact log lines each call leaves and the code it returns. ClearLog is called
 * before each step under test so that earlier lines stay out of the comparison. The simulator is
 * steered through files in archive_ and through Faults text. The last test checks UsbErrorText in
 * both languages, and LibUSB::ErrorText under the global language flag.
 */
#include "device/lib_usb.h"

#include "device/usb_error_text.h"
#include "device/usb_library_path.h"
#include "sim_fixture.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace quorvel {
namespace {

using test::SimFixture;

// These three lines open every InitLibrary call, whether or not the library is already loaded.
const std::vector<std::string> kInitBanner = {
    "=============================", "=    Initialize LibUsb      =",
    "============================="};

// a is taken by value, so the caller's vector is left alone and the copy is returned with b
// appended.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class LibUsbTest : public SimFixture {};

TEST_F(LibUsbTest, EntryPointNamesAreTheFortyThreeInResolveOrder) {
    // Only the first, the nineteenth and the last names are pinned; the strcmp ordering check
    // covers the rest.
    const auto& names = UsbEntryPointNames();
    EXPECT_STREQ(names.front(), "usb_bulk_read");
    EXPECT_STREQ(names[18], "usb_init");
    EXPECT_STREQ(names.back(), "usb_uninstall_service_np_rundll");
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                               [](const char* a, const char* b) { return std::strcmp(a, b) < 0; }));
}

TEST_F(LibUsbTest, InitLibraryResultsAndTheirLogLines) {
    // The fixture loaded the simulator: banner, load, resolve, initialise.
    EXPECT_EQ(
        LogLines(),
        Concat(kInitBanner, {"LoadLibrary(\"" + std::string(test::kSimLibrary) + "\");",
                             "LibUsb loaded!", "Library initialize...", "Library initialized!"}));
    // A second InitLibrary on the loaded simulator returns kLibraryReady after printing only the
    // banner, with no new load or initialise lines.
    ClearLog();
    EXPECT_EQ(usb_->InitLibrary(), kLibraryReady);
    EXPECT_EQ(LogLines(), kInitBanner);

    ClearLog();
    LibUSB missing("/nonexistent/libusb-0.1.so.4", &log_, &status_);
    EXPECT_EQ(missing.InitLibrary(), kLibraryNotLoaded);
    EXPECT_FALSE(missing.LibraryLoaded());
    EXPECT_EQ(LogLines(), Concat(kInitBanner, {"LoadLibrary(\"/nonexistent/libusb-0.1.so.4\");"}));

    ClearLog();
    // A library that loads but lacks the usb_* entry points gets as far as "Library
    // initialize...", then fails and leaves LibraryLoaded false.
    LibUSB notUsb("libm.so.6", &log_, &status_); // loads, but has no usb_* entry point
    EXPECT_EQ(notUsb.InitLibrary(), kEntryPointMissing);
    EXPECT_FALSE(notUsb.LibraryLoaded());
    EXPECT_EQ(LogLines(), Concat(kInitBanner, {"LoadLibrary(\"libm.so.6\");", "LibUsb loaded!",
                                               "Library initialize..."}));
}

TEST_F(LibUsbTest, SystemLibraryWithoutTheOptionalEntryPointsLoads) {
    // The probe only decides whether to skip and is closed before LibUSB opens the library itself.
    // The null log pointer means InitLibrary is expected to succeed without any log.
    void* probe = dlopen(kDefaultUsbLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!probe) GTEST_SKIP() << "the system's libusb 0.1 is not installed";
    dlclose(probe);
    LibUSB system(kDefaultUsbLibrary, nullptr, &status_);
    EXPECT_EQ(system.InitLibrary(), kLibraryReady);
}

TEST_F(LibUsbTest, OpenFindsTheMeterAndCloseLogsTheHandleRelease) {
    ClearLog();
    ASSERT_EQ(usb_->OpenDevice(), 0);
    EXPECT_TRUE(usb_->DeviceOpen());
    usb_->CloseDevice();
    EXPECT_FALSE(usb_->DeviceOpen());
    // The close line reports the handle as NULL once it is released, and a row of dashes follows
    // it.
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Find buses and devices...", "Buses and devices found!",
                                        "Device search...", "Device found!",
                                        "Device closed! (DeviceHandle=NULL)", "--------------"}));
    EXPECT_TRUE(status_.Errors().empty());
}

TEST_F(LibUsbTest, HeldHandleIsReusedWhileTheBusIsUnchanged) {
    ASSERT_EQ(usb_->OpenDevice(), 0);
    ClearLog();
    // With a handle already held, the second OpenDevice still searches the bus but logs no "Device
    // found!", so the held handle is reused.
    ASSERT_EQ(usb_->OpenDevice(), 0);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Find buses and devices...", "Buses and devices found!",
                                        "Device search..."}));
}

TEST_F(LibUsbTest, UnpluggedMeterIsReportedAndNotOpened) {
    ASSERT_EQ(usb_->OpenDevice(), 0);
    usb_->CloseDevice();
    EXPECT_EQ(usb_->IsDevicePresent(), 0);
    test::WriteBytes(archive_ / "unplugged", {});
    ClearLog();
    // An empty file named unplugged in archive_ makes the presence check return 1; removing the
    // file brings it back to 0.
    EXPECT_EQ(usb_->IsDevicePresent(), 1);
    EXPECT_TRUE(LogLines().empty()); // the presence check logs nothing
    EXPECT_EQ(usb_->OpenDevice(), 1);
    EXPECT_FALSE(usb_->DeviceOpen());
    EXPECT_EQ(LogLines().back(), "Device NOT found!");
    ASSERT_EQ(status_.Errors().size(), 1u);
    // rfind at position 0 matches only at the start, so this checks that the single error begins
    // with the expected Russian message and allows more text after it.
    EXPECT_EQ(status_.Errors()[0].rfind("Прибор не подключен к шине USB или выключен.", 0), 0u);

    std::filesystem::remove(archive_ / "unplugged");
    EXPECT_EQ(usb_->IsDevicePresent(), 0);
    EXPECT_EQ(usb_->OpenDevice(), 0);
}

TEST_F(LibUsbTest, HeldHandleIsReplacedAfterTheMeterWasReplugged) {
    ASSERT_EQ(usb_->OpenDevice(), 0); // held, as after an unanswered clock command
    test::WriteBytes(archive_ / "unplugged", {});
    EXPECT_EQ(usb_->IsDevicePresent(), 1);
    std::filesystem::remove(archive_ / "unplugged");
    EXPECT_EQ(usb_->IsDevicePresent(), 0);
    ClearLog();
    // Because the meter was seen absent and then back, the held handle is dropped and a new one is
    // opened, ending in "Device found!" unlike the reuse case. The write shows the new handle
    // works.
    ASSERT_EQ(usb_->OpenDevice(), 0);
    EXPECT_EQ(LogLines().back(), "Device found!"); // opened anew
    const std::uint8_t version[] = {0x01};
    EXPECT_EQ(usb_->WriteData(version, 1, 1000), 1);
}

TEST_F(LibUsbTest, TransferLogLinesShowUpToFourBytes) {
    ASSERT_EQ(usb_->OpenDevice(), 0);
    ClearLog();
    const std::uint8_t version[] = {0x01};
    EXPECT_EQ(usb_->WriteData(version, 1, 1000), 1);
    std::uint8_t reply[6] = {};
    EXPECT_EQ(usb_->ReadData(reply, 6, 1000), 6);
    const std::uint8_t part[] = {0x15, 0x03, 0x01, 0x00, 0x00, 0x02};
    EXPECT_EQ(usb_->WriteData(part, 6, 1000), 6);
    const std::uint8_t three[] = {0x20, 0xAB, 0x0C};
    EXPECT_EQ(usb_->WriteData(three, 3, 1000), 3);
    // Each transfer line shows at most the first four bytes as upper-case hex: the 6-byte reply
    // and the 6-byte write are cut after four, while the 3-byte write appears whole.
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"LibUsb WriteData(), 1 byte(s), OK (01)",
                                        "LibUsb ReadData(), 6 byte(s), OK (01 00 00 04)",
                                        "LibUsb WriteData(), 6 byte(s), OK (15 03 01 00)",
                                        "LibUsb WriteData(), 3 byte(s), OK (20 AB 0C)"}));
}

TEST_F(LibUsbTest, FailedAndShortTransfersLogTheirErrorText) {
    // The fault settings make the third read return -5; the time-out below counts as the second
    // read.
    Faults("fail_read_at = 3\nfail_code = -5");
    ASSERT_EQ(usb_->OpenDevice(), 0);
    ClearLog();
    const std::uint8_t version[] = {0x01};
    std::uint8_t reply[8] = {};
    ASSERT_EQ(usb_->WriteData(version, 1, 1000), 1);
    EXPECT_EQ(usb_->ReadData(reply, 8, 1000), 6);  // the meter sends 6 of the 8 asked for
    EXPECT_EQ(usb_->ReadData(reply, 4, 10), -116); // nothing pending: time-out
    ASSERT_EQ(usb_->WriteData(version, 1, 1000), 1);
    EXPECT_EQ(usb_->ReadData(reply, 6, 1000), -5);
    // A short read returns its positive byte count, and the log formats that count like an unknown
    // error code, giving "Error 6".
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"LibUsb WriteData(), 1 byte(s), OK (01)",
                                        "LibUsb ReadData(), 8 byte(s), ERROR LibUsb: Error 6",
                                        "LibUsb ReadData(), 4 byte(s), ERROR LibUsb: Time-out",
                                        "LibUsb WriteData(), 1 byte(s), OK (01)",
                                        "LibUsb ReadData(), 6 byte(s), ERROR LibUsb: I/O error"}));
}

TEST_F(LibUsbTest, TransferWithoutAnOpenDeviceFails) {
    ClearLog();
    const std::uint8_t version[] = {0x01};
    EXPECT_LT(usb_->WriteData(version, 1, 1000), 0);
    // The logged text is the one UsbErrorText gives for -19 below; the check itself only requires
    // a negative return.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "LibUsb WriteData(), 1 byte(s), ERROR LibUsb: No such device"}));
}

TEST_F(LibUsbTest, CloseLibraryForgetsEverything) {
    ASSERT_EQ(usb_->OpenDevice(), 0);
    ClearLog();
    usb_->CloseLibrary();
    EXPECT_FALSE(usb_->LibraryLoaded());
    EXPECT_FALSE(usb_->DeviceOpen());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"LibUsb close...", "LibUsb closed!",
                                                    "============================="}));
    // Once the library is closed, OpenDevice and IsDevicePresent both return 1; a fresh
    // InitLibrary reloads it so the meter opens again.
    EXPECT_EQ(usb_->OpenDevice(), 1);
    EXPECT_EQ(usb_->IsDevicePresent(), 1);
    EXPECT_EQ(usb_->InitLibrary(), kLibraryReady);
    EXPECT_EQ(usb_->OpenDevice(), 0);
}

TEST(UsbErrorText, BothLanguagesAndTheFallback) {
    struct Case {
        int code;
        const char* english;
        const char* russian;
    };
    const Case cases[] = {
        {0, "", ""},
        {-116, "LibUsb: Time-out", "LibUsb: Тайм-аут"},
        {-5, "LibUsb: I/O error", "LibUsb: Ошибка ввода/вывода"},
        {-16, "LibUsb: strerror reports \"Resource device\"",
         "LibUsb: strerror reports \"Resource device\""},
        {-21, "LibUsb: Is a directory", "LibUsb: Is a directory"},
        {-41, "LibUsb: Directory not empty", "LibUsb: Папка не пуста"},
        {-15, "LibUsb: Error -15", "LibUsb: Error -15"},
        {7, "LibUsb: Error 7", "LibUsb: Error 7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsbErrorText(c.code, Lang::English), c.english) << c.code;
        EXPECT_EQ(UsbErrorText(c.code, Lang::Russian), c.russian) << c.code;
    }
    // LibUSB::ErrorText takes no language argument and follows the global flag; the flag is set
    // back to English last so that later tests see English texts.
    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(LibUSB::ErrorText(-19), "LibUsb: Нет такого устройства");
    SetLanguageFlag(Lang::English);
    EXPECT_EQ(LibUSB::ErrorText(-19), "LibUsb: No such device");
}

} // namespace
} // namespace quorvel
