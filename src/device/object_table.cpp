/*
 * Fills in default names for erased halves of the 20-entry object name table and copies single
 * entries out of it. Entry k starts at k × 32, with the Russian half first and the English half 16
 * bytes later. A default name is a fixed prefix followed by the one-based object number in
 * decimal, cut to fit the 16-byte half.
 */
#include "device/object_table.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quorvel {

namespace {

// "Без имени-" in Windows-1251.
constexpr std::uint8_t kRussianDefault[] = {0xC1, 0xE5, 0xE7, 0x20, 0xE8,
                                            0xEC, 0xE5, 0xED, 0xE8, 0x2D};
constexpr char kEnglishDefault[] = "Noname-";

// Zeroes the 16-byte half, copies the prefix, then appends the decimal digits, dropping any that
// do not fit. For k = 19 the number is 20, and the 7-byte English prefix leaves 9 bytes, so
// "Noname-20" fits whole.
void FillDefault(std::uint8_t* half, const std::uint8_t* prefix, std::size_t prefixLength,
                 std::size_t number) {
    std::memset(half, 0, kObjectHalfBytes);
    std::memcpy(half, prefix, prefixLength);
    const std::string digits = std::to_string(number);
    const std::size_t room = kObjectHalfBytes - prefixLength;
    std::memcpy(half + prefixLength, digits.data(), std::min(digits.size(), room));
}

} // namespace

void ApplyDefaultObjectNames(ObjectTableBytes& table) {
    for (std::size_t k = 0; k < kObjectCount; ++k) {
        std::uint8_t* russian = table.data() + k * kObjectEntryBytes;
        std::uint8_t* english = russian + kObjectHalfBytes;
        // Only the first byte is tested: a half whose first byte is anything but 0xFF keeps all
        // its bytes.
        if (russian[0] == kErasedByte)
            FillDefault(russian, kRussianDefault, sizeof kRussianDefault, k + 1);
        // The minus one drops the string literal's terminating zero; the Russian prefix is a plain
        // byte array with no terminator.
        if (english[0] == kErasedByte)
            FillDefault(english, reinterpret_cast<const std::uint8_t*>(kEnglishDefault),
                        sizeof kEnglishDefault - 1, k + 1);
    }
}

ObjectEntryBytes ObjectNameEntry(const ObjectTableBytes& table, unsigned index) {
    ObjectEntryBytes entry{};
    // Indices 20 and above return the zero-initialized entry untouched.
    if (index < kObjectCount)
        std::memcpy(entry.data(), table.data() + index * kObjectEntryBytes, kObjectEntryBytes);
    return entry;
}

} // namespace quorvel
