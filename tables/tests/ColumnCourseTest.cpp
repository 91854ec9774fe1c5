// The course of a column (ColumnCourse, ZelvanTable::Course) against closed forms: a triangle wave, a potential
// step, a parabola against a line, a square-wave current with rests, a sine current, noise about a ramp.
#include "ColumnCourse.h"
#include "TableTestSupport.h"

#include <cmath>

namespace {

using Values = std::vector<double>;

// A ramp from 0 up to 1 in 100 rows of 0.01 s and back down to 0: 201 rows, one turn, two exact ramps.
TEST(ColumnCourse, ATriangleWaveSweepsTurnsOnceAndFollowsARamp)
{
    Values v, t;
    for (int k = 0; k <= 200; ++k) {
        v.push_back((k <= 100 ? k : 200 - k) / 100.0);
        t.push_back(k * 0.01);
    }
    const ColumnCourse c = ColumnCourse::of(v, t);
    EXPECT_EQ(c.rows, 201);
    EXPECT_EQ(c.first, 0);
    EXPECT_EQ(c.last, 0);
    EXPECT_EQ(c.lowest, 0);
    EXPECT_EQ(c.highest, 1);
    EXPECT_NEAR(c.mean, 100.0 / 201, 1e-12); // twice 0.00 + 0.01 + ... + 1.00, less the 1 counted once
    EXPECT_NEAR(c.largestChange, 0.01, 1e-12);
    EXPECT_NEAR(c.path, 2, 1e-9); // up by 1 V and back
    EXPECT_EQ(c.advances, 100);
    EXPECT_NEAR(c.rise, 1, 1e-12);
    EXPECT_NEAR(c.fall, 1, 1e-12);
    EXPECT_EQ(c.turns, 1);
    EXPECT_EQ(c.rampSegments, 2);
    EXPECT_LT(c.rampDeviation, 1e-12);
}

// A potential step: one change of 0.6 V, no turn; without a time column there is no ramp measure.
TEST(ColumnCourse, AStepIsOneLargeChange)
{
    Values v(100, -0.1);
    v.resize(200, 0.5);
    const ColumnCourse c = ColumnCourse::of(v);
    EXPECT_NEAR(c.largestChange, 0.6, 1e-12);
    EXPECT_NEAR(c.path, 0.6, 1e-12);
    EXPECT_EQ(c.advances, 1);
    EXPECT_NEAR(c.rise, 0.6, 1e-12);
    EXPECT_EQ(c.fall, 0);
    EXPECT_EQ(c.turns, 0);
    EXPECT_TRUE(std::isnan(c.rampDeviation));
    EXPECT_EQ(c.rampSegments, 0);
}

// v = t^2 on [0, 1]: the least-squares line is t - 1/6, and the residual t^2 - t + 1/6 averages +-1/16 over each
// quarter of [0, 1] (4 times its integral there); the range is 1.
TEST(ColumnCourse, AParabolaDepartsFromItsLineBy1Over16)
{
    constexpr int N = 40000;
    Values v, t;
    for (int k = 0; k < N; ++k) {
        const double x = (k + 0.5) / N;
        t.push_back(x);
        v.push_back(x * x);
    }
    const ColumnCourse c = ColumnCourse::of(v, t);
    EXPECT_EQ(c.turns, 0);
    EXPECT_EQ(c.rampSegments, 1);
    EXPECT_NEAR(c.rampDeviation, 1.0 / 16, 1e-4);
}

// Noise of +-1 % of the range on every row about a ramp averages out over a quarter of the rows; a reversal
// smaller than TurnShare of the range is no turn.
TEST(ColumnCourse, NoiseAboutARampIsNoDepartureAndNoTurn)
{
    Values v, t;
    for (int k = 0; k < 400; ++k) {
        t.push_back(k);
        v.push_back(k / 400.0 + (k % 2 ? 0.01 : -0.01));
    }
    const ColumnCourse c = ColumnCourse::of(v, t);
    EXPECT_EQ(c.turns, 0);
    EXPECT_LT(c.rampDeviation, 1e-3);
    // values that change while the time stands still follow no ramp
    EXPECT_TRUE(std::isinf(ColumnCourse::of(v, Values(v.size(), 5.0)).rampDeviation));
}

// A galvanostatic cycle: +50 mA for 60 rows, a rest at 0 for 10, -50 mA for 60, a rest, +50 mA for 30 (with one
// row 1 % off its level and one 5 % off): three steps, two changes of sign, every row held but the one 5 % off.
TEST(ColumnCourse, ACurrentHeldInStepsOfAlternatingSign)
{
    Values i;
    i.insert(i.end(), 60, 0.05);
    i.insert(i.end(), 10, 0.0);
    i.insert(i.end(), 60, -0.05);
    i.insert(i.end(), 10, 0.0);
    i.insert(i.end(), 30, 0.05);
    i[20] = 0.0505;
    i[150] = 0.0525;
    const ColumnCourse c = ColumnCourse::of(i);
    EXPECT_EQ(c.steps, 3);
    EXPECT_EQ(c.signChanges, 2);
    EXPECT_EQ(c.positiveRows, 90);
    EXPECT_EQ(c.positiveHeld, 89);
    EXPECT_EQ(c.negativeRows, 60);
    EXPECT_EQ(c.negativeHeld, 60);
}

// One period of a sine current, sin(theta) at 100,000 evenly spaced phases: the significant rows of each sign are
// those where |sin| >= 0.05, theta in [a, pi - a] with a = asin(0.05); the median m of sin over them satisfies
// asin(m) = (pi/2 + a)/2, and the rows within 2 % of it are the phases from asin(0.98 m) to asin(1.02 m) on
// both sides of pi/2.
TEST(ColumnCourse, ASineCurrentIsHeldAtNoLevel)
{
    constexpr int N = 100000;
    Values i;
    for (int k = 0; k < N; ++k)
        i.push_back(std::sin(2 * M_PI * (k + 0.5) / N));
    const ColumnCourse c = ColumnCourse::of(i);
    const double a = std::asin(0.05), m = std::sin((M_PI / 2 + a) / 2);
    const double share = 2 * (std::asin(1.02 * m) - std::asin(0.98 * m)) / (M_PI - 2 * a);
    EXPECT_EQ(c.steps, 2);
    EXPECT_EQ(c.signChanges, 1);
    EXPECT_NEAR(double(c.positiveRows) / N, (M_PI - 2 * a) / (2 * M_PI), 1e-4);
    EXPECT_NEAR(double(c.positiveHeld) / c.positiveRows, share, 1e-3);
    EXPECT_NEAR(double(c.negativeHeld) / c.negativeRows, share, 1e-3);
}

TEST(ColumnCourse, NoRowsGiveNoCourse)
{
    const ColumnCourse c = ColumnCourse::of({});
    EXPECT_EQ(c.rows, 0);
    EXPECT_TRUE(std::isnan(c.lowest));
    EXPECT_EQ(c.steps, 0);
}

// Through the table as a script calls it: the column by index or tag, the time window, rows that are not numbers
// left out, a column the table does not have refused.
TEST(ZelvanTable, CourseReadsAColumnOverATimeWindow)
{
    auto table = TableTest::sampleTable({{0, 0.5f, -0.1f}, {1, 1.0f, -0.1f}, {2, 1.5f, 0.5f}, {3, 2.0f, NAN},
                                         {4, 2.5f, 0.5f}, {5, 3.0f, 0.4f}});
    const QVariantMap all = table->Course(2);
    EXPECT_EQ(all.value(QStringLiteral("rows")).toInt(), 5);
    EXPECT_FLOAT_EQ(all.value(QStringLiteral("first")).toFloat(), -0.1f);
    EXPECT_FLOAT_EQ(all.value(QStringLiteral("last")).toFloat(), 0.4f);
    EXPECT_FLOAT_EQ(all.value(QStringLiteral("largestChange")).toFloat(), 0.6f);
    const QVariantMap after = table->Course(QStringLiteral("Vf"), QStringLiteral("T"), 1.0, 2.5);
    EXPECT_EQ(after.value(QStringLiteral("rows")).toInt(), 2); // t = 1.5 and 2.5 (2.0 is not a number)
    EXPECT_FLOAT_EQ(after.value(QStringLiteral("lowest")).toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(after.value(QStringLiteral("highest")).toFloat(), 0.5f);
    EXPECT_EQ(table->Course(2, -1).value(QStringLiteral("rows")).toInt(), 5); // a negative time column: none
    EXPECT_TRUE(TableTest::failureOf([&] { table->Course(7); }).startsWith(QStringLiteral("CZelvanTable:Course - ")));
}

// The course of the rows where a column moves: a staircase of 24 steps of 1 V, two rows a step every 0.5 s, and a
// row that is not a number. Its moving rows (each step's first) lie on the line E = t, and on E = k/2 against the row
// number: no departure from a ramp either way, while the course of all rows departs by the stairs' quarter step.
TEST(ZelvanTable, MovingCourseTakesTheRowsWhereTheColumnMoves)
{
    std::vector<std::vector<float>> rows;
    for (int k = 0; k < 48; ++k)
        rows.push_back({float(k), 0.5f * float(k), float(k / 2)});
    rows[47][2] = NAN; // the last step's second row, as a moving row that is no number
    auto table = TableTest::sampleTable(rows);
    for (const QVariant& time : {QVariant(1), QVariant(QStringLiteral("T")), QVariant(-1), QVariant()}) {
        const QVariantMap moving = table->MovingCourse(2, time);
        EXPECT_EQ(moving.value(QStringLiteral("rows")).toInt(), 24) << time.toString().toStdString();
        EXPECT_EQ(moving.value(QStringLiteral("rampSegments")).toInt(), 1) << time.toString().toStdString();
        EXPECT_NEAR(moving.value(QStringLiteral("rampDeviation")).toDouble(), 0, 1e-6) << time.toString().toStdString();
    }
    EXPECT_TRUE(TableTest::failureOf([&] { table->MovingCourse(7); }).startsWith(QStringLiteral("CZelvanTable:MovingCourse - ")));
}

// The lone values of a column: a current on a parabola over a potential that rises by 1 a row, with row 20 ten times
// its value. Row 20 is the one candidate, the cubic through its neighbours giving the parabola's value there
// exactly; a disabled neighbour, or a potential that holds across the five rows, leaves it unjudged, and a current
// as steep as its departure (row 20 no further off than the change between its neighbours) is no candidate.
TEST(ZelvanTable, LoneCandidatesAreTheRowsFarOffTheCubicOfTheirNeighbours)
{
    const auto current = [](int k) { return 1.0f + 0.01f * float((k - 30) * (k - 30)); };
    std::vector<std::vector<float>> rows;
    for (int k = 0; k < 60; ++k)
        rows.push_back({float(k), float(k), k == 20 ? 10 * current(k) : current(k)});
    auto table = TableTest::sampleTable(rows);
    QVariantMap found = table->LoneCandidates(1, 2, 10, 20);
    ASSERT_EQ(found.value(QStringLiteral("rows")).toList(), QVariantList{QVariant(20)});
    EXPECT_NEAR(found.value(QStringLiteral("expected")).toList().at(0).toDouble(), current(20), 1e-5);
    EXPECT_TRUE(table->LoneCandidates(1, 2, 200, 20).value(QStringLiteral("rows")).toList().isEmpty());
    table->setEnabled(21, false);
    EXPECT_TRUE(table->LoneCandidates(1, 2, 10, 20).value(QStringLiteral("rows")).toList().isEmpty());
    table->setEnabled(21, true);
    rows[19][1] = 20; // the potential holds from row 19 to 20
    EXPECT_TRUE(TableTest::sampleTable(rows)->LoneCandidates(1, 2, 10, 20).value(QStringLiteral("rows")).toList().isEmpty());
    EXPECT_TRUE(TableTest::failureOf([&] { table->LoneCandidates(1, 7, 10, 20); })
                    .startsWith(QStringLiteral("CZelvanTable:LoneCandidates - ")));
}

} // namespace
