// A result container inside an otherwise sound project: the fuzzer's bytes
// are the inner zip (TmpHdr.bin and the signal files), packed into a project
// file that is then opened and read row by row.
//
// Input: [kind byte][container zip bytes …]

#include "project_reading.h"

#include <zip.h>

using namespace quorvel;

namespace {

const char* const kContainerNames[] = {
    "M00001_2023_05_17_14_03_09_800.zip",
    "D00001_2023_05_17_14_03_09_800.zip",
    "R00001_2023_05_17_14_03_09_800.zip",
};

bool WriteProject(const std::string& path, ResultKind kind, const std::uint8_t* container,
                  std::size_t size) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    // The buffer is copied by libzip only when the archive is closed, so it
    // must stay alive until then; the fuzzer's data does.
    zip_source_t* source = zip_source_buffer(zip, container, size, 0);
    if (!source ||
        zip_file_add(zip, kContainerNames[KindIndex(kind)], source, ZIP_FL_OVERWRITE) < 0) {
        if (source) zip_source_free(source);
        zip_discard(zip);
        return false;
    }
    zip_set_file_compression(zip, 0, ZIP_CM_STORE, 0);
    return zip_close(zip) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const ResultKind kind = kResultKinds[data[0] % 3];
    const std::string path = fuzz::ScratchFolder() + "container.qrvl";
    if (!WriteProject(path, kind, data + 1, size - 1)) return 0;
    fuzz::OpenAndReadProject(path);
    return 0;
}
