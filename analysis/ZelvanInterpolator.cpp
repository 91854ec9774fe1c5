#include "ZelvanInterpolator.h"

#include "AnalysisFrame.h"
#include "ZelvanTable.h"
#include "numeric/NevilleInterpolation.h"

#include <cmath>


namespace {
const AnalysisFrame::ClassErrors fail{ZelvanInterpolator::ClassName};
}

QObject* ZelvanInterpolator::DataSource() const { return m_source.data(); }

void ZelvanInterpolator::setDataSource(QObject* table)
{
    m_source = AnalysisFrame::tableOf(table);
    m_hold.reset(m_source); // a script's table stays while it is the data source
}

void ZelvanInterpolator::copyColumn(const QString& member, int column, int& index, std::vector<double>& copy)
{
    if (!m_source)
        fail(member, QStringLiteral("DataSource not yet set."));
    if (column < 0 || column >= AnalysisFrame::columnCountOf(*m_source))
        fail(member, QStringLiteral("Invalid column."));
    index = column;
    copy.clear(); // a failed copy leaves no stale column behind
    const auto values = AnalysisFrame::columnOf(*m_source, column);
    if (!values)
        fail(member, QStringLiteral("Unable to access number of arguments."));
    copy.assign(values->begin(), values->end());
}

void ZelvanInterpolator::setXColumn(int column) { copyColumn(QStringLiteral("put_XColumn"), column, m_xColumn, m_x); }

void ZelvanInterpolator::setYColumn(int column) { copyColumn(QStringLiteral("put_YColumn"), column, m_yColumn, m_y); }

float ZelvanInterpolator::Interpolate(float xValue) const
{
    const QString member = QStringLiteral("Interpolate");
    if (!m_source)
        fail(member, QStringLiteral("DataSource not yet set."));
    if (m_xColumn < 0)
        fail(member, QStringLiteral("XColumn not yet set."));
    if (m_yColumn < 0)
        fail(member, QStringLiteral("YColumn not yet set."));
    // Copies made from different sources, or a failed put, may leave columns that do not pair up.
    if (m_x.size() != m_y.size())
        fail(member, QStringLiteral("XColumn and YColumn hold different numbers of points."));
    if (m_x.empty())
        fail(member, QStringLiteral("The columns hold no points."));
    if (!std::isfinite(xValue)) // the polynomial has no value there
        fail(member, QStringLiteral("XValue must be finite."));
    const auto value = NevilleInterpolation::interpolate(m_x, m_y, xValue);
    if (!value)
        fail(member, QStringLiteral("Error calculating interpolated value."));
    return float(*value);
}
