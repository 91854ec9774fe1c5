/*
 * Pins the behaviour of NumberText's readers and writers with table-driven cases. parseReal reads
 * the leading decimal number of a text in a given locale. parseSingle, parseInteger, parseHexMask
 * and parseBoolean read the narrower kinds, and format writes a double in General, Fixed or
 * Integer form. One test requires parseReal to agree with DecimalNumber::read on the same text, so
 * the two readers must change together. The English and German locales exercise the point and the
 * comma as decimal separators.
 */
#include "NumberText.h"

#include "DecimalNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using NumberText::Format;

namespace {

// Fixed locales keep the expected separators independent of the machine's default locale; German
// uses the comma as its decimal separator.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

// One parse case: the input text and the double that parseReal must give for it under the English
// locale.
struct RealCase
{
    const char* text;
    double expected;
};

TEST(NumberText, ReadsTheLeadingDecimalNumber)
{
    // Reading stops at the first character that cannot extend a number, and gives 0 when nothing
    // numeric was read. For example, "1,5" gives 1 in English because the comma ends the number,
    // and "1e" keeps 1 because an exponent without digits is dropped. Hex, NaN and infinity
    // spellings all give 0.
    const RealCase cases[] = {
        {"1.5", 1.5},       {"  -0.5", -0.5},   {"+2", 2},         {"1,5", 1},        {"abc", 0},
        {"", 0},            {"1e3", 1000},      {"1e", 1},         {"2.5E-3x", 0.0025}, {".5", 0.5},
        {"5.", 5},          {"-.", 0},          {"12 34", 12},     {"1.23457E+006", 1234570},
        {"0x1A", 0},        {"NaN", 0},         {"-inf", 0},       {"Infinity", 0},   {"1.5\u00b5A", 1.5},
    };
    for (const RealCase& c : cases)
        EXPECT_DOUBLE_EQ(NumberText::parseReal(QString::fromLatin1(c.text), English), c.expected) << c.text;
}

TEST(NumberText, ReadsTheUsersDecimalSeparatorAndThePoint)
{
    // German accepts both its own comma and the point. The exponent applies after the comma is
    // read: -2,25E+002 is -2.25 × 10^2 = -225.
    EXPECT_DOUBLE_EQ(NumberText::parseReal(QStringLiteral("1,5"), German), 1.5);
    EXPECT_DOUBLE_EQ(NumberText::parseReal(QStringLiteral("1.5"), German), 1.5);
    EXPECT_DOUBLE_EQ(NumberText::parseReal(QStringLiteral("-2,25E+002"), German), -225);
}

TEST(NumberText, OutOfRangeRealsBecomeInfinityOrZero)
{
    // Overflow saturates to a signed infinity rather than failing, and underflow flushes to zero.
    // A zero mantissa stays zero even with an enormous exponent. Four hundred nines exceed the
    // largest finite double, which is about 1.8e308.
    EXPECT_EQ(NumberText::parseReal(QStringLiteral("1e400"), English), std::numeric_limits<double>::infinity());
    EXPECT_EQ(NumberText::parseReal(QStringLiteral("-1e99999999999999"), English), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(NumberText::parseReal(QStringLiteral("1e-400"), English), 0.0);
    EXPECT_EQ(NumberText::parseReal(QStringLiteral("0.000e999999"), English), 0.0);
    EXPECT_TRUE(std::isinf(NumberText::parseReal(QString(400, QLatin1Char('9')), English)));
}

// A parameter value and a table cell are read by one reader: the same text gives the same number.
TEST(NumberText, ReadsAsTheTableCellsDo)
{
    // The list mixes ordinary numbers with the edge cases of the other tests: hex, NaN, infinity,
    // overflow, underflow, the smallest subnormal, and empty and non-numeric text. Any divergence
    // between the two readers shows up here.
    for (const char* text : {"1.5", "  -2.25e3xyz", "0x1A", "NaN", "-inf", "1,5", ".5", "-0", "1e400", "1e-400",
                             "123456789012345678901234567890", "4.9406564584124654e-324", "", "abc"}) {
        const QString field = QString::fromLatin1(text);
        // DecimalNumber::read takes a byte range and the decimal separator; passing ',' matches
        // the German locale given to parseReal.
        const double cell = DecimalNumber::read(text, text + std::strlen(text), ',');
        EXPECT_EQ(NumberText::parseReal(field, German), cell) << text;
    }
}

TEST(NumberText, SingleValuesRoundToTheNearestFloat)
{
    EXPECT_EQ(NumberText::parseSingle(QStringLiteral("0.1"), English), 0.1f);
    // 3.4028235677973362e38 is exactly the largest float, so it must round to max rather than
    // overflow. -1e300 lies beyond the float range and becomes negative infinity.
    EXPECT_EQ(NumberText::parseSingle(QStringLiteral("3.4028235677973362e38"), English), std::numeric_limits<float>::max());
    EXPECT_EQ(NumberText::parseSingle(QStringLiteral("-1e300"), English), -std::numeric_limits<float>::infinity());
}

TEST(NumberText, IntegersSaturate)
{
    // parseInteger takes no locale. Values past the qint32 range clamp to the nearer bound, so
    // 2147483648 becomes 2147483647. Trailing text is ignored, as it is for reals.
    const std::pair<const char*, qint32> cases[] = {
        {"42", 42},
        {" -7", -7},
        {"12abc", 12},
        {"abc", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", std::numeric_limits<qint32>::min()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NumberText::parseInteger(QString::fromLatin1(text)), expected) << text;
}

TEST(NumberText, HexMasksNeedTheirPrefix)
{
    // Only the lower-case 0x prefix is accepted, and bare digits give 0 rather than being read as
    // hex. 0xFFFFFFFF reinterprets as -1 in a qint32, and the wider 0x1FFFFFFFFF gives -1 too.
    const std::pair<const char*, qint32> cases[] = {
        {"0x05", 5}, {"5", 0}, {"0X05", 0}, {"0x105", 0x105}, {"0xff", 255}, {"0xzz", 0},
        {"0xFFFFFFFF", -1}, {"0x1FFFFFFFFF", -1}, {"", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NumberText::parseHexMask(QString::fromLatin1(text)), expected) << text;
}

TEST(NumberText, OnlyCapitalTIsTrue)
{
    // Only the single capital letter T is true; case variants, a trailing blank and "1" are all
    // false.
    EXPECT_TRUE(NumberText::parseBoolean(QStringLiteral("T")));
    for (const char* text : {"t", "TRUE", "True", "", "T ", "1"})
        EXPECT_FALSE(NumberText::parseBoolean(QString::fromLatin1(text))) << text;
}

TEST(NumberText, GeneralFormHasSixSignificantDigitsAndAThreeDigitExponent)
{
    // Six significant digits are kept, and an exponent with a sign and three digits replaces the
    // plain form once the exponent is below -4 or at least 6. For example, 1234567 rounds to
    // 1.23457 and is written 1.23457E+006, while 123456 still fits plainly. The subnormal 1e-310
    // keeps the same three-digit form.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"},           {1.23456789, "1.23457"}, {123456, "123456"},   {1e6, "1E+006"},
        {1234567, "1.23457E+006"}, {0.0001, "0.0001"},   {0.00001, "1E-005"},  {-2.5e38, "-2.5E+038"},
        {0, "0"},               {1e-310, "1E-310"},      {100, "100"},         {-0.5, "-0.5"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(NumberText::format(value, Format::General, English), QString::fromLatin1(expected)) << value;
    // The decimal separator follows the locale in formatting just as in parsing.
    EXPECT_EQ(NumberText::format(1.5, Format::General, German), QStringLiteral("1,5"));
}

TEST(NumberText, FixedFormFallsBackToGeneralBeyondTheEditWidth)
{
    // Fixed form writes six decimals. Eleven integer digits plus a sign still fit, but 1e12 does
    // not and falls back to General form.
    EXPECT_EQ(NumberText::format(1.5, Format::Fixed, English), QStringLiteral("1.500000"));
    EXPECT_EQ(NumberText::format(99999999999.0, Format::Fixed, English), QStringLiteral("99999999999.000000"));
    EXPECT_EQ(NumberText::format(-99999999999.0, Format::Fixed, English), QStringLiteral("-99999999999.000000"));
    EXPECT_EQ(NumberText::format(1e12, Format::Fixed, English), QStringLiteral("1E+012"));
    EXPECT_EQ(NumberText::format(1.5, Format::Fixed, German), QStringLiteral("1,500000"));
    // The sweep runs from subnormal magnitudes up to near the double maximum, over both signs and
    // both forms. No output may exceed NumberText::EditChars characters.
    for (int exponent = -320; exponent <= 308; ++exponent)
        for (double sign : {1.0, -1.0})
            for (Format format : {Format::General, Format::Fixed})
                EXPECT_LE(NumberText::format(sign * 9.87654321 * std::pow(10.0, exponent), format, English).size(),
                          NumberText::EditChars);
}

TEST(NumberText, IntegerFormClampsToThe32BitRange)
{
    // Integer form takes no locale. 1e20 clamps to the qint32 maximum and NaN is written as 0.
    EXPECT_EQ(NumberText::format(-42, Format::Integer), QStringLiteral("-42"));
    EXPECT_EQ(NumberText::format(1e20, Format::Integer), QStringLiteral("2147483647"));
    EXPECT_EQ(NumberText::format(std::nan(""), Format::Integer), QStringLiteral("0"));
}

} // namespace
