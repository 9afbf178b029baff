// The simulated meter as a libusb 0.1 library: entry points, bus, handles.

#include "sim_library.h"

#include <elf.h>

#include <fstream>
#include <set>

// The version block of the Windows driver package; usb.h on Linux has none.
struct usb_version;

namespace quorvel::metersim::test {
namespace {

// The exported usb_* functions in alphabetical order; the count check on its set catches
// duplicates.
const char* const kEntryPoints[] = {
    "usb_bulk_read",
    "usb_bulk_setup_async",
    "usb_bulk_write",
    "usb_cancel_async",
    "usb_claim_interface",
    "usb_clear_halt",
    "usb_close",
    "usb_control_msg",
    "usb_device",
    "usb_find_busses",
    "usb_find_devices",
    "usb_free_async",
    "usb_get_busses",
    "usb_get_descriptor",
    "usb_get_descriptor_by_endpoint",
    "usb_get_string",
    "usb_get_string_simple",
    "usb_get_version",
    "usb_init",
    "usb_install_driver_np",
    "usb_install_driver_np_rundll",
    "usb_install_needs_restart_np",
    "usb_install_service_np",
    "usb_install_service_np_rundll",
    "usb_interrupt_read",
    "usb_interrupt_setup_async",
    "usb_interrupt_write",
    "usb_isochronous_setup_async",
    "usb_open",
    "usb_reap_async",
    "usb_reap_async_nocancel",
    "usb_release_interface",
    "usb_reset",
    "usb_resetep",
    "usb_set_altinterface",
    "usb_set_configuration",
    "usb_set_debug",
    "usb_strerror",
    "usb_submit_async",
    "usb_touch_inf_file_np",
    "usb_touch_inf_file_np_rundll",
    "usb_uninstall_service_np",
    "usb_uninstall_service_np_rundll",
};

// Names of the defined global symbols in the library's dynamic symbol table.
std::set<std::string> ExportedNames(const char* path) {
    // Reads the ELF64 image whole; a file shorter than the ELF header gives an empty set.
    std::ifstream in(path, std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr)) return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    // The section header table sits at e_shoff; each SHT_DYNSYM section's sh_link names its string
    // table.
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        const char* strings = image.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols =
            reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t k = 0; k < count; ++k) {
            const int bind = ELF64_ST_BIND(symbols[k].st_info);
            // Undefined references to other libraries are excluded; only defined global and weak
            // symbols count.
            if (symbols[k].st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK))
                names.insert(strings + symbols[k].st_name);
        }
    }
    return names;
}

// archive is declared before lib, so it is constructed first and destroyed last.
class MeterSimBus : public ::testing::Test {
protected:
    TempArchive archive;
    SimLibrary lib;
};

TEST_F(MeterSimBus, ExportsTheEntryPointsAndNothingElse) {
    std::set<std::string> expected(std::begin(kEntryPoints), std::end(kEntryPoints));
    // 43 distinct names; a duplicate in the list would lower the count.
    EXPECT_EQ(expected.size(), 43u);
    for (const char* name : kEntryPoints)
        EXPECT_NE(lib.Symbol(name), nullptr) << name;
    expected.insert("usb_busses"); // the list head usb.h declares
    // Any extra export, apart from usb_busses, makes the sets differ.
    EXPECT_EQ(ExportedNames(QUORVEL_METER_SIM_LIBRARY), expected);
}

TEST_F(MeterSimBus, PresentsTheMeterWithItsDescriptors) {
    MeterLink link(lib);
    struct usb_device* dev = link.FindMeter();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->descriptor.idVendor, 0x0483);
    EXPECT_EQ(dev->descriptor.idProduct, 0x0320);
    ASSERT_NE(dev->config, nullptr);
    EXPECT_EQ(dev->config->bConfigurationValue, 1);
    ASSERT_EQ(dev->config->bNumInterfaces, 1);
    const usb_interface_descriptor& alt = dev->config->interface[0].altsetting[0];
    EXPECT_EQ(alt.bInterfaceNumber, 0);
    ASSERT_EQ(alt.bNumEndpoints, 2);
    EXPECT_EQ(alt.endpoint[0].bEndpointAddress, 0x01);
    // 0x01 is the OUT endpoint and 0x81 the IN one (direction bit 7); bmAttributes & 3 gives the
    // transfer type.
    EXPECT_EQ(alt.endpoint[1].bEndpointAddress, 0x81);
    EXPECT_EQ(alt.endpoint[0].bmAttributes & 3, USB_ENDPOINT_TYPE_BULK);
    EXPECT_EQ(alt.endpoint[1].bmAttributes & 3, USB_ENDPOINT_TYPE_BULK);

    // Fetched by symbol and cast to its signature; it must return the same device the bus lists.
    auto* usb_device_of =
        reinterpret_cast<struct usb_device* (*)(usb_dev_handle*)>(lib.Symbol("usb_device"));
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(usb_device_of(link.Handle()), dev);
    // Only configuration 1 and interface 0 exist, so other numbers are refused with -22.
    EXPECT_EQ(lib.set_configuration(link.Handle(), 2), -22);
    EXPECT_EQ(lib.claim_interface(link.Handle(), 1), -22);
}

