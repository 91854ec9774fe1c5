/*
 * Tests NumberText's printf-style formatting, scanf-style scanning and text-to-number conversion,
 * and the C-style wrappers from NumberTextExports. Every test except the locale one first sets the
 * library's global decimal character through a DecimalCharacter guard, because format, scan and
 * latof all read it. The format cases run as a parameterised suite, where a null expected text
 * means format must return an empty optional. The scan cases check the count of fields taken,
 * which is -1 when the input ends before any field and 0 when the first field fails to match.
 */
#include "NumberTextExports.h"
#include "numeric/NumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

using NumberText::FormatValue;

namespace {

// Sets the library's decimal character for one test and puts the previous one back.
class DecimalCharacter
{
public:
    // The constructor saves the current character before setting the new one, so the destructor
    // restores whatever was in effect before, including a value set by an outer guard; guards nest
    // correctly when destroyed in reverse order.
    explicit DecimalCharacter(char c) : m_previous(NumberText::decimalCharacter()) { NumberText::setDecimalCharacter(c); }
    ~DecimalCharacter() { NumberText::setDecimalCharacter(m_previous); }

private:
    char m_previous;
};

struct FormatCase
{
    const char* format;
    std::vector<FormatValue> values;
    const char* expected; // nullptr: the directive is invalid
};

class FormatExamples : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatExamples, PrintAsTheEngineSays)
{
    DecimalCharacter dot('.');
    const FormatCase& c = GetParam();
    const auto text = NumberText::format(c.format, c.values);
    if (!c.expected) {
        EXPECT_FALSE(text.has_value()) << c.format;
        return;
    }
    // ASSERT rather than EXPECT, so an empty result is never dereferenced on the next line.
    ASSERT_TRUE(text.has_value()) << c.format;
    EXPECT_EQ(*text, c.expected) << c.format;
}

// When the mantissa is whole, %g and %e print a trailing point and a three-digit exponent (1e10
// gives "1.e+010"). "%.f" keeps six digits, and "%.0s" prints the whole string. A negative width
// from '*' left-justifies, so {3, 7, -3, 8} gives "  7|8  |". The length modifier h, the combined
// flags "0-" and the conversion i are all rejected.
const FormatCase formatCases[] = {
    {"%g", {0.0}, "0"},
    {"%g", {123.456}, "123.456"},
    {"%g", {0.5}, "0.5"},
    {"%g", {0.0123456789}, "0.012346"},
    {"%g", {0.0001}, "0.0001"},
    {"%g", {0.00009}, "9.e-005"},
    {"%g", {1e10}, "1.e+010"},
    {"%g", {1.5e10}, "1.5e+010"},
    {"%g", {1000000.0}, "1.e+006"},
    {"%g", {100000.0}, "100000"},
    {"%e", {12345.0}, "1.234500e+004"},
    {"%.0e", {12345.0}, "1.e+004"},
    {"%f", {-0.5}, "-0.500000"},
    {"%.0f", {2.5}, "3"},
    {"%.f", {1.25}, "1.250000"},
    {"%+d", {0}, "+0"},
    {"%+d", {5}, "+5"},
    {"%d", {std::numeric_limits<std::int32_t>::min()}, "-2147483648"},
    {"%#x", {255}, "0xff"},
    {"%#06x", {255}, "0x00ff"},
    {"%#o", {8}, "010"},
    {"%-5d", {7}, "7    "},
    {"%05d", {-42}, "-0042"},
    {"%5.3d", {-7}, "  -07"},
    {"%10.3s", {std::string("abcdef")}, "abc"},
    {"%.0s", {std::string("abcdef")}, "abcdef"},
    {"%8s|", {std::string("ab")}, "      ab|"},
    {"%u %X", {std::uint32_t(4000000000u), 48879}, "4000000000 BEEF"},
    {"%3c|%-3c|", {65, 66}, "  A|B  |"},
    {"100%%", {}, "100%"},
    {"%*d|%*d|", {3, 7, -3, 8}, "  7|8  |"},
    {"LastValues %d\n", {12}, "LastValues 12\n"},
    {"%s %g\n", {std::string("R1"), 3.25}, "R1 3.25\n"},
    {"%hd", {5}, nullptr},
    {"%0-5d", {5}, nullptr},
    {"%i", {5}, nullptr},
    {"%d", {}, nullptr},           // a value missing
    {"%d", {1.5}, nullptr},        // a value of the wrong kind
};

// Cases are named by index because format strings hold characters that gtest does not allow in
// test names.
INSTANTIATE_TEST_SUITE_P(NumberText, FormatExamples, testing::ValuesIn(formatCases),
                         [](const testing::TestParamInfo<FormatCase>& info) { return "case" + std::to_string(info.index); });

TEST(NumberText, TextToNumber)
{
    DecimalCharacter dot('.');
    // A second sign is accepted and the first one decides, so "-+5" is -5.
    EXPECT_DOUBLE_EQ(NumberText::textToDouble("-+5", false), -5);
    // An exponent past the float range is clamped to the largest float.
    EXPECT_EQ(NumberText::textToDouble("1e39", false), 3.4028234663852886e38);
    EXPECT_EQ(NumberText::textToDouble("abc", false), 0);
    EXPECT_DOUBLE_EQ(NumberText::textToDouble(" \t2.5e-3xyz", false), 2.5e-3);
    // Forty digits without an exponent are not limited to the single-precision range.
    EXPECT_DOUBLE_EQ(NumberText::textToDouble(std::string(40, '9'), false), 1e40);
    // Unlike textToDouble, a leading plus stops the parse at once, giving 0, while "-17x" stops at
    // the x.
    EXPECT_EQ(NumberText::textToInt("+5"), 0);
    EXPECT_EQ(NumberText::textToInt(" \t-17x"), -17);
    EXPECT_EQ(NumberText::textToInt("4294967297"), 1); // wraps modulo 2^32
    // 2 scaled by ten to the -1000 underflows to exactly zero.
    EXPECT_EQ(NumberText::scaleByPowerOfTen(2.0, -1000), 0.0);
}

