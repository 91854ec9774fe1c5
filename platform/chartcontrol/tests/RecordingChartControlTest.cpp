#include <gtest/gtest.h>

#include <QPainter>

#include "RecordingChartControl.h"

namespace {

struct Listener : ChartControlListener
{
    QStringList calls;
    void paintStarting(const ChartPaintInfo&) override { calls << "paintStarting"; }
    void prePaint(QPainter&, const ChartPaintInfo&) override { calls << "prePaint"; }
    void postPaint(QPainter&, const ChartPaintInfo&) override { calls << "postPaint"; }
    void paintFinished(const ChartPaintInfo&) override { calls << "paintFinished"; }
    void annotationCreated(int id) override { calls << QStringLiteral("created %1").arg(id); }
    void annotationDeleted(int id) override { calls << QStringLiteral("deleted %1").arg(id); }
    void annotationSelectionChanged() override { calls << "selection"; }
};

} // namespace

TEST(RecordingChartControl, RecordsEveryOperationInOrderAndAnswersWhatWasSet)
{
    RecordingChartControl chart;
    chart.openData(2, 3);
    chart.setPoint(1, 2, 4.5, 1e308);
    chart.closeData();
    chart.setAxisMin(ChartAxis::X, 1.5);
    chart.setAxisLogBase(ChartAxis::Y2, 10);
    chart.setTitle(ChartTitlePlace::Top, QStringLiteral("Tafel"));
    chart.setGap(ChartSide::Left, 40);
    ChartSeriesStyle style;
    style.axis = ChartAxis::Y2;
    style.legendText = QStringLiteral("I");
    chart.setSeriesStyle(1, style);

    EXPECT_EQ(chart.operations().mid(0, 7),
              QStringList({"openData(2, 3)", "setPoint(1, 2, 4.5, 1e+308)", "closeData()", "setAxisMin(X, 1.5)",
                           "setAxisLogBase(Y2, 10)", "setTitle(Top, \"Tafel\")", "setGap(Left, 40)"}));
    EXPECT_EQ(chart.operations({"setSeriesStyle"}).size(), 1);
    EXPECT_EQ(chart.seriesCount(), 2);
    EXPECT_EQ(chart.pointX(1, 2), 4.5);
    EXPECT_EQ(chart.pointY(0, 0), ChartHiddenValue); // opened points start hidden
    EXPECT_EQ(chart.axisMin(ChartAxis::X), 1.5);
    EXPECT_EQ(chart.axisLogBase(ChartAxis::Y2), 10);
    EXPECT_EQ(chart.title(ChartTitlePlace::Top), "Tafel");
    EXPECT_EQ(chart.gap(ChartSide::Left), 40);
    EXPECT_EQ(chart.seriesStyle(1), style);
}

TEST(RecordingChartControl, MapsValuesLinearlyOverThePlotRectangle)
{
    RecordingChartControl chart;
    chart.setClientSize(QSize(230, 180)); // plot from (90, 30) to (189, 129): 100 x 100 pixels
    chart.setAxisMin(ChartAxis::X, 0);
    chart.setAxisMax(ChartAxis::X, 10);
    chart.setAxisMin(ChartAxis::Y, -5);
    chart.setAxisMax(ChartAxis::Y, 5);
    EXPECT_EQ(chart.valueToPixel(0, -5), QPointF(90, 130));
    EXPECT_EQ(chart.valueToPixel(10, 5), QPointF(190, 30));
    EXPECT_EQ(chart.pixelToValue(QPointF(140, 80)), QPointF(5, 0));

    chart.setAxisMin(ChartAxis::X, 10); // reversed
    chart.setAxisMax(ChartAxis::X, 0);
    EXPECT_EQ(chart.valueToPixel(10, 0).x(), 90);
    chart.zoomTo(2, 0, 4, 1);
    EXPECT_EQ(chart.valueToPixel(2, 0), QPointF(90, 130));
    EXPECT_EQ(chart.visibleRange(ChartAxis::X), std::make_pair(2.0, 4.0));
    chart.setZoomTool(false);
    EXPECT_EQ(chart.visibleRange(ChartAxis::X), std::make_pair(0.0, 10.0));
}

TEST(RecordingChartControl, HitsTheNearestShownPoint)
{
    RecordingChartControl chart;
    chart.openData(1, 3);
    chart.setSeriesData(0, {1, 5, 9}, {1, ChartHiddenValue, 9});
    chart.closeData();
    const QPoint atHidden = chart.valueToPixel(5, 5).toPoint();
    EXPECT_EQ(chart.hitTest(atHidden).hitClass, ChartHitClass::Plot);
    const ChartHit hit = chart.hitTest(chart.valueToPixel(9, 9).toPoint() + QPoint(2, 1));
    EXPECT_EQ(hit.hitClass, ChartHitClass::Point);
    EXPECT_EQ(hit.point, 2);
    EXPECT_EQ(chart.hitTest(QPoint(10, 200)).hitClass, ChartHitClass::YAxis);
}

TEST(RecordingChartControl, RunsPaintHooksAndAnnotationEventsForTheListener)
{
    RecordingChartControl chart;
    Listener listener;
    chart.setListener(&listener);
    chart.simulatePaint();
    const int id = chart.addAnnotationLine({QPoint(10, 10), QPoint(50, 30), Qt::blue, QString()});
    EXPECT_EQ(chart.annotationAt(QPoint(30, 20)), id);
    chart.selectAnnotation(id);
    chart.removeAnnotation(id);
    EXPECT_EQ(listener.calls, QStringList({"paintStarting", "prePaint", "postPaint", "paintFinished",
                                           QStringLiteral("created %1").arg(id), "selection",
                                           QStringLiteral("deleted %1").arg(id)}));
    EXPECT_EQ(chart.annotationCount(), 0);
    EXPECT_TRUE(chart.selectedAnnotations().empty());
}
