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
    m_forcedDensity = -1;
    QCPAxisTicker::generate(range, locale, formatChar, precision, ticks, subTicks, tickLabels);
    if (!m_axis || !tickLabels || !m_axis->tickLabels())
        return;
    // Coarser and coarser until the labels fit or one label is left.
    for (int attempt = 0; attempt < MaxFitting && ticks.size() > 1 && !labelsFit(ticks, *tickLabels); ++attempt) {
        if (m_log && m_density > 0)
            m_forcedDensity = m_density - 1;
        else if (m_log)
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
    m_density = 0;
    if (range.lower <= 0 || range.upper <= 0)
        return ticks;
    const int first = int(std::floor(std::log10(range.lower)));
    const int last = int(std::ceil(std::log10(range.upper)));
    const double decades = std::log10(range.upper / range.lower);
    m_density = m_forcedDensity >= 0 ? m_forcedDensity : decades < 0.7 ? 2 : decades < 3.01 ? 1 : 0;
    if (m_density > 0) {
        static const QVector<double> oneTwoFive{1, 2, 5}, whole{1, 2, 3, 4, 5, 6, 7, 8, 9};
        const QVector<double>& mantissas = m_density == 2 ? whole : oneTwoFive;
        for (int e = first; e <= last; ++e)
            for (double m : mantissas)
                ticks << m * std::pow(10.0, e);
        return ticks;
    }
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
        const double a = ticks[i], b = ticks[i + 1];
        if (b / a > 10.5) {
            // Decades without a label: a minor tick at each of them.
            for (double decade = a * 10; decade < b / 1.5; decade *= 10)
                result << decade;
            continue;
        }
        // The whole mantissas between two labels of one decade, or of a decade and the next.
        const double decade = std::pow(10.0, std::floor(std::log10(a) + 1e-9));
        for (double scale : {decade, decade * 10})
            for (int m = 1; m <= 9; ++m)
                if (const double v = m * scale; v > a * 1.0001 && v < b / 1.0001)
                    result << v;
    }
    return result;
}

QString ChartAxisTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision)
{
    const QString text = QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    return m_labelHook ? m_labelHook(tick, text) : text;
}

QVector<QString> ChartAxisTicker::createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                                   int precision)
{
    m_labelMagnitude = 0;
    m_labelDistance = 0;
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        m_labelMagnitude = std::max(m_labelMagnitude, std::abs(ticks[i]));
        if (i > 0 && (m_labelDistance == 0 || std::abs(ticks[i] - ticks[i - 1]) < m_labelDistance))
            m_labelDistance = std::abs(ticks[i] - ticks[i - 1]);
    }
    return QCPAxisTicker::createLabelVector(ticks, locale, formatChar, precision);
}
