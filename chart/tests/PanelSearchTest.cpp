/*
 * Tests two helpers: nearestPoint and nearestPoints, which find the points of a curve nearest a
 * value, and AuxChannelLayout, which lists the axis choices for an analysis tag and converts
 * between table columns and list indexes. The expectations pin down tie-breaking, empty and NaN
 * input, and out-of-range indexes and columns, so a change to either helper that shifts a result
 * shows up here.
 */
#include "AuxChannelLayout.h"
#include "CurvePointSearch.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using AuxChannelLayout::Axis;
using CurvePointSearch::nearestPoint;
using CurvePointSearch::nearestPoints;

// nearestPoint gives an index into the list. For 3 the points at 1 and 2 are equally near, and the
// earlier one wins. A target past every value gives the last point, and an empty list gives -1.
TEST(CurvePointSearch, EqualDistancesKeepTheEarliestPoint)
{
    const QList<float> values{1, 3, 3, 5};
    EXPECT_EQ(nearestPoint(values, 3), 1);
    EXPECT_EQ(nearestPoint(values, 2), 0);
    EXPECT_EQ(nearestPoint(values, 100), 3);
    EXPECT_EQ(nearestPoint({}, 1), -1);
    EXPECT_EQ(nearestPoint({NAN, 7, 2}, 6), 1); // a point without a value is never the nearest
}

// Each expected list here is the points sorted by distance and cut to three. For 5 the distances
// are 0, 4, 3 and 2, which gives 0, 3, 2.
TEST(CurvePointSearch, MultipleMatchesListEachPointOnceNearestFirst)
{
    const QList<float> values{5, 1, 2, 3};
    EXPECT_EQ(nearestPoints(values, 0), (std::vector<int>{1, 2, 3}));
    // The first point does not fill every slot when it is the nearest.
    EXPECT_EQ(nearestPoints(values, 5), (std::vector<int>{0, 3, 2}));
    // Fewer points than slots gives just those points, and an empty curve gives none.
    EXPECT_EQ(nearestPoints({4, 8}, 5), (std::vector<int>{0, 1}));
    EXPECT_TRUE(nearestPoints({}, 5).empty());
}

// Repeated sweeps give equally near points at the same offset in every sweep, so the matches are
// one sweep length (11) apart.
TEST(CurvePointSearch, ACyclicScanGivesOnePointPerCycle)
{
    // Three sweeps of a saw-tooth scan from -0.5 V to 0.5 V in 11 steps of 0.1 V; the boundary lies on the
    // first point of every sweep, so the three matches are the sweeps' starts: 0, 11 and 22.
    QList<float> values;
    for (int cycle = 0; cycle < 3; ++cycle)
        for (int k = 0; k <= 10; ++k)
            values << float(-0.5 + 0.1 * k);
    EXPECT_EQ(nearestPoints(values, -0.5), (std::vector<int>{0, 11, 22}));
    // 0.52 is nearest to 0.5, the last point (k = 10) of each sweep, which gives 10, then 10 + 11
    // and 10 + 22.
    EXPECT_EQ(nearestPoints(values, 0.52), (std::vector<int>{10, 21, 32}));
}

// The tag must match exactly: another case or an unknown tag gives an empty list. y2Entries lists
// start with "None", for no second axis.
TEST(AuxChannelLayout, ListsByAnalysisTag)
{
    EXPECT_EQ(AuxChannelLayout::axisEntries("QMT450_READVOLTAGE"), (QStringList{"Pt", "Time", "Vf", "Pwr"}));
    EXPECT_EQ(AuxChannelLayout::axisEntries("QMT450_CHARGE")[2], "Real Time");
    EXPECT_EQ(AuxChannelLayout::y2Entries("QMT450_DISCHARGE"),
              (QStringList{"None", "Pt", "Time", "Rel Time", "Vf", "Pwr", "Energy"}));
    EXPECT_EQ(AuxChannelLayout::y2Entries("QMT450_POLARIZATION").size(), 8);
    EXPECT_TRUE(AuxChannelLayout::axisEntries("qmt450_readvoltage").isEmpty()); // exact text
    EXPECT_TRUE(AuxChannelLayout::y2Entries("EIS").isEmpty());
    EXPECT_TRUE(AuxChannelLayout::isAuxChannelTable("CELL2 AECURVE"));
    EXPECT_FALSE(AuxChannelLayout::isAuxChannelTable("CURVE"));
}

TEST(AuxChannelLayout, ColumnToListIndexWithTwoLeadingColumns)
{
    // With two leading columns, columns 0 and 1 keep their own index. After them, blocks of eight
    // columns share one index: 2 to 9 give 2, 10 to 17 give 3, 18 to 25 give 4, and 26 and above
    // give 5.
    const int x[][2] = {{0, 0}, {1, 1}, {2, 2}, {9, 2}, {10, 3}, {17, 3}, {18, 4}, {25, 4}, {26, 5}, {27, 5}};
    for (const auto& [column, index] : x) {
        EXPECT_EQ(AuxChannelLayout::columnToListIndex(Axis::X, column, 2), index) << column;
        EXPECT_EQ(AuxChannelLayout::columnToListIndex(Axis::Y, column, 2), index) << column;
    }
    // The Y2 list is one longer because "None" comes first, so every index is one higher. Negative
    // columns give 0, the "None" entry.
    const int y2[][2] = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {9, 3}, {10, 4}, {25, 5}, {30, 6}, {-5, 0}};
    for (const auto& [column, index] : y2)
        EXPECT_EQ(AuxChannelLayout::columnToListIndex(Axis::Y2, column, 2), index) << column;
    // Without leading columns the columns below the second block give the first entry.
    EXPECT_EQ(AuxChannelLayout::columnToListIndex(Axis::X, 8, 0), 0);
}

// The reverse mapping depends on the tag. An index past the tag's list gives column 0, as index 7
// on X here and index 5 for the galvanostatic tag show.
TEST(AuxChannelLayout, ListIndexToColumnByTag)
{
    const QString polarization = "QMT450_POLARIZATION";
    const int x[] = {0, 1, 3, 2, 5, 6, 9};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(AuxChannelLayout::listIndexToColumn(polarization, i, Axis::X, 2), x[i]) << i;
    const int y2[] = {1, 2, 3, 2, 5, 6, 9};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(AuxChannelLayout::listIndexToColumn(polarization, i, Axis::Y2, 2), y2[i - 1]) << i;
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(polarization, 7, Axis::X, 2), 0);

    const QString voltage = "QMT450_GALVANOSTATIC";
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(voltage, 2, Axis::X, 2), 2);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(voltage, 3, Axis::Y, 2), 5);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(voltage, 4, Axis::X, 2), 6);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(voltage, 5, Axis::X, 2), 0);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(voltage, 3, Axis::Y2, 2), 2);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(voltage, 5, Axis::Y2, 2), 6);

    const QString cycling = "QMT450_CYCLICCHARGEDISCHARGE";
    // With three leading columns, X index 3 is still a leading column and maps to column 3. Index
    // 4 is the first index that maps past them.
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(cycling, 3, Axis::X, 3), 3);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(cycling, 4, Axis::X, 3), 6);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(cycling, 6, Axis::Y, 3), 9);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(cycling, 4, Axis::Y2, 3), 3);
    EXPECT_EQ(AuxChannelLayout::listIndexToColumn(cycling, 7, Axis::Y2, 3), 9);
}

} // namespace
