/*
 * Fits an unweighted straight line to a range of two table columns for scripts. SetDataSource
 * copies both columns, converted to log10 of the magnitude on a logarithmic axis, together with
 * their prompts and units. Fit and FitEx then validate the row range through regress and evaluate
 * the line at two X values in lineTable. They return those two points as a table. Slope, ICept and
 * r are overwritten only by a fit that gets as far as building its table, so they describe the
 * last such fit.
 */
#include "ZelvanLinFit.h"

#include "ZelvanTable.h"
#include "numeric/LineRegression.h"

#include <cmath>


namespace {

const AnalysisFrame::ClassErrors fail{ZelvanLinFit::ClassName};

std::vector<double> axisValues(const std::vector<float>& column, bool logarithmic)
{
    std::vector<double> values(column.size());
    // The log passes through float, so stored values carry float precision; 100 becomes 2 and
    // -0.01 becomes -2, the sign being dropped.
    for (size_t i = 0; i < column.size(); ++i)
        values[i] = logarithmic ? double(float(std::log10(std::fabs(double(column[i]))))) : double(column[i]);
    return values;
}

} // namespace

void ZelvanLinFit::SetDataSource(QObject* object, int xColumn, int yColumn, const QVariant& xLog,
                                 const QVariant& yLog)
{
    const QString member = QStringLiteral("SetDataSource");
    ZelvanTable* table = AnalysisFrame::tableOf(object);
    if (!table)
        fail(member, QStringLiteral("Table not available."));
    const int columns = AnalysisFrame::columnCountOf(*table);
    if (xColumn < 0 || xColumn >= columns)
        fail(member, QStringLiteral("Invalid X Column."));
    if (yColumn < 0 || yColumn >= columns)
        fail(member, QStringLiteral("Invalid Y Column."));

    const QStringList prompts = table->ColumnPrompts();
    const QStringList units = table->ColumnUnits();
    // QStringList::value gives an empty string for an index the list lacks, so a table with fewer
    // prompts or units than columns still yields two entries.
    m_prompts = QStringList{prompts.value(xColumn), prompts.value(yColumn)};
    m_units = QStringList{units.value(xColumn), units.value(yColumn)};

    const auto x = AnalysisFrame::columnOf(*table, xColumn);
    const auto y = AnalysisFrame::columnOf(*table, yColumn);
    m_xLog = AnalysisFrame::isVbTrue(xLog);
    m_yLog = AnalysisFrame::isVbTrue(yLog);
    if (!x || !y || x->size() != y->size())
        fail(member, QStringLiteral("Unable to access number of arguments."));
    // The X and Y values are replaced together, so they always describe arrays of one length.
    m_x = axisValues(*x, m_xLog);
    m_y = axisValues(*y, m_yLog);
    m_haveData = true;
}

struct ZelvanLinFit::Line
{
    double slope, intercept, r;
};

ZelvanLinFit::Line ZelvanLinFit::regress(int lowerLimit, int upperLimit, const double* calc)
{
    const QString member = QStringLiteral("Fit");
    if (!m_haveData)
        fail(member, QStringLiteral("Datasource X Data not set."));
    const int n = int(m_x.size());
    if (lowerLimit < 0 || lowerLimit >= n)
        fail(member, QStringLiteral("Invalid LowerLimit."));
    if (calc && !(std::isfinite(calc[0]) && std::isfinite(calc[1]))) // the line drawn to them would not be
        fail(member, QStringLiteral("Calc1 and Calc2 must be finite."));
    // log10 of 0 is minus infinity, so a zero end cannot be placed on a logarithmic X axis.
    if (calc && m_xLog && (calc[0] == 0 || calc[1] == 0))
        fail(member, QStringLiteral("Cannot calculate zeros on a Log scale."));
    if (upperLimit < lowerLimit || upperLimit >= n)
        fail(member, QStringLiteral("Invalid UpperLimit."));
    // The limits are inclusive: 2 and 5 fit the 4 rows 2, 3, 4 and 5.
    const size_t count = size_t(upperLimit - lowerLimit + 1);
    const auto line = LineRegression::fit(std::span(m_x).subspan(size_t(lowerLimit), count),
                                          std::span(m_y).subspan(size_t(lowerLimit), count));
    if (!line)
        fail(member, QStringLiteral("X values of the range must not all be equal."));
    return Line{line->slope, line->intercept, line->r};
}

ZelvanTable* ZelvanLinFit::lineTable(int lowerLimit, int upperLimit, double x1, double x2, bool atCalcValues)
{
    const double ends[2] = {x1, x2};
    const Line line = regress(lowerLimit, upperLimit, atCalcValues ? ends : nullptr);
    FloatArray2D points(2, 2);
    for (int row = 0; row < 2; ++row) {
        // On a logarithmic X axis the line is evaluated at log10 of the magnitude and drawn at the magnitude.
        double at = ends[row];
        double drawnX = ends[row];
        if (m_xLog) {
            // Fit passes ends taken from m_x, already in log units, so only FitEx values need the
            // log. FitEx with -100 is evaluated at 2 and drawn at 100, while Fit with an end of 2
            // is drawn at 10^2 = 100.
            at = atCalcValues ? std::log10(std::fabs(ends[row])) : ends[row];
            drawnX = atCalcValues ? std::fabs(ends[row]) : std::pow(10.0, ends[row]);
        }
        double value = line.intercept + line.slope * at;
        if (m_yLog)
            value = std::pow(10.0, value);
        points.at(0, row) = float(drawnX);
        points.at(1, row) = float(value);
    }
    ZelvanTable* table = AnalysisFrame::resultTable(
        ClassName, QStringLiteral("Fit"),
        {QStringLiteral("Line"), QStringLiteral("Linear Fit"), {QStringLiteral("COL0"), QStringLiteral("COL1")},
         m_prompts, m_units},
        points);
    m_slope = line.slope;
    // On a logarithmic Y axis the intercept is reported in data units: a fitted intercept of 1
    // gives ICept 10.
    m_intercept = m_yLog ? std::pow(10.0, line.intercept) : line.intercept;
    m_r = line.r;
    return table;
}

ZelvanTable* ZelvanLinFit::Fit(int lowerLimit, int upperLimit)
{
    const int n = int(m_x.size());
    // An out-of-range limit gives 0 here only to keep the indexing in bounds; regress checks both
    // limits before these ends are used.
    const double x1 = lowerLimit >= 0 && lowerLimit < n ? m_x[size_t(lowerLimit)] : 0;
    const double x2 = upperLimit >= 0 && upperLimit < n ? m_x[size_t(upperLimit)] : 0;
    return lineTable(lowerLimit, upperLimit, x1, x2, false);
}

ZelvanTable* ZelvanLinFit::FitEx(int lowerLimit, int upperLimit, double calc1, double calc2)
{
    return lineTable(lowerLimit, upperLimit, calc1, calc2, true);
}
