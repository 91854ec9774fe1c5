#include "AutomationError.h"
#include "ChartFixture.h"
#include "ZelvanAxis.h"
#include "modZelvanChart.h"

#include <cmath>
#include <limits>

using namespace modZelvanChart;

namespace {

struct ScaleCase
{
    const char* name;
    double min, max, minWidth;
    double niceMin, niceMax, step, minorStep;
};

class NiceScaleTest : public ChartTest, public ::testing::WithParamInterface<ScaleCase>
{
};

void expectClose(double actual, double expected)
{
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-12 + 1e-300) << "expected " << expected;
}

TEST_P(NiceScaleTest, GivesTheNiceRangeWithFiveIntervals)
{
    const ScaleCase& c = GetParam();
    double min = c.min, max = c.max, minWidth = c.minWidth;
    double niceMin = 0, niceMax = 0, step = 0, minorStep = 0;
    NiceScale(min, max, minWidth, niceMin, niceMax, step, minorStep);
    expectClose(niceMin, c.niceMin);
    expectClose(niceMax, c.niceMax);
    expectClose(step, c.step);
    expectClose(minorStep, c.minorStep);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, NiceScaleTest,
    ::testing::Values(ScaleCase{"ZeroToTen", 0, 10, 0, 0, 10, 2, 0.5},
                      ScaleCase{"StepTenthWouldNeedEight", 0.13, 0.87, 0, 0, 1, 0.2, 0.05},
                      ScaleCase{"NegativeStart", -3.2, 47.5, 0, -20, 60, 20, 5},
                      ScaleCase{"WidenedByMinimumWidth", 0, 1, 2, -1, 2, 1, 0.2},
                      ScaleCase{"EmptyRange", 0, 0, 0, -5e-22, 5e-22, 5e-22, 1e-22},
                      ScaleCase{"FiveGivesAFifth", 0, 50, 0, 0, 50, 10, 2}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST_F(ChartTest, NiceScaleWritesTheWidenedRangeAndMinimumWidthBack)
{
    double min = 0, max = 1, minWidth = 2;
    NiceScale(min, max, minWidth);
    EXPECT_DOUBLE_EQ(min, -1);
    EXPECT_DOUBLE_EQ(max, 2);
    EXPECT_DOUBLE_EQ(minWidth, 2);
    double a = 0, b = 10, w = 0.5;
    NiceScale(a, b, w);
    EXPECT_DOUBLE_EQ(w, 2); // raised to the span over the intervals
}

TEST_F(ChartTest, NiceScaleEndsAndNeverDividesByZero)
{
    struct Range
    {
        double min, max;
    };
    const double huge = std::numeric_limits<double>::max();
    for (const Range r : {Range{1e300, 1e300}, Range{-huge, huge}, Range{0, huge},
                          Range{std::nan(""), 1}, Range{0, std::numeric_limits<double>::infinity()}}) {
        double min = r.min, max = r.max, w = 0;
        const NiceRange range = NiceScale(min, max, w);
        if (std::isfinite(r.min) && std::isfinite(r.max)) {
            EXPECT_GT(range.step, 0) << r.min << " " << r.max;
            EXPECT_FALSE(std::isnan(range.niceMin) || std::isnan(range.niceMax));
        } else {
            EXPECT_EQ(range.step, 0);
        }
    }
}

TEST_F(ChartTest, MaxIntervalsIsTakenAsTwoToNine)
{
    for (const auto& [stored, used] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{5, 5}, std::pair{9, 9}, std::pair{40, 9}}) {
        options.setMaxIntervals(stored);
        EXPECT_EQ(ChartEnvironment::maxIntervals(), used) << stored;
    }
    options.setMaxIntervals(0);
    double min = 0, max = 10, w = 0;
    const NiceRange range = NiceScale(min, max, w);
    EXPECT_DOUBLE_EQ(range.step, 5); // two intervals
}

struct TextCase
{
    double value;
    const char* units;
    int maxUnitLength;
    const char* text;
};

TEST_F(ChartTest, FormatAxisValueGivesFourDigitsWithAnSIPrefix)
{
    const QString micro = ChartEnvironment::microSign();
    const TextCase cases[] = {
        {0.0012346, "V vs. Ref.", 3, "1.235 mV"}, {123456, "Hz", 3, "123.5 kHz"},   {4.7e-7, "F", 3, "470.0 nF"},
        {-0.0025, "V", 3, "-2.500 mV"},          {0, "V", 3, "0.000 V"},           {1e-20, "V", 3, "0.000 V"},
        {2.5e21, "V", 3, "2.500e21 V"},          {1.5e-305, "V", 3, "1.500e-305 V"}, {1500, "Ohms", 3, "1.500 k"},
        {999.9, "V", 3, "1.000 kV"},             {9.9996, "V", 3, "10.00 V"},       {0.5, "A/cm2", 10, "500.0e-3 A/cm2"},
        // Ratios, degrees and counts take no prefix: the digits alone, the engineering form far from 1.
        {0.5, "%", 3, "0.500 %"},                {-1, "%", 3, "-1.000 %"},          {12.5, "%", 3, "12.50 %"},
        {0.0125, "%", 3, "0.0125 %"},            {0, "%", 3, "0.000 %"},            {0.09999, "%", 3, "0.100 %"},
        {2.5e6, "%", 3, "2.500e6 %"},            {1e-5, "%", 3, "10.00e-6 %"},      {-45, "°", 3, "-45.00 °"},
        {0.25, "°C", 3, "0.250 °C"},   {0.5, "deg", 3, "0.500 deg"},      {1500, "#", 3, "1500 #"},
        {2, "#", 3, "2.000 #"},                  {0.002, "ppm", 3, "0.00200 ppm"},  {0.5, "%/s", 3, "500.0e-3 %/s"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FormatAxisValue(c.value, QString::fromUtf8(c.units), c.maxUnitLength), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(FormatAxisValue(4.2e-5, QStringLiteral("A"), 3), QStringLiteral("42.00 ") + micro + QStringLiteral("A"));
}

TEST_F(ChartTest, FormatAxisValueTakesTheUnitsOfTheChartsAxis)
{
    ZelvanChart chart;
    chart.axisObject(ZelvanAxis::X_AXIS)->setUnits(QStringLiteral("V vs. Ref."));
    chart.axisObject(ZelvanAxis::Y_AXIS)->setUnits(QStringLiteral("A"));
    EXPECT_EQ(FormatAxisValue(0.0012346, ZelvanAxis::X_AXIS, &chart, 3), QStringLiteral("1.235 mV"));
    EXPECT_EQ(FormatAxisValue(2, ZelvanAxis::Y_AXIS, &chart, 3), QStringLiteral("2.000 A"));
    EXPECT_EQ(FormatAxisValue(2, 7, &chart, 3), QStringLiteral("2.000 "));
}

TEST_F(ChartTest, FormatValueWithUnitsUsesTheEngineeringFormForCompoundAndCorrosionRateUnits)
{
    const TextCase cases[] = {{0.00123, "A/cm\u00b2", 0, "1.230e-3 A/cm\u00b2"}, {0.5, "mpy", 0, "500.0e-3 mpy"},
                              {0.5, "mmpy", 0, "500.0e-3 mmpy"},                {1234, "Ohm cm\u00b2", 0, "1.234e3 Ohm cm\u00b2"},
                              {0.0012346, "V vs. Ref.", 0, "1.235 mV vs. Ref."}, {0.5, "%", 0, "0.500 %"},
                              {-12.3456, "°", 0, "-12.35 °"}};
    for (const TextCase& c : cases)
        EXPECT_EQ(FormatValueWithUnits(c.value, QString::fromUtf8(c.units)), QString::fromUtf8(c.text)) << c.text;
}

TEST_F(ChartTest, FormatWholeAxisValueShowsTheDigitsOfWholeNumbersAlone)
{
    const TextCase cases[] = {
        {1, "#", 3, "1 #"},           {2, "#", 3, "2 #"},          {-3, "#", 3, "-3 #"},        {0, "#", 3, "0 #"},
        {12000, "#", 3, "12000 #"},   {2.5, "#", 3, "2.500 #"},    {2e6, "#", 3, "2.000e6 #"},  {20, "s", 3, "20 s"},
        {999, "s", 3, "999 s"},       {2000, "s", 3, "2.000 ks"},  {5, "V vs. Ref.", 3, "5 V"}, {7, "Ohms", 3, "7 "},
        {1 + 1e-12, "#", 3, "1 #"},   {-0.0, "#", 3, "0 #"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FormatWholeAxisValue(c.value, QString::fromUtf8(c.units), c.maxUnitLength), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(FormatWholeAxisValue(std::nan(""), QStringLiteral("#"), 3), FormatAxisValue(std::nan(""), QStringLiteral("#"), 3));
}

TEST_F(ChartTest, FormatEngineeringGivesAnExponentSuffix)
{
    const std::pair<double, const char*> cases[] = {{1234, "1.234e3"}, {12.3456, "12.35"},   {-0.00042, "-420.0e-6"},
                                                    {2.5e21, "2.500e21 "}, {0, "0.000"},     {1e-20, "0.000"},
                                                    {4.7e-17, "47.00e-18"}, {1.5e18, "1.500e18"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatEngineering(value), QString::fromLatin1(text)) << value;
}

// The ticks of one axis share the prefix of its largest tick, with the decimals that show four digits of it
// and tell neighbouring ticks apart; units without prefixes and compound units keep their own forms.
TEST(ChartNumbers, TicksOfOneAxisShareOnePrefix)
{
    struct Case
    {
        double value, magnitude, distance;
        const char* units;
        const char* text;
    };
    const Case cases[] = {{-0.5, 1, 0.5, "V", "-0.500 V"},
                          {-1, 1, 0.5, "V", "-1.000 V"},
                          {0, 1, 0.5, "V", "0.000 V"},
                          {0.0002, 0.002, 0.0002, "A", "0.200 mA"},
                          {-0.0002, 0.002, 0.0002, "A", "-0.200 mA"},
                          {1500, 2000, 500, "Hz", "1.500 kHz"},
                          {0.9995, 1.001, 0.0005, "V", "0.9995 V"},
                          {200, 800, 200, "ohm", "200.0 ohm"},
                          {5e-7, 1e-5, 5e-7, "A/cm²", "0.50e-6 A/cm²"},
                          {50, 100, 25, "%", "50.00 %"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatAxisTick(c.value, QString::fromUtf8(c.units), 10, c.magnitude, c.distance), QString::fromUtf8(c.text))
            << c.value << " " << c.units;
    // An axis of whole numbers shows digits alone while all its ticks are below the first prefix.
    EXPECT_EQ(FormatWholeAxisTick(0, QStringLiteral("s"), 3, 40000, 10000), QStringLiteral("0.00 ks"));
    EXPECT_EQ(FormatWholeAxisTick(10000, QStringLiteral("s"), 3, 40000, 10000), QStringLiteral("10.00 ks"));
    EXPECT_EQ(FormatWholeAxisTick(20, QStringLiteral("s"), 3, 800, 200), QStringLiteral("20 s"));
    EXPECT_EQ(FormatWholeAxisTick(2, QStringLiteral("#"), 3, 5, 1), QStringLiteral("2 #"));
}

TEST(ChartWords, HalvesOfThirtyTwoBitValues)
{
    EXPECT_EQ(LoWord(0x12345678), 0x5678);
    EXPECT_EQ(HiWord(0x12345678), 0x1234);
    EXPECT_EQ(LoWord(-1), 65535);
    // The quotient truncated toward zero: one more than the upper bits when the low half of a negative value
    // is not zero.
    EXPECT_EQ(HiWord(-1), 0);
    EXPECT_EQ(HiWord(-65536), 65535);
    EXPECT_EQ(HiWord(-65537), 65535);
    EXPECT_EQ(HiWord(qint32(0x80000001)), 0x8001);
    EXPECT_EQ(HiWord(qint32(0x80000000)), 0x8000);
    EXPECT_EQ(MakeLong(5, -1), qint32(0xFFFF0005));
    EXPECT_EQ(MakeLong(0x5678, 0x1234), 0x12345678);
    try {
        MakeLong(0, 40000);
        FAIL() << "no overflow";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

TEST(ChartWords, Log10OfPositiveValuesOnly)
{
    EXPECT_DOUBLE_EQ(Log10(QVariant(1000.0)).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(Log10(QVariant(QStringLiteral("0.01"))).toDouble(), -2.0);
    for (const QVariant& bad : {QVariant(0), QVariant(-1.0), QVariant(QStringLiteral("x"))}) {
        try {
            Log10(bad);
            FAIL() << bad.toString().toStdString();
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
}

} // namespace
