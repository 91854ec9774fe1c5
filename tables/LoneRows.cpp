#include "LoneRows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The weights of the cubic through the neighbours at offsets -2, -1, m and m + 1 from a run's first row (m: the
// run's rows), at each row of the run, as whole numbers over a divisor (so that equal neighbours give their value).
constexpr double SingleWeights[1][5] = {{-1, 4, 4, -1, 6}};
constexpr double PairWeights[2][5] = {{-3, 10, 5, -2, 10}, {-2, 5, 10, -3, 10}};
// The weights of the cubic through four rows side by side at the row one and two before the first of them.
constexpr double OutsideWeights[2][5] = {{4, -6, 4, -1, 1}, {10, -20, 15, -4, 1}};
// The standard deviation of white noise per absolute second difference of it: 1.4826 turns a median absolute value
// into a standard deviation, and the second difference of white noise spreads sqrt(6) times as wide as the noise.
const double NoiseScale = 1.4826 / std::sqrt(6.0);
// A departure within this share of the neighbours' magnitude lies within a cell's own precision (a 32-bit float's
// is about 6e-8): no glitch.
constexpr double CellPrecision = 1e-6;

// Whether the potential moves one way through rows from..to.
bool oneWay(const std::vector<double>& e, int from, int to)
{
    bool rising = true, falling = true;
    for (int j = from; j < to; ++j) {
        rising = rising && e[size_t(j)] < e[size_t(j + 1)];
        falling = falling && e[size_t(j)] > e[size_t(j + 1)];
    }
    return rising || falling;
}

// A run of rows (first, rows) far off the cubic of its neighbours: the cubic's value at each row, and how far off the
// nearest of them lies, as a multiple of the limit it passes furthest (steps times the change between the
// neighbours, or the ratio on the log scale).
struct Run
{
    int first = 0, rows = 0;
    double fitted[2] = {0, 0};
    double off = 0;
    double least = 0; // the least departure of its rows from the cubic, signed as they depart
};

// The departures of the two rows of each pair off the same way from their cubic, at the pair's first row (0 where it
// is no such pair, or its neighbours do not count).
using PairDepartures = std::vector<std::array<double, 2>>;

// The cubic of these weights through the values.
double cubic(const double (&weights)[5], const double (&values)[4])
{
    double sum = 0;
    for (int j = 0; j < 4; ++j)
        sum += weights[j] * values[j];
    return sum / weights[4];
}

// Whether the values of rows from..to are all of one sign (none 0).
bool ofOneSign(const std::vector<double>& i, int from, int to)
{
    const double sign = i[size_t(from)] > 0 ? 1 : -1;
    for (int j = from; j <= to; ++j)
        if (!(sign * i[size_t(j)] > 0))
            return false;
    return true;
}

// How far the run of m rows from row k of i lies off the cubic through its neighbours on a log scale, the same way
// as on the linear one (off: each row's departure there): the least over its rows; 0 unless the run and its
// neighbours are of one sign.
double logDeparture(const std::vector<double>& i, int k, int m, const double (&off)[2])
{
    if (!ofOneSign(i, k - 2, k + m + 1))
        return 0;
    const double sign = i[size_t(k)] > 0 ? 1 : -1;
    const auto& weights = m == 1 ? SingleWeights : PairWeights;
    const double logs[4] = {std::log(sign * i[size_t(k - 2)]), std::log(sign * i[size_t(k - 1)]),
                            std::log(sign * i[size_t(k + m)]), std::log(sign * i[size_t(k + m + 1)])};
    double least = HUGE_VAL;
    for (int t = 0; t < m; ++t) {
        const double logOff = std::log(sign * i[size_t(k + t)]) - cubic(weights[t], logs);
        least = std::min(least, sign * logOff * off[t] > 0 ? std::fabs(logOff) : 0.0);
    }
    return least;
}

