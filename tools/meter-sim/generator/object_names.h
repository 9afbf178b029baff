#pragma once
// The meter's table of 20 object names for a generated archive.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::metersim {

// UTF-8 text to Windows-1251 bytes; throws std::runtime_error when the text
// has characters without a Windows-1251 form.
std::string Utf8ToWindows1251(const std::string& utf8);

// 640 bytes: 20 entries of a Russian and an English 16-byte half. Russian
// names are Cyrillic in Windows-1251, one of them exactly 16 bytes long (no
// terminator); some entries are erased (all 0xFF), some only in one half.
std::vector<std::uint8_t> GeneratedObjectTable();

} // namespace quorvel::metersim
