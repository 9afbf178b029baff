// A project file as a user opens it: the outer zip, the headers files,
// comments and containers it carries, and every row read back.

#include "project_reading.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchFolder() + "input.qrvl";
    fuzz::WriteFileBytes(path, data, size);
    fuzz::OpenAndReadProject(path);
    return 0;
}
