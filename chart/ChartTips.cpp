#include "ChartTips.h"

#include "ChartEnvironment.h"
#include "OptionsChart.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanFit.h"
#include "ZelvanFits.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "modZelvanChart.h"

#include <cmath>

namespace {

constexpr int TipLength = 250;
constexpr double Undefined = 1e308;
constexpr int AxisUnitLength = 3;
constexpr int TipUnitLength = 10;

QString unitsOf(const ZelvanChart& chart, int axis) { return chart.axisObject(axis)->units(); }

} // namespace

bool ChartTips::axisLabel(ChartAxis axis, double value, QString& text) const
{
    if (!ChartEnvironment::options().UseNiceNumbers())
        return false;
    // Ticks that should be zero but carry rounding noise show as zero.
    if (m_control.axisLogBase(axis) == 0 && m_control.axisStep(axis) / 10 > std::abs(value + 0.1 * value))
        value = 0;
    // An axis of whole numbers (cycles, counts) reads "1 #", not "1.000 #".
    // The ticks of a linear axis share one prefix; those of a logarithmic one span decades and keep their own.
    const bool linear = m_control.axisLogBase(axis) == 0;
    const auto [magnitude, distance] = m_control.axisTickSpan(axis);
    if (linear && m_control.wholeNumberAxis(axis))
        text = magnitude > 0 ? modZelvanChart::FormatWholeAxisTick(value, unitsOf(m_chart, int(axis)), AxisUnitLength, magnitude, distance)
                             : modZelvanChart::FormatWholeAxisValue(value, unitsOf(m_chart, int(axis)), AxisUnitLength);
    else if (linear && magnitude > 0)
        text = modZelvanChart::FormatAxisTick(value, unitsOf(m_chart, int(axis)), AxisUnitLength, magnitude, distance);
    else
        text = modZelvanChart::FormatAxisValue(value, int(axis), &m_chart, AxisUnitLength);
    return true;
}

bool ChartTips::tip(const ChartHit& hit, QPoint pixel, QString& text) const
{
    if (hit.hitClass == ChartHitClass::Plot) {
        const QPointF value = m_control.pixelToValue(QPointF(pixel));
        text = QStringLiteral("X=") + modZelvanChart::FormatAxisValue(value.x(), ZelvanAxis::X_AXIS, &m_chart, TipUnitLength)
             + QStringLiteral(", Y=")
             + modZelvanChart::FormatAxisValue(value.y(), ZelvanAxis::Y_AXIS, &m_chart, TipUnitLength);
        return true;
    }
    if (hit.hitClass != ChartHitClass::Point || hit.series < 0 || hit.series >= int(m_seriesTrace.size()))
        return false;
    const QList<ZelvanTrace*>& traces = m_chart.traces()->list();
    const int traceIndex = m_seriesTrace[size_t(hit.series)] - 1;
    if (traceIndex < 0 || traceIndex >= traces.size())
        return false;
    const int category = traces[traceIndex]->Category();
    if (category & ZelvanTrace::scFit)
        return fitTip(traceIndex, text);
    if (category & ZelvanTrace::scLine)
        return lineTip(traceIndex, m_control.seriesStyle(hit.series).legendText, text);
    if (category & (ZelvanTrace::scNormal | ZelvanTrace::scOverlay)) {
        text = pointTip(hit);
        return true;
    }
    return false;
}

bool ChartTips::fitTip(int traceIndex, QString& text) const
{
    const QList<ZelvanTrace*>& traces = m_chart.traces()->list();
    int position = 0;
    for (int i = 0; i < traceIndex; ++i)
        position += (traces[i]->Category() & ZelvanTrace::scFit) ? 1 : 0;
    const QList<ZelvanFit*>& fits = m_chart.fits()->list();
    if (position >= fits.size())
        return false;
    const ZelvanFit& fit = *fits[position];
    const QVariantList labels = fit.ParamLabels().toList();
    const QVariantList values = fit.ParamValues().toList();
    const QVariantList units = fit.ParamUnits().toList();
    const QVariantList errors = fit.ParamErrors().toList();
    QString parameters;
    for (int k = 0; k < labels.size(); ++k) {
        const QString unit = units.value(k).toString();
        parameters += QStringLiteral("\r\n") + labels[k].toString() + QStringLiteral(" = ")
                    + modZelvanChart::FormatValueWithUnits(values.value(k).toDouble(), unit);
        if (const double error = errors.value(k).toDouble(); error != 0)
            parameters += QStringLiteral(" ± ") + modZelvanChart::FormatValueWithUnits(error, unit);
    }
    const QString legend = traces[traceIndex]->LegendText();
    const QString name = fit.property("Name").toString();
    if (legend.size() + 2 + name.size() + parameters.size() > TipLength)
        text = (legend + QStringLiteral(" - Too many parameters to display")).left(TipLength);
    else
        text = (legend + parameters).left(TipLength);
    return true;
}

bool ChartTips::lineTip(int traceIndex, const QString& legend, QString& text) const
{
    const QList<ZelvanTrace*>& traces = m_chart.traces()->list();
    if (traces[traceIndex]->Category() != ZelvanTrace::scLine)
        return false;
    int position = 0;
    for (int i = 0; i < traceIndex; ++i)
        position += traces[i]->Category() == ZelvanTrace::scLine ? 1 : 0;
    const QList<ZelvanLine*>& lines = m_chart.lines()->list();
    if (position >= lines.size())
        return false;
    const ZelvanLine& line = *lines[position];
    const bool logX = m_chart.axisObject(ZelvanAxis::X_AXIS)->isLog();
    const bool logY = m_chart.axisObject(ZelvanAxis::Y_AXIS)->isLog();
    const QString xUnits = unitsOf(m_chart, ZelvanAxis::X_AXIS);
    const QString yUnits = unitsOf(m_chart, ZelvanAxis::Y_AXIS);
    QString slope, intercept;
    if (line.slope() == Undefined) {
        slope = QStringLiteral("N/A");
        intercept = QStringLiteral("\n\rIntercept = N/A");
    } else if (logX) {
        slope = logY ? modZelvanChart::FormatValueWithUnits(line.slope(), QStringLiteral("Decades/Decade"))
                     : modZelvanChart::FormatValueWithUnits(line.slope(), yUnits) + QStringLiteral("/Decade");
    } else {
        slope = (logY ? modZelvanChart::FormatValueWithUnits(line.slope(), QStringLiteral("Decades"))
                      : modZelvanChart::FormatValueWithUnits(line.slope(), yUnits))
              + QLatin1Char('/') + xUnits;
        intercept = QStringLiteral("\n\rIntercept = ") + modZelvanChart::FormatValueWithUnits(line.intercept(), yUnits);
    }
    text = (legend + QStringLiteral(":\n\rSlope = ") + slope + intercept).left(TipLength);
    return true;
}

QString ChartTips::pointTip(const ChartHit& hit) const
{
    const int yAxis = m_control.seriesStyle(hit.series).axis == ChartAxis::Y2 ? ZelvanAxis::Y2_AXIS : ZelvanAxis::Y_AXIS;
    const double x = m_control.pointX(hit.series, hit.point);
    const double y = m_control.pointY(hit.series, hit.point);
    return m_control.seriesStyle(hit.series).legendText + QStringLiteral(":\r\nX=")
         + modZelvanChart::FormatAxisValue(x, ZelvanAxis::X_AXIS, &m_chart, TipUnitLength) + QStringLiteral(", Y=")
         + modZelvanChart::FormatAxisValue(y, yAxis, &m_chart, TipUnitLength);
}
