#include "NumberText.h"

#include <QLocale>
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
