#include "CurvePointSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CurvePointSearch {
namespace {

constexpr double Epsilon = 2.22044604925031e-16;

bool nearer(double d, double best) { return d + d * Epsilon < best; }

} // namespace

int nearestPoint(const QList<float>& values, double v)
{
    if (values.isEmpty())
        return -1;
    int best = 0;
    double bestDistance = std::abs(v - double(values[0]));
    if (std::isnan(bestDistance)) // a point without a value is never the nearest
        bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 1; i < values.size(); ++i) {
        const double d = std::abs(v - double(values[i]));
        if (nearer(d, bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<int> nearestPoints(const QList<float>& values, double v, int count)
{
    struct Slot
    {
        int index = -1;
        double distance = std::numeric_limits<double>::infinity();
    };
    std::vector<Slot> best(size_t(std::max(count, 0)));
    for (int i = 0; i < values.size(); ++i) {
        const double d = std::abs(v - double(values[i]));
        for (size_t k = 0; k < best.size(); ++k) {
            if (!nearer(d, best[k].distance))
                continue;
            best.insert(best.begin() + qsizetype(k), Slot{i, d});
            best.pop_back();
            break;
        }
    }
    std::vector<int> result;
    for (const Slot& slot : best)
        if (slot.index >= 0)
            result.push_back(slot.index);
    return result;
}

} // namespace CurvePointSearch
