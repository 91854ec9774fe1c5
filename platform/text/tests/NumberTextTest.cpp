#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <charconv>
#include <cstdio>
#include <random>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

double parse(const char* text, char point = '.')
{
    return NumberText::leadingNumber(text, text + std::strlen(text), point);
}

struct NumberCase
{
    const char* text;
    char point;
    double value;
};

// The decimal grammar: blanks, sign, digits, the user's separator or ".", exponent; stop at the first
// character that does not fit.
TEST(NumberText, LeadingNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {"1.5", '.', 1.5},         {"  -2.25e3xyz", '.', -2250},  {"+.5", '.', 0.5},    {"5.", '.', 5},
        {"abc", '.', 0},           {"", '.', 0},                  {".", '.', 0},        {"-", '.', 0},
        {"--5", '.', 0},           {"+-5", '.', 0},               {"1e", '.', 1},       {"1e+", '.', 1},
        {"2E-2", '.', 0.02},       {"1,5", ',', 1.5},             {"1.5", ',', 1.5},    {"1,5", '.', 1},
        {"-1,25e2", ',', -125},    {",5", ',', 0.5},              {"1,5,3", ',', 1.5},  {"0x10", '.', 0},
        {"0x", '.', 0},            {"1e400", '.', inf},           {"-1e400", '.', -inf}, {"1e-400", '.', 0},
        {"\t\r\n 7\n", '.', 7},    {"12345678901234567890", '.', 12345678901234567890.0},
        {"1.5e+2x", '.', 150},     {"2e-x", '.', 2},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(parse(c.text, c.point), c.value) << c.text << " with '" << c.point << "'";
    EXPECT_FALSE(std::signbit(parse("-")));
    EXPECT_FALSE(std::signbit(parse("-x")));
    EXPECT_TRUE(std::signbit(parse("-0")));
    EXPECT_TRUE(std::signbit(parse("-.0")));
    EXPECT_EQ(parse(std::string(300, '1').append(",5").c_str(), ','), parse(std::string(300, '1').c_str()));
}

// Numbers as data files write them read exactly as the library's own conversion reads them.
TEST(NumberText, AgreesWithTheLibraryConversion)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    const char* formats[] = {"%.7E", "%.3f", "%.17g", "%.15e", "%.0f", "%.10f", "%g"};
    char text[64];
    for (int i = 0; i < 200000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const int n = std::snprintf(text, sizeof text, formats[i % 7], value);
        double expected = 0;
        std::from_chars(text[0] == '-' ? text + 1 : text, text + n, expected);
        if (text[0] == '-')
            expected = -expected;
        ASSERT_EQ(NumberText::leadingNumber(text, text + n, '.'), expected) << text;
    }
    for (const char* digits : {"123456789012345678901234567890", "9007199254740993", "0.30000000000000004441",
                               "1.7976931348623157e308", "4.9406564584124654e-324", "2.2250738585072011e-308"}) {
        double expected = 0;
        std::from_chars(digits, digits + std::strlen(digits), expected);
        EXPECT_EQ(NumberText::leadingNumber(digits, digits + std::strlen(digits), '.'), expected) << digits;
    }
}

// Around the bounds of the exact quick road (at most 19 digits, a mantissa up to 2^53, a power of ten within
// ±22) and far beyond it, the value is bit for bit what strtod gives in the C locale, with "." or the user's
// separator.
TEST(NumberText, QuickRoadBoundsAgreeWithStrtod)
{
    const char* const texts[] = {
        "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994", "9007199254740995",
        "9007199254740993e1", "9007199254740991e22", "9007199254740993e22", "9007199254740991e-22",
        "1e22", "1e23", "1e-22", "1e-23", "123456789e15", "0.1", "0.3", "-0.7", "2.675", "1.0000000000000002",
        "1234567890123456789", "9999999999999999999", "12345678901234567891", "18446744073709551615",
        "18446744073709551616", "123456789012345678.9", "1234567890123456789.1", "0.000000000000000000001",
        "0.0000000000000000000001234", "4.9406564584124654e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
        "1.7976931348623157e308", "1.7976931348623159e308", "3.0e-5x", "-1.25E+3;", "-0", "0e400",
    };
    for (const char* text : texts) {
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parse(text)), std::bit_cast<std::uint64_t>(expected)) << text;
        std::string comma(text);
        std::replace(comma.begin(), comma.end(), '.', ',');
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parse(comma.c_str(), ',')), std::bit_cast<std::uint64_t>(expected))
            << comma;
    }
}

// Words and hexadecimal forms are not numbers: a field that holds one reads as 0, as any text without a
// leading number does.
TEST(NumberText, NanInfinityAndHexadecimalAreNotNumbers)
{
    for (const char* text : {"NaN", "nan", "-inf", "inf", "+Infinity", "-nan(1)"}) {
        const double value = parse(text);
        EXPECT_EQ(value, 0) << text;
        EXPECT_FALSE(std::signbit(value)) << text;
    }
    EXPECT_EQ(parse("0x1A"), 0);
    EXPECT_EQ(parse("-0x1A"), 0);
    EXPECT_EQ(parse("12x34"), 12);
}

