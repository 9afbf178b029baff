/*
 * Holds one pending reply: either an in-memory vector read from offset_, or an open file already
 * moved to its start. remaining_ counts the bytes still to send in both cases, and Take and
 * Truncate only lower it. Each Set call clears the previous reply and closes its file first.
 */
#include "reply_stream.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace quorvel::metersim {

void ReplyStream::SetBytes(std::vector<std::uint8_t> bytes) {
    Clear();
    bytes_ = std::move(bytes);
    remaining_ = bytes_.size();
}

bool ReplyStream::SetFile(const std::filesystem::path& path, std::uint64_t offset,
                          std::uint64_t length) {
    Clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return false;
    // An offset at or past the end fails, so an empty file can never be streamed. For a 1000-byte
    // file, offset 900 and length 500 leave 100 bytes.
    if (offset >= size || fseeko(file_, off_t(offset), SEEK_SET) != 0) {
        Clear();
        return false;
    }
    remaining_ = std::min<std::uint64_t>(length, size - offset);
    return true;
}

void ReplyStream::Clear() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    bytes_.clear();
    offset_ = 0;
    remaining_ = 0;
}

void ReplyStream::Truncate(std::uint64_t length) {
    remaining_ = std::min(remaining_, length);
}

std::size_t ReplyStream::Take(std::uint8_t* out, std::size_t size) {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(size, remaining_));
    if (n == 0) return 0;
    std::size_t got = n;
    if (file_) {
        got = std::fread(out, 1, n, file_);
    } else {
        std::memcpy(out, bytes_.data() + offset_, n);
        offset_ += n;
    }
    // A short read from the file ends the stream, so later calls return 0.
    remaining_ = got < n ? 0 : remaining_ - got;
    return got;
}

} // namespace quorvel::metersim