TEST_F(MeterSimBus, BusChangesFollowTheArchiveFolder) {
    lib.init();
    // Both find calls return the number of changes since the last call: 1 the first time, 0 when
    // nothing changed.
    EXPECT_EQ(lib.find_busses(), 1);
    EXPECT_EQ(lib.find_busses(), 0);
    EXPECT_EQ(lib.find_devices(), 1); // appeared
    EXPECT_EQ(lib.find_devices(), 0);
    ASSERT_NE(lib.get_busses(), nullptr);
    struct usb_device* dev = lib.get_busses()->devices;
    ASSERT_NE(dev, nullptr);
    usb_dev_handle* handle = lib.open(dev);
    ASSERT_NE(handle, nullptr);

    // A file named unplugged in the archive folder removes the meter: one change, an empty device
    // list, a failing open, and -19 for transfers.
    archive.Write("unplugged", {});
    EXPECT_EQ(lib.find_devices(), 1); // left
    EXPECT_EQ(lib.get_busses()->devices, nullptr);
    EXPECT_EQ(lib.open(dev), nullptr);
    EXPECT_EQ(lib.bulk_write(handle, 0x01, "\x01", 1, 100), -19);

    std::filesystem::remove(archive.Root() / "unplugged");
    // Removing the file brings the meter back, but handles opened before the unplug keep failing;
    // close still returns 0.
    EXPECT_EQ(lib.find_devices(), 1); // back
    // The old handle belongs to the earlier plug-in.
    EXPECT_EQ(lib.bulk_write(handle, 0x01, "\x01", 1, 100), -19);
    EXPECT_EQ(lib.close(handle), 0);

    // Another archive folder is another meter.
    handle = lib.open(dev);
    ASSERT_NE(handle, nullptr);
    TempArchive other;
    // The meter of the old folder leaves and that of the new one appears, so two changes are
    // counted.
    EXPECT_EQ(lib.find_devices(), 2); // one left, one came
    EXPECT_NE(lib.get_busses()->devices, nullptr);
    EXPECT_EQ(lib.bulk_write(handle, 0x01, "\x01", 1, 100), -19);
    EXPECT_EQ(lib.close(handle), 0);

    // Without QUORVEL_SIM_DIR the bus has no meter.
    unsetenv("QUORVEL_SIM_DIR");
    EXPECT_EQ(lib.find_devices(), 1);
    EXPECT_EQ(lib.get_busses()->devices, nullptr);
}

TEST_F(MeterSimBus, TransfersOnBadHandlesOrEndpointsFail) {
    MeterLink link(lib);
    ASSERT_TRUE(link.Open());
    usb_dev_handle* handle = link.Handle();
    char buffer[8] = {0x01};
    // Writes must go to 0x01 and reads come from 0x81; a wrong endpoint or a null handle gives
    // -22.
    EXPECT_EQ(lib.bulk_write(handle, 0x02, buffer, 1, 100), -22);
    EXPECT_EQ(lib.bulk_read(handle, 0x01, buffer, 6, 100), -22);
    EXPECT_EQ(lib.bulk_write(nullptr, 0x01, buffer, 1, 100), -22);
    EXPECT_EQ(lib.bulk_read(nullptr, 0x81, buffer, 6, 100), -22);
    link.Close();
    // After close, a transfer on the stale handle gives -9, and closing it again gives -22.
    EXPECT_EQ(lib.bulk_write(handle, 0x01, buffer, 1, 100), -9);
    EXPECT_EQ(lib.close(handle), -22);
}

TEST_F(MeterSimBus, UnusedEntryPointsReturnAnError) {
    MeterLink link(lib);
    ASSERT_TRUE(link.Open());
    usb_dev_handle* h = link.Handle();
    char buffer[64] = {};
    auto fn = [&](const char* name) { return lib.Symbol(name); };
    using ControlMsg = int (*)(usb_dev_handle*, int, int, int, int, char*, int, int);
    using HandleInt = int (*)(usb_dev_handle*, int);
    using Transfer = int (*)(usb_dev_handle*, int, char*, int, int);
    using GetString = int (*)(usb_dev_handle*, int, char*, size_t);
    using NoArgs = int (*)();
    // The exact type of the entry point: a call through another function
    // type is undefined (and reported by the sanitized build).
    using Version = const usb_version* (*)();

    EXPECT_LT(
        reinterpret_cast<ControlMsg>(fn("usb_control_msg"))(h, 0x80, 6, 0x100, 0, buffer, 18, 100),
        0);
    EXPECT_LT(reinterpret_cast<HandleInt>(fn("usb_release_interface"))(h, 0), 0);
    EXPECT_LT(reinterpret_cast<HandleInt>(fn("usb_set_altinterface"))(h, 0), 0);
    EXPECT_LT(reinterpret_cast<Transfer>(fn("usb_interrupt_read"))(h, 0x81, buffer, 8, 100), 0);
    EXPECT_LT(reinterpret_cast<GetString>(fn("usb_get_string_simple"))(h, 1, buffer, 64), 0);
    EXPECT_LT(reinterpret_cast<NoArgs>(fn("usb_install_service_np"))(), 0);
    EXPECT_EQ(reinterpret_cast<Version>(fn("usb_get_version"))(), nullptr);
    // Only a non-empty message is required.
    EXPECT_NE(std::string(lib.strerror()), "");
    // The bulk path is untouched by the refusals.
    EXPECT_EQ(link.Write({0x01}), 1);
    Bytes reply;
    EXPECT_EQ(link.Read(reply, 6), 6);
}

} // namespace
} // namespace quorvel::metersim::test
