#pragma once
// The bytes the simulated meter still has to send for the current request:
// either a small reply held in memory or a stretch of a file streamed in
// pieces, so a long recording is never held in memory as a whole.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace quorvel::metersim {

class ReplyStream {
public:
    ReplyStream() = default;
    ReplyStream(const ReplyStream&) = delete;
    ReplyStream& operator=(const ReplyStream&) = delete;
    ~ReplyStream() { Clear(); }

    void SetBytes(std::vector<std::uint8_t> bytes);
    // Streams `length` bytes of a file from `offset` (fewer when the file is
    // shorter). False when the file cannot be opened; the stream is then empty.
    bool SetFile(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length);
    void Clear();

    // Shortens what is left to at most `length` bytes.
    void Truncate(std::uint64_t length);
    std::uint64_t Remaining() const { return remaining_; }
    // Copies up to `size` bytes into `out`; returns how many were copied.
    std::size_t Take(std::uint8_t* out, std::size_t size);

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    std::FILE* file_ = nullptr;
    std::uint64_t remaining_ = 0;
};

} // namespace quorvel::metersim
