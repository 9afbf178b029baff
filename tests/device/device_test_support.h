/*
 * TempFolder gives each test its own directory under the system temp path and deletes it, contents
 * included, when the object goes out of scope. The free functions move whole files into and out of
 * byte vectors, and read or patch little-endian 16- and 32-bit fields inside them. A test can
 * therefore write an input file, run code on it and check the bytes that code produced.
 * PatternBytes supplies input whose bytes vary by position.
 */
#pragma once
// Small helpers shared by the device tests: a temporary folder and byte-level
// file access.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quorvel::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quorvel-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when the folder is already
        // gone or cannot be removed.
        std::filesystem::remove_all(path_, ec);
    }
    // Copying is disabled because every copy's destructor would delete the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the stream buffer reports end of file at once, so the result
    // is an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Missing parent folders are created first, so a test can write into a subfolder that does not
    // exist yet.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t offset) {
    // Little-endian: the bytes 00 10 00 00 at offset give 0x1000, which is 4096. There is no
    // bounds check, so offset + 3 must lie inside b.
    return std::uint32_t(b[offset]) | (std::uint32_t(b[offset + 1]) << 8) |
           (std::uint32_t(b[offset + 2]) << 16) | (std::uint32_t(b[offset + 3]) << 24);
}

inline std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t offset) {
    return static_cast<std::uint16_t>(b[offset] | (b[offset + 1] << 8));
}

inline void PutU16(std::vector<std::uint8_t>& b, std::size_t offset, std::uint16_t v) {
    b[offset] = static_cast<std::uint8_t>(v);
    b[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32(std::vector<std::uint8_t>& b, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes that differ from position to position, so that a copy from the
// wrong offset shows.
inline std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> b(size);
    // The seed is spread before the loop so that nearby seeds give unrelated sequences. Each step
    // is a linear congruential update, and the output is the top byte of the state, because the
    // low bits of such a state repeat with a short period.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

} // namespace quorvel::test
