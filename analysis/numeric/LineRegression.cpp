/*
 * Works in two passes in long double: the sums and means first, then the deviations from the
 * means. The deviations avoid subtracting large raw sums from each other.
 */
#include "LineRegression.h"

#include <cmath>

namespace LineRegression {

std::optional<Line> fit(std::span<const double> x, std::span<const double> y)
{
    const size_t m = x.size();
    if (m == 0 || y.size() != m)
        return std::nullopt;
    long double sx = 0, sy = 0;
    for (size_t i = 0; i < m; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const long double meanX = sx / m, meanY = sy / m;
    long double stt = 0, sty = 0, syy = 0, sxy = 0;
    for (size_t i = 0; i < m; ++i) {
        const long double t = x[i] - meanX;
        const long double u = y[i] - meanY;
        stt += t * t;
        sty += t * y[i];
        syy += u * u;
        sxy += t * u;
    }
    if (stt == 0)
        return std::nullopt;
    Line line;
    line.slope = double(sty / stt);
    // The intercept is ȳ − x̄·b, taken from the sums: x = {0, 1, 2} and y = {1, 3, 5} give stt 2,
    // sty 4, slope 2 and intercept (9 − 6)/3 = 1.
    line.intercept = double((sy - sx * line.slope) / m);
    line.r = double(sxy / (std::sqrt(stt * syy) + 1e-20L));
    return line;
}

} // namespace LineRegression
