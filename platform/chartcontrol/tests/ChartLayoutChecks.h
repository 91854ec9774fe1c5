#pragma once
// Checks of a chart control's layout: what overlaps what. Each finding is a line of text naming the two
// things, empty when the layout is clean.
#include "ChartLayoutBoxes.h"
#include "ChartLegendPlacer.h"

#include <QString>
#include <QStringList>

namespace ChartLayoutChecks {

inline QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x(), 0, 'f', 1).arg(r.y(), 0, 'f', 1).arg(r.width(), 0, 'f', 1).arg(r.height(), 0, 'f', 1);
}

// Two boxes overlap when they share more than a hair (half a pixel each way is antialiasing, not overlap).
inline bool overlap(const QRectF& a, const QRectF& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QRectF common = a.intersected(b);
    return common.width() > 0.5 && common.height() > 0.5;
}

inline QStringList findings(const ChartLayoutBoxes& b)
{
    static const char* axisNames[] = {"Y", "Y2", "X"};
    static const char* placeNames[] = {"left title", "right title", "top title", "bottom title"};
    struct Named
    {
        QRectF box;
        QString name;
    };
    std::vector<Named> texts;
    for (int a = 0; a < 3; ++a)
        for (std::size_t i = 0; i < b.tickLabels[a].size(); ++i)
            texts.push_back({b.tickLabels[a][i], QStringLiteral("%1 label \"%2\"").arg(QLatin1String(axisNames[a]), b.tickTexts[a].value(qsizetype(i)))});
    for (int p = 0; p < 4; ++p)
        if (!b.titles[p].isEmpty())
            texts.push_back({b.titles[p], QStringLiteral("%1 \"%2\"").arg(QLatin1String(placeNames[p]), b.titleLines[p].join(u'|'))});
    if (!b.legend.isEmpty())
        texts.push_back({b.legend, QStringLiteral("legend")});
    QStringList found;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (overlap(texts[i].box, texts[j].box))
                found << texts[i].name + QStringLiteral(" over ") + texts[j].name + u' ' + rectText(texts[i].box) + u' ' + rectText(texts[j].box);
    const QRectF client(b.client);
    for (int p = 0; p < 4; ++p)
        if (!b.titles[p].isEmpty() && !client.adjusted(-0.5, -0.5, 0.5, 0.5).contains(b.titles[p]))
            found << QStringLiteral("%1 cut at the chart's edge %2").arg(QLatin1String(placeNames[p]), rectText(b.titles[p]));
    if (!b.legend.isEmpty()) {
        const QRectF legend = b.legend.adjusted(1, 1, -1, -1);
        for (const QPointF& p : b.points)
            if (legend.contains(p)) {
                found << QStringLiteral("legend over the point (%1,%2)").arg(p.x()).arg(p.y());
                break;
            }
        // Only what is drawn: the parts of lines inside the plot, where a legend inside it stands.
        const QRectF plot(b.plot);
        const QRectF inPlot = legend.intersected(plot);
        for (const QPolygonF& line : b.lines)
            for (qsizetype i = 0; !inPlot.isEmpty() && i + 1 < line.size(); ++i)
                if (ChartLegendPlacer::segmentTouches(line[i], line[i + 1], inPlot)) {
                    found << QStringLiteral("legend over a line at (%1,%2)").arg(line[i].x()).arg(line[i].y());
                    i = line.size();
                }
        for (const QRectF& box : b.boxes)
            if (overlap(legend, box))
                found << QStringLiteral("legend over a marker or label drawn at %1").arg(rectText(box));
    }
    return found;
}

} // namespace ChartLayoutChecks
