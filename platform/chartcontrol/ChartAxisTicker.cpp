#include "ChartAxisTicker.h"

#include "ChartTickFitter.h"

#include <cmath>

namespace {
// More ticks than this on one axis means the step does not suit the range; the ticker then chooses.
constexpr double MaxTicks = 500;
constexpr int MaxSubTicks = 50;
// Coarser steps tried before the labels are left as they are (a step 10^12 times the first one).
constexpr int MaxFitting = 40;
} // namespace

void ChartAxisTicker::configure(double step, double minorStep, bool logarithmic)
{
    m_step = std::isfinite(step) && step > 0 ? step : 0;
    m_minorStep = std::isfinite(minorStep) && minorStep > 0 ? minorStep : 0;
    m_log = logarithmic;
}

void ChartAxisTicker::setFitting(const QCPAxis* axis, bool wholeNumbers)
{
    m_axis = axis;
    m_whole = wholeNumbers;
}

void ChartAxisTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                               QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels)
{
    m_forcedStep = 0;
    m_forcedStride = 0;
    QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
    if (!m_axis || !tickLabels || !m_axis->tickLabels())
        return;
    // Coarser and coarser until the labels fit or one label is left.
    for (int attempt = 0; attempt < MaxFitting && ticks.size() > 1 && !labelsFit(ticks, *tickLabels); ++attempt) {
        if (m_log)
            m_forcedStride = ChartTickFitter::nextDecadeStride(std::max(1, m_forcedStride));
        else
            m_forcedStep = ChartTickFitter::nextNiceStep(m_lastStep);
        QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
    }
}

bool ChartAxisTicker::labelsFit(const QVector<double>& ticks, const QVector<QString>& labels) const
{
    if (ticks.size() < 2 || ticks.size() != labels.size())
        return true;
    const bool horizontal = m_axis->orientation() == Qt::Horizontal;
    const QFont font = m_axis->tickLabelFont();
    std::vector<double> positions, extents;
    positions.reserve(std::size_t(ticks.size()));
    extents.reserve(std::size_t(ticks.size()));
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        positions.push_back(m_axis->coordToPixel(ticks[i]));
        extents.push_back(ChartTickFitter::labelExtent(font, labels[i], horizontal));
    }
    return ChartTickFitter::labelsFit(positions, extents, ChartTickFitter::labelGap(font, horizontal));
}

double ChartAxisTicker::getTickStep(const QCPRange& range)
{
    double step = 0;
    if (m_forcedStep > 0)
        step = m_forcedStep;
    else if (m_step > 0 && range.size() / m_step <= MaxTicks)
        step = m_step;
    else
        step = QCPAxisTicker::getTickStep(range);
    if (m_whole && !m_log)
        step = ChartTickFitter::wholeStep(step);
    m_lastStep = step;
    return step;
}

int ChartAxisTicker::getSubTickCount(double tickStep)
{
    if (m_log)
        return 8;
    double minor = m_forcedStep > 0 ? 0 : m_minorStep;
    if (m_whole) {
        // Minor ticks of whole numbers stand on whole numbers: none between 1 and 2.
        minor = std::max(1.0, minor > 0 ? std::round(minor) : tickStep / 5);
        while (std::fmod(tickStep, minor) > 1e-9 && minor < tickStep)
            minor += 1;
    }
    if (minor > 0 && tickStep > 0) {
        const double count = std::round(tickStep / minor) - 1;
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
    const int stride = std::max({1, (last - first) / 12 + 1, m_forcedStride});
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
        if (ticks[i + 1] / ticks[i] > 10.5) {
            // Decades without a label: a minor tick at each of them.
            for (double decade = ticks[i] * 10; decade < ticks[i + 1] / 1.5; decade *= 10)
                result << decade;
            continue;
        }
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
