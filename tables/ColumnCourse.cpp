/*
 * Computes the ColumnCourse of a column. ColumnCourse::of first fills the extent and change
 * measures in one pass. It then cuts the rows into segments at the turns, with a hysteresis of
 * TurnShare of the range. When one time is given per value, it measures each long enough segment
 * against its least-squares line in time, and it then counts the runs of significant rows of one
 * sign. The helpers write straight into the ColumnCourse they are handed; segments needs lowest
 * and highest from extentAndChanges first.
 */
#include "ColumnCourse.h"

#include <algorithm>
#include <cmath>

namespace {

using Values = std::vector<double>;

// first, last, lowest, highest, mean, largestChange, path, advances, rise and fall in one pass.
void extentAndChanges(const Values& v, ColumnCourse& c)
{
    // v must not be empty; ColumnCourse::of returns before this call when there are no values.
    c.first = v.front();
    c.last = v.back();
    double lowest = v.front(), highest = v.front(), sum = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        if (k > 0) {
            const double change = std::fabs(v[k] - v[k - 1]);
            c.largestChange = std::max(c.largestChange, change);
            c.path += change;
            c.advances += v[k] > v[k - 1] ? 1 : 0;
        }
        lowest = std::min(lowest, v[k]);
        highest = std::max(highest, v[k]);
        // Worked example for 3, 1, 4: the lowest is 1 at the last row, so rise is 4 - 1 = 3, and
        // fall is 3 - 1 = 2. Each includes the current row, so neither falls below 0.
        c.rise = std::max(c.rise, v[k] - lowest);
        c.fall = std::max(c.fall, highest - v[k]);
        sum += v[k];
    }
    c.lowest = lowest;
    c.highest = highest;
    c.mean = sum / double(v.size());
}

struct Segment
{
    size_t from; // first row
    size_t to;   // last row (included)
};

// The segments between the turns: a reversal of more than `hysteresis` from the extreme reached since the last
// turn turns at that extreme's row.
std::vector<Segment> segments(const Values& v, double hysteresis)
{
    std::vector<Segment> list;
    // Until the values seen span more than the hysteresis, direction stays 0 while low and high
    // track the extremes from row 0.
    size_t start = 0, low = 0, high = 0, extreme = 0;
    int direction = 0;
    for (size_t k = 1; k < v.size(); ++k) {
        if (direction == 0) {
            if (v[k] > v[high])
                high = k;
            if (v[k] < v[low])
                low = k;
            if (v[high] - v[low] > hysteresis) {
                // Worked example for 0, 5, 2 with hysteresis 1: at row 1 the range is 5, so
                // direction is +1 and extreme is row 1. At row 2 the fall of 3 ends segment {0,
                // 1}, and the last segment is {1, 2}, so turns is 1.
                direction = high > low ? 1 : -1;
                extreme = direction > 0 ? high : low;
            }
            continue;
        }
        // Ties move the extreme on, so a flat top turns at its last row.
        if (direction * (v[k] - v[extreme]) >= 0) {
            extreme = k;
        } else if (direction * (v[extreme] - v[k]) > hysteresis) {
            list.push_back({start, extreme});
            start = extreme;
            direction = -direction;
            extreme = k;
        }
    }
    // The last segment always ends at the last row; with no turn, the whole column is one segment
    // and turns is 0.
    list.push_back({start, v.size() - 1});
    return list;
}

// How far the segment's values depart from their least-squares line in time: the largest mean residual of a
// quarter of its rows, as a share of its range; NaN for a segment that does not count.
double rampDeviation(const Values& v, const Values& t, const Segment& s)
{
    const size_t n = s.to - s.from + 1;
    // Segments shorter than RampRows rows, and flat ones, give NaN, which ramp skips.
    if (n < size_t(ColumnCourse::RampRows))
        return std::numeric_limits<double>::quiet_NaN();
    double lowest = v[s.from], highest = v[s.from], mt = 0, mv = 0;
    for (size_t k = s.from; k <= s.to; ++k) {
        lowest = std::min(lowest, v[k]);
        highest = std::max(highest, v[k]);
        mt += t[k];
        mv += v[k];
    }
    const double range = highest - lowest;
    if (!(range > 0))
        return std::numeric_limits<double>::quiet_NaN();
    mt /= double(n);
    mv /= double(n);
    double stt = 0, stv = 0;
    for (size_t k = s.from; k <= s.to; ++k) {
        stt += (t[k] - mt) * (t[k] - mt);
        stv += (t[k] - mt) * (v[k] - mv);
    }
    if (!(stt > 0))
        return std::numeric_limits<double>::infinity(); // the values change while the time stands still
    const double slope = stv / stt;
    double worst = 0;
    for (size_t q = 0; q < 4; ++q) {
        // The quarters come from integer division: n = 10 gives rows 0–1, 2–4, 5–6 and 7–9 of the
        // segment.
        const size_t from = s.from + n * q / 4, to = s.from + n * (q + 1) / 4;
        double sum = 0;
        for (size_t k = from; k < to; ++k)
            sum += v[k] - (mv + slope * (t[k] - mt));
        if (to > from)
            worst = std::max(worst, std::fabs(sum / double(to - from)));
    }
    return worst / range;
}

