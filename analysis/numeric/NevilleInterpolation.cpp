/*
 * Builds Neville's tableau column by column in the correction arrays c and d. It starts from the y
 * of the nearest x and adds one correction per column.
 */
#include "NevilleInterpolation.h"

#include <cmath>
#include <vector>

namespace NevilleInterpolation {

std::optional<double> interpolate(std::span<const double> x, std::span<const double> y, double at)
{
    const size_t n = x.size();
    if (n == 0 || y.size() != n)
        return std::nullopt;
    size_t nearest = 0;
    for (size_t i = 1; i < n; ++i)
        if (std::fabs(at - x[i]) < std::fabs(at - x[nearest]))
            nearest = i;
    std::vector<double> c(y.begin(), y.end());
    std::vector<double> d(y.begin(), y.end());
    double value = y[nearest];
    // ns counts from 1 as the tableau's path does; 0 means "above the first point".
    long ns = long(nearest);
    for (size_t m = 1; m < n; ++m) {
        for (size_t i = 0; i < n - m; ++i) {
            const double ho = x[i] - at;
            const double hp = x[i + m] - at;
            const double den = ho - hp;
            if (den == 0)
                return std::nullopt;
            const double w = (c[i + 1] - d[i]) / den;
            d[i] = hp * w;
            c[i] = ho * w;
        }
        // Takes c while ns lies in the upper half of the remaining entries; otherwise it moves up
        // and takes d. Example: x = {0, 1, 2}, y = {0, 1, 4} at 1.5 gives nearest 1 and value 1,
        // then adds d[0] = 0.5 and then c[0] = 0.75, giving 2.25.
        if (2 * ns < long(n - m)) {
            value += c[size_t(ns)];
        } else {
            --ns;
            value += d[size_t(ns)];
        }
    }
    return value;
}

} // namespace NevilleInterpolation
