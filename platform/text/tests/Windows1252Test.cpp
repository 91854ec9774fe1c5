/*
 * Checks that all 256 bytes decode to one character each, that decoding and encoding round-trip,
 * and that characters outside the code page encode as "?".
 */
#include "Windows1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, DecodesEveryByte)
{
    // Bytes 0 to 255 in order, so byte i sits at index i of both the bytes and the decoded text.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = Windows1252::decode(all);
    ASSERT_EQ(text.size(), 256);
    // The mapping of 80 to 9F as Windows publishes it; the undefined bytes keep their number.
    const std::pair<int, char16_t> high[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x85, 0x2026}, {0x8A, 0x0160},
                                             {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C},
                                             {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}};
    for (const auto& [byte, code] : high)
        EXPECT_EQ(text.at(byte).unicode(), code) << byte;
    for (int i : {0x00, 0x09, 0x41, 0x7F, 0xA0, 0xB5, 0xE9, 0xFF})
        EXPECT_EQ(text.at(i).unicode(), i);
    // The five undefined bytes decode to their own number and are found again in the table, so all
    // 256 bytes come back unchanged.
    EXPECT_EQ(Windows1252::encode(text), all);
}

TEST(Windows1252, EncodesOutsideCharactersAsQuestionMarks)
{
    // µ is in the Latin-1 range and keeps its number, € is found in the 80 to 9F table, and Ω is
    // in neither.
    EXPECT_EQ(Windows1252::encode(QString::fromUtf8("µ€Ω")), QByteArray("\xB5\x80?"));
}

} // namespace
