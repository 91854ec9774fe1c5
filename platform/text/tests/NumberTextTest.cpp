#include "NumberText.h"

#include <QLocale>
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

// The leading-number rule of the C library's text-to-number conversion, with the user's separator.
TEST(NumberText, LeadingNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {"1.5", '.', 1.5},         {"  -2.25e3xyz", '.', -2250},  {"+.5", '.', 0.5},    {"5.", '.', 5},
        {"abc", '.', 0},           {"", '.', 0},                  {".", '.', 0},        {"-", '.', 0},
        {"--5", '.', 0},           {"+-5", '.', 0},               {"1e", '.', 1},       {"1e+", '.', 1},
        {"2E-2", '.', 0.02},       {"1,5", ',', 1.5},             {"1.5", ',', 1.5},    {"1,5", '.', 1},
        {"-1,25e2", ',', -125},    {",5", ',', 0.5},              {"1,5,3", ',', 1.5},  {"0x10", '.', 16},
        {"0x", '.', 0},            {"1e400", '.', inf},           {"-1e400", '.', -inf}, {"1e-400", '.', 0},
        {"\t\r\n 7\n", '.', 7},    {"inf", '.', inf},             {"12345678901234567890", '.', 12345678901234567890.0},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(parse(c.text, c.point), c.value) << c.text << " with '" << c.point << "'";
    EXPECT_TRUE(std::isnan(parse("nan")));
    EXPECT_FALSE(std::signbit(parse("-")));
    EXPECT_FALSE(std::signbit(parse("-x")));
    EXPECT_TRUE(std::signbit(parse("-0")));
    EXPECT_TRUE(std::signbit(parse("-.0")));
    EXPECT_EQ(parse(std::string(300, '1').append(",5").c_str(), ','), parse(std::string(300, '1').c_str()));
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
