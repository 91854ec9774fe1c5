#include "LoneRows.h"

#include <algorithm>
#include <cmath>

namespace {

// The weights of the cubic through the neighbours at offsets -2, -1, m and m + 1 from a run's first row (m: the
// run's rows), at each row of the run.
constexpr double SingleWeights[1][4] = {{-1.0 / 6, 4.0 / 6, 4.0 / 6, -1.0 / 6}};
constexpr double PairWeights[2][4] = {{-0.3, 1.0, 0.5, -0.2}, {-0.2, 0.5, 1.0, -0.3}};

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

} // namespace

namespace {

// A run of rows (first, rows) far off the cubic of its neighbours: the cubic's value at each row, and how far off the
// nearest of them lies.
struct Run
{
    int first = 0, rows = 0;
    double fitted[2] = {0, 0};
    double off = 0;
};

// The runs of one or two rows of i that lie far off their neighbours (LoneRows), each as found on its own.
std::vector<Run> runsOff(const std::vector<double>& e, const std::vector<double>& i, const std::vector<bool>& enabled,
                         const LoneRows::Limits& limits)
{
    const int n = int(std::min({e.size(), i.size(), enabled.size()}));
    const auto at = [&](int k) { return i[size_t(k)]; };
    const auto second = [&](int k) { return std::fabs(at(k - 1) - 2 * at(k) + at(k + 1)); };
    const double scale = 1.4826 / std::sqrt(6.0);
    const double logRatio = limits.ratio > 1 ? std::log(limits.ratio) : 0;
    std::vector<Run> found;
    for (int m = 1; m <= 2; ++m) {
        const auto& weights = m == 1 ? SingleWeights : PairWeights;
        for (int k = 2; k + m + 1 < n; ++k) {
            const double near[4] = {at(k - 2), at(k - 1), at(k + m), at(k + m + 1)};
            Run run{k, m};
            double off[2] = {0, 0}, least = HUGE_VAL;
            for (int t = 0; t < m; ++t) {
                for (int j = 0; j < 4; ++j)
                    run.fitted[t] += weights[t][j] * near[j];
                off[t] = at(k + t) - run.fitted[t];
                least = std::min(least, std::fabs(off[t]));
            }
            if (m == 2 && !(off[0] * off[1] > 0)) // a pair is off the same way
                continue;
            const double change = std::max({std::fabs(near[1] - near[0]), std::fabs(near[2] - near[1]),
                                            std::fabs(near[3] - near[2])});
            bool lone = false;
            if (least > limits.steps * change) {
                double wobble = 0; // the second differences a lone run leaves as they are
                for (int j : {k - 3, k - 2, k + m + 1, k + m + 2})
                    if (j >= 1 && j + 1 < n)
                        wobble = std::max(wobble, second(j));
                lone = least > limits.noise * scale * wobble;
            }
            if (!lone && logRatio > 0 && least > limits.ratioSteps * change) {
                const double sign = at(k) > 0 ? 1 : -1;
                bool oneSign = true;
                for (int j = k - 2; j <= k + m + 1; ++j)
                    oneSign = oneSign && sign * at(j) > 0;
                if (oneSign) {
                    double logs[4];
                    for (int j = 0; j < 4; ++j)
                        logs[j] = std::log(sign * near[j]);
                    lone = true;
                    for (int t = 0; t < m; ++t) {
                        double logFit = 0;
                        for (int j = 0; j < 4; ++j)
                            logFit += weights[t][j] * logs[j];
                        const double logOff = std::log(sign * at(k + t)) - logFit;
                        // as far off on the log scale, the same way as on the linear one
                        lone = lone && std::fabs(logOff) > logRatio && sign * logOff * off[t] > 0;
                    }
                }
            }
            if (!lone || !oneWay(e, k - 2, k + m + 1))
                continue;
            for (int j = k - 2; j <= k + m + 1; ++j)
                lone = lone && enabled[size_t(j)];
            if (!lone)
                continue;
            run.off = least;
            found.push_back(run);
        }
    }
    return found;
}

} // namespace

LoneRows LoneRows::of(const std::vector<double>& e, const std::vector<double>& i, const std::vector<bool>& enabled,
                      const Limits& limits)
{
    // A lone run takes the rows beside it off their own neighbours' cubic too: of runs whose rows lie within two
    // rows of each other, the one furthest off is taken, its rows set to the cubic's values, and the others judged
    // again (a few passes: each takes every run that no nearer one outdoes).
    const int n = int(std::min({e.size(), i.size(), enabled.size()}));
    std::vector<double> values(i.begin(), i.begin() + std::max(n, 0));
    std::vector<double> fit(values.size(), 0);
    std::vector<char> flagged(values.size(), 0);
    for (int pass = 0; pass < 4; ++pass) {
        const std::vector<Run> runs = runsOff(e, values, enabled, limits);
        std::vector<double> furthest(values.size(), 0); // the furthest off of the runs within two rows of a row
        for (const Run& r : runs)
            for (int j = std::max(0, r.first - 2); j < std::min(n, r.first + r.rows + 2); ++j)
                furthest[size_t(j)] = std::max(furthest[size_t(j)], r.off);
        std::vector<const Run*> taken;
        for (const Run& r : runs) {
            bool outdone = false;
            for (int j = std::max(0, r.first - 2); j < std::min(n, r.first + r.rows + 2); ++j)
                outdone = outdone || furthest[size_t(j)] > r.off;
            if (!outdone)
                taken.push_back(&r);
        }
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