// How far apart the factors of a pair's two rows from their cubic's values may lie where they are one factor (a
// range change's), as a ratio: the cubic's value near a zero crossing is known only to about the noise.
constexpr double FactorAgreement = 1.5;

// How far the pair from row k of i lies off the cubic through its neighbours as one factor, where the current
// crosses zero about it (its neighbours and rows not of one sign, so that logDeparture cannot tell): the logarithm
// of the nearer of the two factors, each row's value over its cubic's (fitted), where both are positive, lie within
// FactorAgreement of each other, and each row's value stands clear of the noise (`clear`: a current that falls to
// a floor about zero within a row leaves its rows a random share of their cubic's; where no floor can lie between
// the fit's rows, `lowMayHide`, rows read low may lie within the noise); else 0.
double factorDeparture(const std::vector<double>& i, int k, const double (&fitted)[2], double clear,
                       bool lowMayHide = false)
{
    double logs[2];
    for (int t = 0; t < 2; ++t) {
        const double value = i[size_t(k + t)], factor = value / fitted[t];
        if (!(factor > 0 && (std::fabs(value) > clear || (lowMayHide && factor < 1))))
            return 0;
        logs[t] = std::log(factor);
    }
    if (!(logs[0] * logs[1] > 0 && std::fabs(logs[0] - logs[1]) <= std::log(FactorAgreement)))
        return 0;
    return std::min(std::fabs(logs[0]), std::fabs(logs[1]));
}

// The rows beside a table's first (or last) two rows whose straight line they are judged by: extrapolated one and
// two rows out, the line through six rows carries about 1.15 times the noise of one row (a cubic through four, 8
// to 27 times).
constexpr int EdgeLineRows = 6;

// The pair of rows of i from row `first`, which holds one of a table's first or last two rows (they have no two
// neighbours on one side), off as one factor (a range change's) from the straight line through the EdgeLineRows
// rows beside it on the table's inner side, judged as factorDeparture does, rows read low within the noise too (the
// line comes from one side: no floor lies between its rows): lone where that factor lies beyond `ratio` (a start's
// transient falls from row to row, off by no one factor). The run, with `off` 0 where it is not lone.
Run edgePair(const std::vector<double>& e, const std::vector<double>& i, const std::vector<bool>& counts,
             const LoneRows::Limits& limits, int first)
{
    const int n = int(counts.size());
    Run run{first, 2};
    const bool atEnd = first > 1;
    const int line = atEnd ? first - EdgeLineRows : first + 2; // the line's first row
    if (!(limits.ratio > 1) || first < 0 || first + 2 > n || line < 0 || line + EdgeLineRows > n)
        return run;
    const int from = std::min(line, first), to = std::max(line + EdgeLineRows - 1, first + 1);
    for (int j = from; j <= to; ++j)
        if (!counts[size_t(j)])
            return run;
    if (!oneWay(e, from, to))
        return run;
    // the least-squares line through the rows beside the pair, by their places
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int j = line; j < line + EdgeLineRows; ++j) {
        const double x = j, y = i[size_t(j)];
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double count = EdgeLineRows, slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    const double offset = (sy - slope * sx) / count;
    double least = HUGE_VAL;
    for (int t = 0; t < 2; ++t) {
        run.fitted[t] = offset + slope * (run.first + t);
        least = std::min(least, std::fabs(i[size_t(run.first + t)] - run.fitted[t]));
    }
    double wobble = 0; // the second differences of the rows beside the pair
    for (int j = line + 1; j + 1 < line + EdgeLineRows; ++j)
        wobble = std::max(wobble, std::fabs(i[size_t(j - 1)] - 2 * i[size_t(j)] + i[size_t(j + 1)]));
    const double clear = limits.noise * NoiseScale * wobble;
    if (!(least > clear))
        return run;
    const double factor = factorDeparture(i, run.first, run.fitted, clear, true);
    if (factor > std::log(limits.ratio)) {
        run.off = factor / std::log(limits.ratio);
        const double departure = i[size_t(run.first)] - run.fitted[0];
        run.least = departure > 0 ? least : -least;
    }
    return run;
}

