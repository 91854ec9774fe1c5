/*
 * Converts between Windows-1252 bytes and QString one byte per UTF-16 unit: bytes below 80 and
 * from A0 keep their number as Latin-1 does, and bytes 80 to 9F go through the 32-entry
 * HighControls table in both directions.
 */
#include "Windows1252.h"

#include <array>

namespace Windows1252 {

namespace {

// Bytes 80 to 9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Finds the byte for one UTF-16 unit. Each half of a surrogate pair is looked up alone, so a
// character outside the code page becomes two "?".
char encodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The 80 to 9F range is found by a linear search; the index gives the byte, so index 5 gives
    // 85.
    for (size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

// The result has exactly size characters because every byte maps to one character; size 0 gives an
// empty string.
QString decode(const char* data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        // For byte 93 the table index is 93 - 80 = 13 hex, that is 19.
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(HighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QByteArray encode(const QString& text)
{
    // One output byte per UTF-16 unit, so the byte count equals text.size().
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = encodeChar(text.at(i).unicode());
    return bytes;
}

} // namespace Windows1252
