/*
 * Converts text between Windows-1251, UTF-8 and UTF-16LE through iconv, and maps line breaks for
 * the one-line comment encoding. Every converter goes through Convert, which each caller sets to
 * replace undecodable input with '?' (the Windows-1251 routes) or drop it (the UTF-16 routes). The
 * object-name helpers wrap the Windows-1251 conversion in the 16-byte, zero-terminated field.
 */
#include "store/text_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace quorvel {

namespace {

// What happens to input that cannot be converted.
enum class Invalid {
    Replace, // one '?' per undecodable character (a whole UTF-8 sequence)
    Drop,    // dropped, skipping `unit` bytes at a time
};

// iconv descriptors are not thread-safe; each conversion opens its own.
std::string Convert(const char* to, const char* from, const char* data, std::size_t size,
                    Invalid invalid, std::size_t unit = 1) {
    // Empty input returns at once without opening a descriptor. A failed iconv_open also yields an
    // empty string, so callers see no difference from empty input.
    if (size == 0) return {};
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out;
    // Reserves four output bytes per input byte plus slack. If the output still fills up, iconv
    // fails with E2BIG and the loop below stops with what was converted so far.
    out.resize(size * 4 + 16);
    char* in = const_cast<char*>(data);
    std::size_t inLeft = size;
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        // Any result other than -1 means all input was consumed.
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1)) break;
        // Only an invalid sequence (EILSEQ) or one cut off at the end (EINVAL) is skipped; any
        // other error ends the conversion.
        if (errno != EILSEQ && errno != EINVAL) break;
        std::size_t skip = unit;
        if (invalid == Invalid::Replace) {
            if (outLeft == 0) break;
            if (std::strcmp(from, "UTF-8") == 0) {
                const auto lead = static_cast<unsigned char>(*in);
                // The lead byte gives the sequence length: 0xE2 skips 3 bytes, while a stray
                // continuation byte skips 1. This way one '?' stands for one character.
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            }
            *dst++ = '?';
            --outLeft;
        }
        // Clamped so that a sequence cut off at the end cannot move the pointer past the input.
        skip = std::min(skip, inLeft);
        in += skip;
        inLeft -= skip;
    }
    iconv_close(cd);
    // Trims the buffer to the bytes iconv actually produced.
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

std::string Cp1251ToUtf8(std::span<const std::uint8_t> bytes) {
    return Convert("UTF-8", "CP1251", reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                   Invalid::Replace);
}

std::string Cp1251ToUtf8(const std::string& bytes) {
    return Convert("UTF-8", "CP1251", bytes.data(), bytes.size(), Invalid::Replace);
}

std::string Utf8ToCp1251(const std::string& utf8) {
    return Convert("CP1251", "UTF-8", utf8.data(), utf8.size(), Invalid::Replace);
}

// If there is no zero byte, all 16 bytes are decoded.
std::string ObjectNameText(std::span<const std::uint8_t> name16) {
    const auto end = std::find(name16.begin(), name16.end(), std::uint8_t{0});
    return Cp1251ToUtf8(name16.subspan(0, static_cast<std::size_t>(end - name16.begin())));
}

void SetObjectNameText(std::span<std::uint8_t> name16, const std::string& utf8) {
    std::fill(name16.begin(), name16.end(), std::uint8_t{0});
    const std::string bytes = Utf8ToCp1251(utf8);
    // Windows-1251 uses one byte per character, so cutting at 16 bytes never splits a character.
    // The zero fill leaves any shorter name terminated.
    std::copy_n(bytes.begin(), std::min(bytes.size(), name16.size()), name16.begin());
}

std::string Utf8ToUtf16Le(const std::string& utf8) {
    return Convert("UTF-16LE", "UTF-8", utf8.data(), utf8.size(), Invalid::Drop, 1);
}

std::string Utf16LeToUtf8(const std::string& utf16le) {
    return Convert("UTF-8", "UTF-16LE", utf16le.data(), utf16le.size(), Invalid::Drop, 2);
}

std::string EncodeCommentText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // CR is dropped, so a CR LF pair and a lone LF both become a single 0x01; "a\r\nb" encodes
        // to "a\x01b".
        if (c == '\r') continue;
        out += c == '\n' ? '\x01' : c;
    }
    return out;
}

// Every 0x01 becomes CR LF, so "a\x01b" decodes back to "a\r\nb". A text that held a lone LF comes
// back with CR LF instead.
std::string DecodeCommentText(const std::string& value) {
    std::string out;
    out.reserve(value.size() + 8);
    for (char c : value) {
        if (c == '\x01') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace quorvel
