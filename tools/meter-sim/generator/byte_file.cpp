/*
 * Writes a whole file in one go and reports any failure as a WriteError carrying the path.
 */
#include "byte_file.h"

#include <fstream>

namespace quorvel::metersim {

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A stream that failed to open also fails here, because write on it sets failbit.
    if (!out.flush()) throw WriteError("cannot write " + path.string());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace quorvel::metersim
