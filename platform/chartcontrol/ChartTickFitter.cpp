#include "ChartTickFitter.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace ChartTickFitter {

bool labelsFit(const std::vector<double>& positions, const std::vector<double>& extents, double gap)
{
    const std::size_t n = std::min(positions.size(), extents.size());
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t a = order[k - 1], b = order[k];
        const double room = positions[b] - positions[a];
        if (room < (extents[a] + extents[b]) / 2 + gap)
            return false;
    }
    return true;
}

double labelExtent(const QFont& font, const QString& text, bool horizontal)
{
    const QFontMetricsF metrics(font);
    if (!horizontal)
        return metrics.height();
    return metrics.horizontalAdvance(text.trimmed());
}

double labelGap(const QFont& font, bool horizontal)
{
    const QFontMetricsF metrics(font);
    return horizontal ? std::max(6.0, metrics.height() * 0.8) : std::max(3.0, metrics.height() * 0.4);
}

double nextNiceStep(double step)
{
    if (!(step > 0) || !std::isfinite(step))
        return 1;
    const double exponent = std::floor(std::log10(step) + 1e-9);
    const double decade = std::pow(10.0, exponent);
    const double mantissa = step / decade;
    for (double next : {2.0, 5.0, 10.0})
        if (next > mantissa * (1 + 1e-9))
            return next * decade;
    return 20 * decade;
}

int nextDecadeStride(int stride)
{
    if (stride < 1)
        return 1;
    int decade = 1;
    while (stride >= 10 * decade)
        decade *= 10;
    const int mantissa = stride / decade;
    if (mantissa < 2)
        return 2 * decade;
    if (mantissa < 3)
        return 3 * decade;
    if (mantissa < 5)
        return 5 * decade;
    return 10 * decade;
}

double wholeStep(double step)
{
    double whole = 1;
    while (whole < step * (1 - 1e-9) && whole < 1e300)
        whole = nextNiceStep(whole);
    return whole;
}

} // namespace ChartTickFitter
