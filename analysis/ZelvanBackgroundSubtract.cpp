#include "ZelvanBackgroundSubtract.h"

#include "AnalysisFrame.h"
#include "ZelvanTable.h"


namespace {
const AnalysisFrame::ClassErrors fail{ZelvanBackgroundSubtract::ClassName};
constexpr size_t WindowPoints = 4;
} // namespace

ZelvanBackgroundSubtract::Columns ZelvanBackgroundSubtract::take(const QString& member, QObject* object, int xColumn,
                                                                 int yColumn, int vertex1, int vertex2) const
{
    Columns c;
    c.table = AnalysisFrame::tableOf(object);
    if (!c.table)
        fail(member, QStringLiteral("Table not available."));
    const int columns = AnalysisFrame::columnCountOf(*c.table);
    if (xColumn < 0 || xColumn >= columns)
        fail(member, QStringLiteral("Invalid X Column."));
    if (yColumn < 0 || yColumn >= columns)
        fail(member, QStringLiteral("Invalid Y Column."));
    auto x = AnalysisFrame::columnOf(*c.table, xColumn);
    auto y = AnalysisFrame::columnOf(*c.table, yColumn);
    if (!x || !y || x->size() != y->size())
        fail(member, QStringLiteral("Unable to access number of arguments."));
    if (vertex1 < 0 || vertex2 < vertex1)
        fail(member, QStringLiteral("Invalid Vertex1 value."));
    if (size_t(vertex2) > x->size())
        fail(member, QStringLiteral("Invalid Vertex2 value."));
    c.x = std::move(*x);
    c.y = std::move(*y);
    return c;
}

void ZelvanBackgroundSubtract::SetBackground(QObject* table, int xColumn, int yColumn, int vertex1, int vertex2)
{
    const QString member = QStringLiteral("SetBackground");
    const Columns c = take(member, table, xColumn, yColumn, vertex1, vertex2);
    auto segments = BackgroundCurve::cut(c.x, c.y, vertex1, vertex2);
    for (size_t s = 0; s < segments.size(); ++s)
        if (!segments[s].empty() && segments[s].size() < WindowPoints)
            fail(member, QStringLiteral("Background segment %1 has fewer than four points.").arg(s + 1));
    m_background = std::move(segments);
}

ZelvanTable* ZelvanBackgroundSubtract::Subtract(QObject* table, int xColumn, int yColumn, int vertex1, int vertex2)
{
    const QString member = QStringLiteral("Subtract");
    if (!m_background)
        fail(member, QStringLiteral("Background X Data not set."));
    const Columns c = take(member, table, xColumn, yColumn, vertex1, vertex2);

    FloatArray2D data;
    try {
        data = c.table->Array();
    } catch (const AutomationError&) {
        fail(member, QStringLiteral("Unable to access YData safearray."));
    }
    if (data.rows != int(c.y.size()))
        fail(member, QStringLiteral("Unable to access YData safearray."));

    const BackgroundCurve::Outcome outcome = BackgroundCurve::subtract(*m_background, c.x, c.y, vertex1, vertex2);
    if (!outcome.failure.empty())
        fail(member, QString::fromStdString(outcome.failure));
    for (int row = 0; row < data.rows; ++row)
        data.at(yColumn, row) = outcome.y[size_t(row)];
    return AnalysisFrame::resultTable(ClassName, member, AnalysisFrame::layoutOf(*c.table), data);
}
