#include "ChartAxisTicker.h"

#include <cmath>

namespace {
// More ticks than this on one axis means the step does not suit the range; the ticker then chooses.
constexpr double MaxTicks = 500;
constexpr int MaxSubTicks = 50;
} // namespace

void ChartAxisTicker::configure(double step, double minorStep, bool logarithmic)
{
    m_step = std::isfinite(step) && step > 0 ? step : 0;
    m_minorStep = std::isfinite(minorStep) && minorStep > 0 ? minorStep : 0;
    m_log = logarithmic;
}

double ChartAxisTicker::getTickStep(const QCPRange& range)
{
    if (m_step > 0 && range.size() / m_step <= MaxTicks)
        return m_step;
    return QCPAxisTicker::getTickStep(range);
}

int ChartAxisTicker::getSubTickCount(double tickStep)
{
    if (m_log)
        return 8;
    if (m_minorStep > 0 && tickStep > 0) {
        const double count = std::round(tickStep / m_minorStep) - 1;
        if (count >= 0 && count <= MaxSubTicks)
            return int(count);
    }
    return QCPAxisTicker::getSubTickCount(tickStep);
}

QVector<double> ChartAxisTicker::createTickVector(double tickStep, const QCPRange& range)
{
    if (!m_log) {
        // Ticks that miss an end of the range or zero by rounding alone are put on it, so that they stay.
        QVector<double> ticks = QCPAxisTicker::createTickVector(tickStep, range);
        const double noise = std::abs(tickStep) * 1e-9;
        for (double& tick : ticks) {
            for (double exact : {range.lower, range.upper, 0.0})
                if (std::abs(tick - exact) < noise)
                    tick = exact;
        }
        return ticks;
    }
    QVector<double> ticks;
    if (range.lower <= 0 || range.upper <= 0)
        return ticks;
    const int first = int(std::floor(std::log10(range.lower)));
    const int last = int(std::ceil(std::log10(range.upper)));
    // Every decade while they fit; otherwise every n-th.
    const int stride = std::max(1, (last - first) / 12 + 1);
    for (int e = first - (first % stride + stride) % stride; e <= last; e += stride)
        ticks << std::pow(10.0, e);
    return ticks;
}

QVector<double> ChartAxisTicker::createSubTickVector(int subTickCount, const QVector<double>& ticks)
{
    if (!m_log)
        return QCPAxisTicker::createSubTickVector(subTickCount, ticks);
    QVector<double> result;
    for (int i = 0; i + 1 < ticks.size(); ++i) {
        if (ticks[i + 1] / ticks[i] > 10.5)
            continue; // decades skipped: no minor ticks between
        for (int m = 2; m <= 9; ++m)
            result << ticks[i] * m;
    }
    return result;
}

QString ChartAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision)
{
    const QString text = QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    return m_labelHook ? m_labelHook(tick, text) : text;
}