// A share of a single row's departure that a pair beside it, by its own departure, accounts for (the rest of the
// row's cubic lying on course) at the least, where the row only mirrors the pair: a row beside a glitch two rows wide
// departs as the glitch pulls its cubic (all of it on a course its cubic follows), while a glitch of the row itself
// pulls the cubics of the pairs beside it, which mirror at most 7/12 of its departure back at it.
constexpr double MirrorShare = 0.8;

// Whether each row of the run of m rows from row k of i, which departs from the cubic through its neighbours by off,
// departs the same way, and by at least half as much, from the cubic through the four rows on its other side that
// count: where its cubic holds a table's first or last two rows, which are never judged (they have no two
// neighbours on one side), and may be a glitch whose departure it only mirrors.
bool alsoOffOutside(const std::vector<double>& i, const std::vector<bool>& counts, int k, int m,
                    const double (&off)[2])
{
    const int n = int(counts.size());
    const bool start = k - 2 < 2, end = k + m + 1 >= n - 2;
    if (start && end)
        return false;
    const int step = start ? 1 : -1, from = start ? k + m : k - 1; // the four rows, nearest first
    if (from + 3 * step < 0 || from + 3 * step >= n)
        return false;
    double rows[4];
    for (int j = 0; j < 4; ++j) {
        if (!counts[size_t(from + j * step)])
            return false;
        rows[j] = i[size_t(from + j * step)];
    }
    for (int t = 0; t < m; ++t) {
        const int row = k + t, distance = start ? from - row : row - from;
        const double outside = i[size_t(row)] - cubic(OutsideWeights[distance - 1], rows);
        if (!(outside * off[t] > 0 && std::fabs(outside) >= 0.5 * std::fabs(off[t])))
            return false;
    }
    return true;
}