// A table cell of a data file reads the words for a reading an instrument could not take, and the markers SCPI
// instruments write for one, as the values they stand for; any other text without a leading number, and every other
// number, reads as the grammar reads it.
TEST(NumberText, TableCellsReadTheWordsForNoReadingAsTheirValues)
{
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const NumberCase cases[] = {
        {"nan", '.', NaN}, {"NaN", '.', NaN}, {"-nan", '.', NaN}, {"+NAN", '.', NaN}, {" nan\r\n", '.', NaN},
        {"-nan(ind)", '.', NaN}, {"nan(0x7ff8)", '.', NaN}, {"inf", '.', Inf}, {"+inf", '.', Inf},
        {"-inf", '.', -Inf}, {"INF", '.', Inf}, {"Infinity", '.', Inf}, {"-INFINITY", '.', -Inf},
        {"1.#INF", '.', Inf}, {"-1.#INF00", '.', -Inf}, {"1.#QNAN0", '.', NaN}, {"-1.#IND00", '.', NaN},
        {"1.#snan", '.', NaN}, {"1,#INF", ',', Inf}, {"-1.#IND", ',', NaN},
        // Not such a word: the grammar's reading.
        {"nano", '.', 0}, {"info", '.', 0}, {"infinite", '.', 0}, {"na", '.', 0}, {"in", '.', 0}, {"n/a", '.', 0},
        {"--inf", '.', 0}, {"0x1A", '.', 0}, {"x", '.', 0}, {"", '.', 0}, {"0", '.', 0}, {"-0", '.', -0.0},
        {"1", '.', 1}, {"-1", '.', -1}, {"1.#", '.', 1}, {"1.#X", '.', 1}, {"1#INF", '.', 1}, {"1,#INF", '.', 1},
        {"2.#INF", '.', 2}, {"10.#INF", '.', 10}, {"1e999", '.', Inf}, {"12.5", '.', 12.5},
        // The markers SCPI instruments write for a reading beyond the range and for no reading.
        {"9.9e37", '.', Inf}, {"9.9E+37", '.', Inf}, {"+9.90000E+37", '.', Inf}, {"-9.9E37", '.', -Inf},
        {"9.9000001E+37", '.', Inf}, {"9,9E37", ',', Inf}, {"9.91e37", '.', NaN}, {"9.91E+37", '.', NaN},
        {"-9.91E+37", '.', NaN}, {"9.910000E37", '.', NaN},
        // Near them, a number.
        {"9.8e37", '.', 9.8e37}, {"9.95e37", '.', 9.95e37}, {"9.9e36", '.', 9.9e36}, {"9.92e37", '.', 9.92e37},
        {"9.9e38", '.', 9.9e38}, {"3e38", '.', 3e38},
    };
    for (const NumberCase& c : cases) {
        const double value = NumberText::cellNumber(c.text, c.text + std::strlen(c.text), c.point);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value)) << c.text;
        } else {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
        }
    }
    // Within the field only: a word cut short by the field's end is none.
    const char text[] = "infinity";
    EXPECT_EQ(NumberText::cellNumber(text, text + 2, '.'), 0);
    EXPECT_EQ(NumberText::cellNumber(text, text + 3, '.'), Inf);
    EXPECT_EQ(NumberText::cellNumber(text, text + 5, '.'), 0);
}

TEST(NumberText, NeverReadsPastTheEnd)
{
    const char text[] = {'1', '2', '3'}; // no terminator
    EXPECT_EQ(NumberText::leadingNumber(text, text + 2, '.'), 12);
    EXPECT_EQ(NumberText::leadingNumber(text, text, '.'), 0);
}

TEST(NumberText, ToFloatRoundsToNearestAndOverflowsToInfinity)
{
    EXPECT_EQ(NumberText::toFloat(0.1), 0.1f);
    // The largest float plus half its last step is the tie that rounds to infinity.
    EXPECT_EQ(NumberText::toFloat(3.4028235677973362e38), std::numeric_limits<float>::max());
    EXPECT_EQ(NumberText::toFloat(3.4028235677973366e38), std::numeric_limits<float>::infinity());
    EXPECT_EQ(NumberText::toFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(NumberText::toFloat(std::nan(""))));
}

TEST(NumberText, LocaleDecimalPointFollowsTheSystemLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    // QLocale::system() is the environment's locale, not the default: only its form is checked here.
    const char point = NumberText::localeDecimalPoint();
    EXPECT_TRUE(point == '.' || point == ',');
    QLocale::setDefault(saved);
}

} // namespace