TEST(NumberText, DecimalCharacterComesFromTheUserLocale)
{
    const QString point = QLocale::system().decimalPoint();
    // A single char cannot hold an empty, NUL or non-ASCII decimal point, so the expected value
    // falls back to '.'.
    const bool usable = !point.isEmpty() && point.at(0).unicode() > 0 && point.at(0).unicode() < 0x80;
    const char expected = usable ? char(point.at(0).unicode()) : '.';
    EXPECT_EQ(NumberText::decimalCharacter(), expected);
}

TEST(NumberText, CommaDecimalCharacter)
{
    DecimalCharacter comma(',');
    // With 0, the set character (here the comma) is the decimal point; with 1, the comma ends the
    // number, giving 3.
    EXPECT_DOUBLE_EQ(latof("3,25", 0), 3.25);
    EXPECT_DOUBLE_EQ(latof("3,25", 1), 3.0);
    EXPECT_EQ(NumberText::format("%g", {3.25}).value(), "3,25");
    // The '$' flag formats with a point whatever the set character is.
    EXPECT_EQ(NumberText::format("%$g", {3.25}).value(), "3.25");
    const auto scanned = NumberText::scan("R1 3,25", "%s %lf");
    ASSERT_EQ(scanned.count, 2);
    EXPECT_EQ(std::get<std::string>(scanned.values[0]), "R1");
    EXPECT_DOUBLE_EQ(std::get<double>(scanned.values[1]), 3.25);
}

TEST(NumberText, ScanExamples)
{
    DecimalCharacter dot('.');
    struct Case
    {
        const char* source;
        const char* format;
        int count;
    };
    // "12" still matches "LastValues %d". In "5 +6", the plus stops the second %d, so the count is
    // 1. "1.5e" fails because the exponent has no digits.
    for (const Case& c : {Case{"LastValues 12", "LastValues %d", 1}, Case{"12", "LastValues %d", 1},
                          Case{"", "%d", -1}, Case{"x", "%d", 0}, Case{"1.5e", "%f", 0}, Case{"   ", "%s", -1},
                          Case{"5 +6", "%d %d", 1}, Case{"ab", "%[xy]", 1}})
        EXPECT_EQ(NumberText::scan(c.source, c.format).count, c.count) << c.source << " / " << c.format;

    // Width 2 ends the first field after "ab", and the second field continues from there without
    // any whitespace.
    auto r = NumberText::scan("abcd", "%2s%s");
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(std::get<std::string>(r.values[0]), "ab");
    EXPECT_EQ(std::get<std::string>(r.values[1]), "cd");

    r = NumberText::scan("abcabc", "%[abc]");
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(std::get<std::string>(r.values[0]), "abcabc");

    // The width counts the sign, so only "-12" is read.
    r = NumberText::scan("-12345", "%3lf");
    ASSERT_EQ(r.count, 1);
    EXPECT_DOUBLE_EQ(std::get<double>(r.values[0]), -12);

    // %*d reads "2" but neither stores nor counts it, so %x's "3" lands at index 3 as an int32_t.
    r = NumberText::scan("R1 1e-3 1 2 3 ohm", "%s %lf %d %*d %x %s");
    ASSERT_EQ(r.count, 5);
    EXPECT_DOUBLE_EQ(std::get<double>(r.values[1]), 1e-3);
    EXPECT_EQ(std::get<std::int32_t>(r.values[3]), 3);
    EXPECT_EQ(std::get<std::string>(r.values[4]), "ohm");

    // %f without l stores a float; %lf stores a double.
    r = NumberText::scan("2.5", "%f");
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(std::get<float>(r.values[0]), 2.5f);
}

TEST(NumberTextExports, WriteOnlyWithinTheirDestinations)
{
    DecimalCharacter dot('.');
    char small[8];
    std::memset(small, 'x', sizeof small);
    // The return value excludes the terminator: "abc 42" is 6, which fits in 8 bytes.
    EXPECT_EQ(lsprintf(small, sizeof small, "%s %d", "abc", 42), 6);
    EXPECT_STREQ(small, "abc 42");
    // Too long for the destination: cut, terminated, and reported as a failure.
    EXPECT_EQ(lsprintf(small, sizeof small, "%s", "abcdefghijkl"), -1);
    // Seven characters plus the terminator fill the 8 bytes.
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_EQ(lsprintf(small, 0, "%d", 1), -1);

    char name[4] = "zzz";
    double value = 0;
    // Each %s destination is followed by its size; 4 bytes hold "R1".
    EXPECT_EQ(lsscanf("R1 2.5", "%s %lf", name, sizeof name, &value), 2);
    EXPECT_STREQ(name, "R1");
    EXPECT_DOUBLE_EQ(value, 2.5);
    // A text field longer than its destination fails the field and ends the scan.
    value = 0;
    // "Resistor" needs 9 bytes, so the name is emptied, value is left untouched and the count is
    // 0.
    EXPECT_EQ(lsscanf("Resistor 2.5", "%s %lf", name, sizeof name, &value), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(value, 0);

    char letters[] = "AbC-Z";
    EXPECT_STREQ(lstrlower(letters), "abc-z");
    EXPECT_EQ(latol(" -17x"), -17);
    EXPECT_EQ(latoi("+5"), 0);
    EXPECT_EQ(latof(nullptr, 1), 0);
}

} // namespace
