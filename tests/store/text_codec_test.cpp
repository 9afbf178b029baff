/*
 * Checks conversions between UTF-8 and the single-byte Windows-1251 code page, '?' for characters
 * it lacks, the 16-byte object name field and the one-line encoding of multi-line comments.
 */
#include "store/text_codec.h"

#include <gtest/gtest.h>

#include <array>

using namespace quorvel;

TEST(TextCodec, Cp1251RoundTripsCyrillic) {
    const std::string utf8 = "Здание №5, ёлка";
    const std::string cp = Utf8ToCp1251(utf8);
    ASSERT_EQ(cp.size(), 15u);                          // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(cp[0]), 0xC7); // З
    EXPECT_EQ(static_cast<unsigned char>(cp[7]), 0xB9); // №
    EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1251("a漢b"), "a?b");
}

TEST(TextCodec, ObjectNameStopsAtZeroAndUsesAllSixteenBytes) {
    std::array<std::uint8_t, 16> name{};
    SetObjectNameText(name, "Мост");
    // Four Cyrillic letters take four bytes, so the zero lands at index 4; longer text is cut at
    // 16 bytes, leaving no room for a zero.
    EXPECT_EQ(name[4], 0);
    EXPECT_EQ(ObjectNameText(name), "Мост");
    SetObjectNameText(name, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(ObjectNameText(name), "ABCDEFGHIJKLMNOP");
}

TEST(TextCodec, CommentEncodingIsOneLine) {
    const std::string text = "line 1\r\nline 2\nline 3";
    const std::string encoded = EncodeCommentText(text);
    // CRLF and a bare LF both become 0x01, and decoding gives CRLF for each, so a bare LF does not
    // survive the round trip.
    EXPECT_EQ(encoded, "line 1\x01line 2\x01line 3");
    EXPECT_EQ(DecodeCommentText(encoded), "line 1\r\nline 2\r\nline 3");
}