// The runs of m rows (1 or 2) of i that lie far off their neighbours (LoneRows), each as found on its own; with
// departures given (pairs), those of every pair off the same way whose neighbours count, lone or not.
std::vector<Run> runsOff(const std::vector<double>& e, const std::vector<double>& i, const std::vector<bool>& enabled,
                         const LoneRows::Limits& limits, int m, PairDepartures* departures = nullptr)
{
    const int n = int(std::min({e.size(), i.size(), enabled.size()}));
    const auto at = [&](int k) { return i[size_t(k)]; };
    const auto second = [&](int k) { return std::fabs(at(k - 1) - 2 * at(k) + at(k + 1)); };
    const double logRatio = limits.ratio > 1 ? std::log(limits.ratio) : 0;
    std::vector<Run> found;
    const auto& weights = m == 1 ? SingleWeights : PairWeights;
    // whether the run from row k and its neighbours all count, the potential moving one way through them
    const auto counted = [&](int k) {
        for (int j = k - 2; j <= k + m + 1; ++j)
            if (!enabled[size_t(j)])
                return false;
        return oneWay(e, k - 2, k + m + 1);
    };
    if (departures)
        departures->assign(size_t(std::max(n, 0)), {0.0, 0.0});
    for (int k = 2; k + m + 1 < n; ++k) {
        const double near[4] = {at(k - 2), at(k - 1), at(k + m), at(k + m + 1)};
        Run run{k, m};
        double off[2] = {0, 0}, least = HUGE_VAL;
        for (int t = 0; t < m; ++t) {
            run.fitted[t] = cubic(weights[t], near);
            off[t] = at(k + t) - run.fitted[t];
            least = std::min(least, std::fabs(off[t]));
        }
        // a pair is off the same way, or, where its two values are of opposite signs (a current crossing zero), off as
        // one factor moves them: both further from zero, or both nearer
        if (m == 2 && !(off[0] * off[1] > 0 || (at(k) * at(k + 1) < 0 && off[0] * at(k) * off[1] * at(k + 1) > 0)))
            continue;
        run.least = off[0] > 0 ? least : -least;
        // a pair's departures, where it may be what a row beside it mirrors: not where it is lone on the log scale
        // alone (the top of a narrow peak beside a row a decade low lies far off the cubic through that row)
        const auto remember = [&](bool logOnly) {
            if (departures && !logOnly && counted(k))
                (*departures)[size_t(k)] = {off[0], off[1]};
        };
        // the largest change between the neighbours, and the one across the run
        const double outer = std::max(std::fabs(near[1] - near[0]), std::fabs(near[3] - near[2]));
        const double across = std::fabs(near[2] - near[1]), change = std::max(outer, across);
        const double magnitude = std::max({std::fabs(near[0]), std::fabs(near[1]), std::fabs(near[2]),
                                           std::fabs(near[3])});
        if (!(least > CellPrecision * magnitude)) {
            remember(false);
            continue;
        }
        // a pair's neighbours either side of it lie three rows apart, a single row's two: on the same footing
        const double stepChange = m == 1 ? change : std::max(outer, across * 2 / 3);
        run.off = limits.steps > 0 ? least / (limits.steps * stepChange) : HUGE_VAL;
        // the noise a run must stand clear of: the second differences a lone run leaves as they are
        const auto noiseLimit = [&] {
            double wobble = 0;
            for (int j : {k - 3, k - 2, k + m + 1, k + m + 2})
                if (j >= 1 && j + 1 < n)
                    wobble = std::max(wobble, second(j));
            return limits.noise * NoiseScale * wobble;
        };
        bool lone = run.off > 1 && least > noiseLimit();
        const bool linear = lone;
        // on the log scale too where it may tell, for the judgement and for which of two runs lies further off
        double logOff = logRatio > 0 && least > limits.ratioSteps * change ? logDeparture(i, k, m, off) : 0;
        // and a pair about a zero crossing, as one factor
        if (m == 2 && logRatio > 0 && !linear && !ofOneSign(i, k - 2, k + m + 1)) {
            const double clear = noiseLimit();
            if (least > clear)
                logOff = factorDeparture(i, k, run.fitted, clear);
        }
        if (logOff > logRatio) {
            lone = true;
            run.off = std::max(run.off, logOff / logRatio);
        }
        remember(lone && !linear);
        if (!lone || !counted(k) || ((k - 2 < 2 || k + m + 1 >= n - 2) && !alsoOffOutside(i, enabled, k, m, off)))
            continue;
        found.push_back(run);
    }
    if (m == 2 && n >= 4) // the pairs that hold one of the first or last two rows, in order
        for (const int first : {1, 0, n - 3, n - 2}) {
            const Run edge = edgePair(e, i, enabled, limits, first);
            if (edge.off > 0)
                found.insert(first <= 1 ? found.begin() : found.end(), edge);
        }
    return found;
}

