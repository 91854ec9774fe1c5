#pragma once
#include <QVariantMap>
#include <limits>
#include <vector>

// The course of a column of a record in row order, in one pass of compiled code, for the analysis scripts to
// tell what kind of record they are given (a potential that sweeps, steps or turns; a current held in steps):
//   rows              the values taken (finite ones; a row whose time is not finite is left out with a time)
//   first, last, lowest, highest, mean
//   largestChange     the largest change between two rows taken one after the other
//   path              the sum of the magnitudes of those changes (the way the column travels)
//   advances          how many of those changes are rises (a time column that tells a ramp advances at nearly
//                     every row)
//   rise, fall        the largest rise above a lowest value before it, the largest fall below a highest one
//   turns             the reversals: a fall from a highest value (or a rise from a lowest) of more than TurnShare
//                     of the range [lowest, highest] since the last reversal; they cut the rows into segments
//                     (the row of a turn ends one segment and begins the next)
//   rampDeviation     with a time column: how far the column departs from a ramp in time, the worst over the
//                     segments of at least RampRows rows that change: the least-squares line of the values
//                     against time, and the mean of the residuals over each quarter of the segment's rows, the
//                     largest of the four as a share of the segment's range (noise averages out, a curve does
//                     not); infinite for a segment whose time does not advance, not a number when no segment
//                     counts; rampSegments: how many segments counted
//   steps             the runs of significant rows of one sign (significant: a magnitude of at least
//                     SignificantShare of the largest magnitude; a row of smaller magnitude, such as a rest at
//                     zero current, ends a run); signChanges: how often one run is followed by one of the other
//                     sign
//   positiveRows, negativeRows   the significant rows of each sign
//   positiveHeld, negativeHeld   of these, the rows held at their run's level: within LevelTolerance of the
//                     median of their run (a current held in steps: nearly all; one that sweeps: few)
struct ColumnCourse
{
    static constexpr double TurnShare = 0.1;
    static constexpr double SignificantShare = 0.05;
    static constexpr double LevelTolerance = 0.02;
    static constexpr int RampRows = 8;

    int rows = 0;
    double first = std::numeric_limits<double>::quiet_NaN();
    double last = std::numeric_limits<double>::quiet_NaN();
    double lowest = std::numeric_limits<double>::quiet_NaN();
    double highest = std::numeric_limits<double>::quiet_NaN();
    double mean = std::numeric_limits<double>::quiet_NaN();
    double largestChange = 0;
    double path = 0;
    int advances = 0;
    double rise = 0;
    double fall = 0;
    int turns = 0;
    double rampDeviation = std::numeric_limits<double>::quiet_NaN();
    int rampSegments = 0;
    int steps = 0;
    int signChanges = 0;
    int positiveRows = 0;
    int negativeRows = 0;
    int positiveHeld = 0;
    int negativeHeld = 0;

    // The course of these values; times (empty, or one per value) give the ramp measure.
    static ColumnCourse of(const std::vector<double>& values, const std::vector<double>& times = {});

    // As scripts see it: an object of the members above, by the same names.
    QVariantMap toMap() const;
};
