#pragma once
// The meter's table of 20 object names: entry k is 32 bytes, a 16-byte
// Russian and a 16-byte English half, Windows-1251, zero padded.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvel {

inline constexpr std::size_t kObjectCount = 20;
inline constexpr std::size_t kObjectEntryBytes = 32;
inline constexpr std::size_t kObjectHalfBytes = 16;
inline constexpr std::size_t kObjectTableBytes = kObjectCount * kObjectEntryBytes; // 640
inline constexpr std::uint8_t kErasedByte = 0xFF;

using ObjectTableBytes = std::array<std::uint8_t, kObjectTableBytes>;
using ObjectEntryBytes = std::array<std::uint8_t, kObjectEntryBytes>;

// Gives every half that begins with an erased byte its default name:
// "Без имени-" + (k + 1) for the Russian half, "Noname-" + (k + 1) for the
// English one. Other halves stay as they are.
void ApplyDefaultObjectNames(ObjectTableBytes& table);

// The 32-byte entry for an object index. An index outside the table (the
// meter only knows 0..19) names no object: all 32 bytes are zero.
ObjectEntryBytes ObjectNameEntry(const ObjectTableBytes& table, unsigned index);

} // namespace quorvel