void ramp(const Values& v, const Values& t, const std::vector<Segment>& list, ColumnCourse& c)
{
    for (const Segment& s : list) {
        const double d = rampDeviation(v, t, s);
        if (std::isnan(d))
            continue;
        ++c.rampSegments;
        // The first counted segment replaces the initial NaN, and an infinite segment stays the
        // result.
        c.rampDeviation = c.rampSegments == 1 ? d : std::max(c.rampDeviation, d);
    }
}

// The rows of a run that lie at its level: within LevelTolerance of the run's median.
int heldRows(const Values& v, size_t from, size_t to)
{
    // A copy, because nth_element reorders; for an even count the upper middle value is taken, so
    // four values give index 2.
    Values run(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to));
    auto middle = run.begin() + std::ptrdiff_t(run.size() / 2);
    std::nth_element(run.begin(), middle, run.end());
    const double level = *middle, tolerance = ColumnCourse::LevelTolerance * std::fabs(level);
    int held = 0;
    for (size_t k = from; k < to; ++k)
        held += std::fabs(v[k] - level) <= tolerance ? 1 : 0;
    return held;
}

// steps, signChanges and the significant and held rows of each sign.
void levels(const Values& v, ColumnCourse& c)
{
    double largest = 0;
    for (double x : v)
        largest = std::max(largest, std::fabs(x));
    // A column of zeros leaves steps, signChanges and the row counts at 0.
    if (!(largest > 0))
        return;
    const double floor = ColumnCourse::SignificantShare * largest;
    // Worked example: with a largest magnitude of 2, floor is 0.1, so a row of 0.05 has sign 0 and
    // ends any run.
    auto signOf = [floor](double x) { return std::fabs(x) < floor ? 0 : (x > 0 ? 1 : -1); };
    int lastSign = 0;
    for (size_t k = 0; k < v.size();) {
        const int sign = signOf(v[k]);
        if (sign == 0) {
            ++k;
            continue;
        }
        size_t end = k + 1;
        while (end < v.size() && signOf(v[end]) == sign)
            ++end;
        ++c.steps;
        // Insignificant rows between runs do not reset lastSign, so +, 0, − counts one sign
        // change.
        if (lastSign != 0 && lastSign != sign)
            ++c.signChanges;
        lastSign = sign;
        const int held = heldRows(v, k, end);
        (sign > 0 ? c.positiveRows : c.negativeRows) += int(end - k);
        (sign > 0 ? c.positiveHeld : c.negativeHeld) += held;
        k = end;
    }
}

} // namespace

ColumnCourse ColumnCourse::of(const std::vector<double>& values, const std::vector<double>& times)
{
    ColumnCourse c;
    c.rows = int(values.size());
    if (values.empty())
        return c;
    extentAndChanges(values, c);
    // For values spanning 0 to 1, a reversal of more than 0.1 is a turn.
    const std::vector<Segment> list = segments(values, TurnShare * (c.highest - c.lowest));
    c.turns = int(list.size()) - 1;
    // Times of another length are ignored: rampDeviation stays NaN and rampSegments stays 0.
    if (times.size() == values.size())
        ramp(values, times, list, c);
    levels(values, c);
    return c;
}

QVariantMap ColumnCourse::toMap() const
{
    return {{QStringLiteral("rows"), rows},
            {QStringLiteral("first"), first},
            {QStringLiteral("last"), last},
            {QStringLiteral("lowest"), lowest},
            {QStringLiteral("highest"), highest},
            {QStringLiteral("mean"), mean},
            {QStringLiteral("largestChange"), largestChange},
            {QStringLiteral("path"), path},
            {QStringLiteral("advances"), advances},
            {QStringLiteral("rise"), rise},
            {QStringLiteral("fall"), fall},
            {QStringLiteral("turns"), turns},
            {QStringLiteral("rampDeviation"), rampDeviation},
            {QStringLiteral("rampSegments"), rampSegments},
            {QStringLiteral("steps"), steps},
            {QStringLiteral("signChanges"), signChanges},
            {QStringLiteral("positiveRows"), positiveRows},
            {QStringLiteral("negativeRows"), negativeRows},
            {QStringLiteral("positiveHeld"), positiveHeld},
            {QStringLiteral("negativeHeld"), negativeHeld}};
}
