#include "LoneRows.h"

#include <algorithm>
#include <cmath>

namespace {

// The weights of the cubic through the neighbours at offsets -2, -1, m and m + 1 from a run's first row (m: the
// run's rows), at each row of the run, as whole numbers over a divisor (so that equal neighbours give their value).
constexpr double SingleWeights[1][5] = {{-1, 4, 4, -1, 6}};
constexpr double PairWeights[2][5] = {{-3, 10, 5, -2, 10}, {-2, 5, 10, -3, 10}};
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
};

// The cubic of these weights through the values.
double cubic(const double (&weights)[5], const double (&values)[4])
{
    double sum = 0;
    for (int j = 0; j < 4; ++j)
        sum += weights[j] * values[j];
    return sum / weights[4];
}

// How far the run of m rows from row k of i lies off the cubic through its neighbours on a log scale, the same way
// as on the linear one (off: each row's departure there): the least over its rows; 0 unless the run and its
// neighbours are of one sign.
double logDeparture(const std::vector<double>& i, int k, int m, const double (&off)[2])
{
    const double sign = i[size_t(k)] > 0 ? 1 : -1;
    for (int j = k - 2; j <= k + m + 1; ++j)
        if (!(sign * i[size_t(j)] > 0))
            return 0;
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

// The runs of m rows (1 or 2) of i that lie far off their neighbours (LoneRows), each as found on its own.
std::vector<Run> runsOff(const std::vector<double>& e, const std::vector<double>& i, const std::vector<bool>& enabled,
                         const LoneRows::Limits& limits, int m)
{
    const int n = int(std::min({e.size(), i.size(), enabled.size()}));
    const auto at = [&](int k) { return i[size_t(k)]; };
    const auto second = [&](int k) { return std::fabs(at(k - 1) - 2 * at(k) + at(k + 1)); };
    const double scale = 1.4826 / std::sqrt(6.0);
    const double logRatio = limits.ratio > 1 ? std::log(limits.ratio) : 0;
    std::vector<Run> found;
    const auto& weights = m == 1 ? SingleWeights : PairWeights;
    for (int k = 2; k + m + 1 < n; ++k) {
        const double near[4] = {at(k - 2), at(k - 1), at(k + m), at(k + m + 1)};
        Run run{k, m};
        double off[2] = {0, 0}, least = HUGE_VAL;
        for (int t = 0; t < m; ++t) {
            run.fitted[t] = cubic(weights[t], near);
            off[t] = at(k + t) - run.fitted[t];
            least = std::min(least, std::fabs(off[t]));
        }
        if (m == 2 && !(off[0] * off[1] > 0)) // a pair is off the same way
            continue;
        const double change = std::max({std::fabs(near[1] - near[0]), std::fabs(near[2] - near[1]),
                                        std::fabs(near[3] - near[2])});
        const double magnitude = std::max({std::fabs(near[0]), std::fabs(near[1]), std::fabs(near[2]),
                                           std::fabs(near[3])});
        if (!(least > CellPrecision * magnitude))
            continue;
        run.off = limits.steps > 0 ? least / (limits.steps * change) : HUGE_VAL;
        bool lone = false;
        if (run.off > 1) {
            double wobble = 0; // the second differences a lone run leaves as they are
            for (int j : {k - 3, k - 2, k + m + 1, k + m + 2})
                if (j >= 1 && j + 1 < n)
                    wobble = std::max(wobble, second(j));
            lone = least > limits.noise * scale * wobble;
        }
        // on the log scale too where it may tell, for the judgement and for which of two runs lies further off
        const double logOff = logRatio > 0 && least > limits.ratioSteps * change ? logDeparture(i, k, m, off) : 0;
        if (logOff > logRatio) {
            lone = true;
            run.off = std::max(run.off, logOff / logRatio);
        }
        if (!lone || !oneWay(e, k - 2, k + m + 1))
            continue;
        for (int j = k - 2; j <= k + m + 1; ++j)
            lone = lone && enabled[size_t(j)];
        if (!lone)
            continue;
        found.push_back(run);
    }
    return found;
}

// Of these runs, those that no run within two rows of them outdoes (lies further off).
std::vector<const Run*> furthestOff(const std::vector<Run>& runs, int n)
{
    std::vector<double> furthest(size_t(std::max(n, 0)), 0); // the furthest off of the runs within two rows of a row
    const auto near = [n](const Run& r, const auto& visit) {
        for (int j = std::max(0, r.first - 2); j < std::min(n, r.first + r.rows + 2); ++j)
            visit(size_t(j));
    };
    for (const Run& r : runs)
        near(r, [&](size_t j) { furthest[j] = std::max(furthest[j], r.off); });
    std::vector<const Run*> taken;
    for (const Run& r : runs) {
        bool outdone = false;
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
    // far off it.
    const int n = int(std::min({e.size(), i.size(), enabled.size()}));
    std::vector<double> values(i.begin(), i.begin() + std::max(n, 0));
    std::vector<double> fit(values.size(), 0);
    std::vector<char> flagged(values.size(), 0);
    // A row whose potential or value is not a finite number is no reading: it is neither judged nor a neighbour
    // (its cubic would be no number, and a comparison with it never fails).
    std::vector<bool> counts(values.size());
    for (int k = 0; k < n; ++k)
        counts[size_t(k)] = enabled[size_t(k)] && std::isfinite(e[size_t(k)]) && std::isfinite(values[size_t(k)]);
    for (int m = 1; m <= 2; ++m)
        for (int pass = 0; pass < 4; ++pass) {
            const std::vector<Run> runs = runsOff(e, values, counts, limits, m);
            const std::vector<const Run*> taken = furthestOff(runs, n);
            if (taken.empty())
                break;
            for (const Run* r : taken)
                for (int t = 0; t < r->rows; ++t) {
                    const size_t k = size_t(r->first + t);
                    if (!flagged[k]) {
                        flagged[k] = 1;
                        fit[k] = r->fitted[t];
                    }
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
