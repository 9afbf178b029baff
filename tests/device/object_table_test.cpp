/*
 * Tests ApplyDefaultObjectNames and ObjectNameEntry on an ObjectTableBytes table made of 32-byte
 * entries, each split into two 16-byte name halves. A half filled with 0xFF counts as erased and
 * must receive a default name ending in the entry's 1-based number. Halves holding text must keep
 * it.
 */
#include "device/object_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorvel {
namespace {

std::string Half(const ObjectTableBytes& t, std::size_t k, int half) {
    // Half 0 is the first 16 bytes of entry k and half 1 the next 16; strnlen stops at 16, so an
    // unterminated half does not run into the next entry.
    const char* p = reinterpret_cast<const char*>(t.data() + k * 32 + half * 16);
    return std::string(p, strnlen(p, 16));
}

TEST(ObjectTable, ErasedHalvesGetNumberedDefaultNames) {
    ObjectTableBytes table;
    table.fill(0xFF);
    // Entry 4 keeps its own names; entry 7 only its English one.
    std::memcpy(table.data() + 4 * 32, "\xCC\xEE\xF1\xF2", 5);
    std::memcpy(table.data() + 4 * 32 + 16, "Bridge", 7);
    std::memcpy(table.data() + 7 * 32 + 16, "Tower", 6);
    ApplyDefaultObjectNames(table);

    // This prefix is 10 bytes long, so an entry's number starts at byte 10, which is what the
    // check against '1' below pins for entry 0.
    const std::string russianPrefix = "\xC1\xE5\xE7 \xE8\xEC\xE5\xED\xE8-";
    for (std::size_t k = 0; k < kObjectCount; ++k) {
        const std::string number = std::to_string(k + 1);
        if (k != 4) {
            EXPECT_EQ(Half(table, k, 0), russianPrefix + number) << k;
        }
        if (k != 4 && k != 7) {
            EXPECT_EQ(Half(table, k, 1), "Noname-" + number) << k;
            // Zero padded behind the number.
            for (std::size_t i = 7 + number.size(); i < 16; ++i)
                EXPECT_EQ(table[k * 32 + 16 + i], 0) << k;
        }
    }
    EXPECT_EQ(Half(table, 4, 0), "\xCC\xEE\xF1\xF2");
    EXPECT_EQ(Half(table, 4, 1), "Bridge");
    EXPECT_EQ(Half(table, 7, 1), "Tower");
    EXPECT_EQ(table[0 * 32 + 10], '1');
    // Entry 19 carries the number 20; "Noname-" is 7 bytes, so its two digits sit at bytes 7 and 8
    // of the second half.
    EXPECT_EQ(table[19 * 32 + 16 + 7], '2');
    EXPECT_EQ(table[19 * 32 + 16 + 8], '0');
}

TEST(ObjectTable, EntryOutsideTheTableIsEmpty) {
    ObjectTableBytes table;
    table.fill(0x41);
    // Index 19 is the last entry inside the table and comes back as stored; indices 20 and above
    // yield an all-zero entry rather than a read past the end.
    EXPECT_EQ(ObjectNameEntry(table, 19)[31], 0x41);
    for (unsigned index : {20u, 200u, 255u}) {
        const ObjectEntryBytes e = ObjectNameEntry(table, index);
        for (auto b : e)
            EXPECT_EQ(b, 0) << index;
    }
}

} // namespace
} // namespace quorvel