// Of these runs, those that no run within two rows of them outdoes (lies further off). Where pairs are given
// (single rows: the pairs as found, and the departures of every pair off the same way, runsOff), nor a pair that
// holds a row of their cubic but not their own row: one found and further off, or one whose departure accounts for
// their own (MirrorShare), unless it is lone on the log scale alone. A row beside two adjacent rows far off lies
// off its own cubic, which they enter, and is judged after them: near a current's zero crossing, where the pair
// is not told or less far off, the row beside it is far off on the log scale.
std::vector<const Run*> furthestOff(const std::vector<Run>& runs, int n, const std::vector<Run>& pairs = {},
                                    const PairDepartures& departures = {})
{
    std::vector<double> furthest(size_t(std::max(n, 0)), 0); // the furthest off of the runs within two rows of a row
    const auto near = [n](const Run& r, const auto& visit) {
        for (int j = std::max(0, r.first - 2); j < std::min(n, r.first + r.rows + 2); ++j)
            visit(size_t(j));
    };
    for (const Run& r : runs)
        near(r, [&](size_t j) { furthest[j] = std::max(furthest[j], r.off); });
    std::vector<double> pairOff(departures.size(), -1); // how far off the pair found from each row lies
    for (const Run& p : pairs)
        pairOff[size_t(p.first)] = p.off;
    // the departure of single row k that the pair from row `first` makes in its cubic
    const auto mirrored = [&](int k, int first) {
        double sum = 0;
        for (int t = 0; t < 2; ++t) {
            const int offset = first + t - k; // -2, -1, 1 or 2 in the row's cubic
            const double weight = offset == -2 || offset == 2 ? -1 : offset == -1 || offset == 1 ? 4 : 0;
            sum += weight * departures[size_t(first)][size_t(t)];
        }
        return -sum / SingleWeights[0][4];
    };
    const auto waits = [&](const Run& r) {
        for (int first : {r.first - 3, r.first - 2, r.first + 1, r.first + 2}) { // the pairs that hold a neighbour only
            if (first < 0 || size_t(first) >= departures.size())
                continue;
            if (pairOff[size_t(first)] > r.off)
                return true;
            const double mirror = mirrored(r.first, first);
            if (mirror * r.least > 0 && std::fabs(mirror) >= MirrorShare * std::fabs(r.least))
                return true;
        }
        return false;
    };
    std::vector<const Run*> taken;
    for (const Run& r : runs) {
        bool outdone = !departures.empty() && waits(r);
        near(r, [&](size_t j) { outdone = outdone || furthest[j] > r.off; });
        if (!outdone)
            taken.push_back(&r);
    }
    return taken;
}

} // namespace

LoneRows LoneRows::of(const std::vector<double>& e, const std::vector<double>& i, const std::vector<bool>& enabled,
                      const Limits& limits)
{
    // A lone run takes the rows beside it off their own neighbours' cubic too: of runs whose rows lie within two
    // rows of each other, the one furthest off is taken, its rows set to the cubic's values, and the others judged
    // again (a few passes: each takes every run that no nearer one outdoes). Single rows first, then pairs among
    // the rows so set: a pair's cubic reaches over more rows, and on a narrow peak the row beside a lone one may lie
    // far off it. A single row whose cubic holds a pair further off than itself waits for that pair (furthestOff):
    // the rows of a glitch two rows wide are no single row's, but the rows beside them are each off their own cubic.
    const int n = int(std::min({e.size(), i.size(), enabled.size()}));
    std::vector<double> values(i.begin(), i.begin() + std::max(n, 0));
    std::vector<double> fit(values.size(), 0);
    std::vector<char> flagged(values.size(), 0);
    // A row whose potential or value is not a finite number is no reading: it is neither judged nor a neighbour
    // (its cubic would be no number, and a comparison with it never fails).
    std::vector<bool> counts(values.size());
    for (int k = 0; k < n; ++k)
        counts[size_t(k)] = enabled[size_t(k)] && std::isfinite(e[size_t(k)]) && std::isfinite(values[size_t(k)]);
    for (int pass = 0; pass < 8; ++pass) {
        PairDepartures departures;
        const std::vector<Run> pairs = runsOff(e, values, counts, limits, 2, &departures);
        const std::vector<Run> singles = runsOff(e, values, counts, limits, 1);
        std::vector<const Run*> taken = furthestOff(singles, n, pairs, departures);
        if (taken.empty())
            taken = furthestOff(pairs, n);
        if (taken.empty())
            break;
        for (const Run* r : taken)
            for (int t = 0; t < r->rows; ++t) {
                const size_t k = size_t(r->first + t);
                flagged[k] = 1;
                fit[k] = r->fitted[t]; // the cubic through the rows as mended so far
                values[k] = r->fitted[t];
            }
    }
    LoneRows found;
    for (int k = 0; k < n; ++k)
        if (flagged[size_t(k)]) {
            found.rows.push_back(k);
            found.expected.push_back(fit[size_t(k)]);
        }
    return found;
}
