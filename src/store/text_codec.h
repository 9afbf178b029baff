#pragma once
// Windows-1251 text of the meter and the comments file, object-name text and
// the one-line comment encoding.

#include <cstdint>
#include <span>
#include <string>

namespace quorvel {

// Windows-1251 bytes to UTF-8 and back. Characters with no Windows-1251 form
// become '?'.
std::string Cp1251ToUtf8(std::span<const std::uint8_t> bytes);
std::string Cp1251ToUtf8(const std::string& bytes);
std::string Utf8ToCp1251(const std::string& utf8);

// UTF-8 to UTF-16LE bytes (2 bytes per code unit, no byte-order mark) and
// back; undecodable input is dropped.
std::string Utf8ToUtf16Le(const std::string& utf8);
std::string Utf16LeToUtf8(const std::string& utf16le);

// The text of a 16-byte object name: up to the first zero byte, decoded from
// Windows-1251.
std::string ObjectNameText(std::span<const std::uint8_t> name16);
// Encodes text into a 16-byte, zero-padded object name (truncated to 16 bytes).
void SetObjectNameText(std::span<std::uint8_t> name16, const std::string& utf8);

// One-line comment encoding: LF -> U+0001, CR dropped. Decode: U+0001 -> CR LF.
std::string EncodeCommentText(const std::string& text);
std::string DecodeCommentText(const std::string& value);

} // namespace quorvel
