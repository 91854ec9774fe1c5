// The layout of the chart control keeps its texts apart: tick labels, titles and the legend never overlap
// one another, and the legend covers no drawn point or line, on screen and in print, at sizes from a
// thumbnail to a page.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <optional>

#include "ChartLayoutChecks.h"
#include "ChartPlotControl.h"
#include "ChartTickFitter.h"
#include "ChartTitleFitter.h"

namespace {

// Labels as the chart writes them: four significant digits, a blank and the units ("200.0 ohm").
class UnitsLabels : public ChartControlListener
{
public:
    bool axisLabel(ChartAxis axis, double value, QString& text) override
    {
        if (axis == ChartAxis::X && wholeX) {
            text = QString::number(value, 'f', 3) + QStringLiteral(" #");
            return true;
        }
        const double magnitude = std::abs(value) > 0 ? std::floor(std::log10(std::abs(value))) : 0;
        const int decimals = std::clamp(3 - int(magnitude) % 3 - (magnitude < 0 ? -0 : 0), 1, 3);
        text = QString::number(value, 'f', decimals) + u' ' + units[int(axis)];
        return true;
    }
    // The owner's mark as a chart draws a found peak: a dot, a dotted line down to the X axis, the label beside.
    void drawnOverPlot(std::vector<QPolygonF>& lines, std::vector<QRectF>& boxes) override
    {
        if (!markAt)
            return;
        const QPointF dot = control->valueToPixel(markAt->x(), markAt->y());
        const QPointF foot = control->valueToPixel(markAt->x(), 0);
        boxes.emplace_back(dot - QPointF(5, 5), QSizeF(10, 10));
        boxes.emplace_back(QPointF(dot.x() + 5, (dot.y() + foot.y()) / 2), QSizeF(90, 16));
        lines.push_back(QPolygonF({dot, foot}));
    }
    QString units[3] = {QStringLiteral("mV"), QStringLiteral("°"), QStringLiteral("ohm")};
    bool wholeX = false;
    ChartControl* control = nullptr;
    std::optional<QPointF> markAt;
};

struct Case
{
    const char* name;
    QSize size;
    bool logX, logY;
    double x0, x1, y0, y1; // axis ranges
    double xStep;          // the step the chart asks for (0: the control's own)
    bool wholeX;           // X values are whole numbers
    bool y2;               // a second curve on the Y2 axis
    const char* title;
    QStringList legend;    // one series per text
    bool fillCorners;      // data also in every corner of the plot
    bool ownerMark;        // the owner marks a point in the top left, a label beside it and a line down from it
};

void load(ChartPlotControl& control, const Case& c)
{
    const int series = std::max<int>(1, int(c.legend.size())) + (c.y2 ? 1 : 0);
    const int points = 60;
    control.openData(series, points + (c.fillCorners ? 4 : 0));
    const auto along = [&](double a, double b, double t, bool log) {
        return log ? std::pow(10.0, std::log10(a) + (std::log10(b) - std::log10(a)) * t) : a + (b - a) * t;
    };
    for (int s = 0; s < series; ++s) {
        std::vector<double> x, y;
        for (int i = 0; i < points; ++i) {
            const double t = double(i) / (points - 1);
            double xv = along(c.x0, c.x1, t, c.logX);
            if (c.wholeX)
                xv = std::round(c.x0 + 1 + (c.x1 - c.x0 - 2) * t);
            // Curves that rise across the plot, apart from each other.
            const double u = std::clamp(0.1 + 0.8 * t * t + 0.05 * s, 0.0, 1.0);
            x.push_back(xv);
            y.push_back(along(c.y0, c.y1, u, c.logY && !(c.y2 && s == series - 1)));
        }
        if (c.fillCorners && s == 0) {
            for (auto [tx, ty] : {std::pair{0.02, 0.02}, {0.98, 0.02}, {0.02, 0.98}, {0.98, 0.98}}) {
                x.push_back(along(c.x0, c.x1, tx, c.logX));
                y.push_back(along(c.y0, c.y1, ty, c.logY));
            }
        }
        control.setSeriesData(s, x, y);
    }
    control.closeData();
    for (int s = 0; s < series; ++s) {
        ChartSeriesStyle style;
        style.gallery = int(c.fillCorners && s == 0 ? ChartGallery::Scatter : ChartGallery::Lines);
        style.markerShape = ChartMarkerShape::Circle;
        style.markerSize = 2;
        style.axis = c.y2 && s == series - 1 ? ChartAxis::Y2 : ChartAxis::Y;
        style.legendText = s < c.legend.size() ? c.legend[s] : QStringLiteral("Y2 - phase");
        control.setSeriesStyle(s, style);
    }
    control.setAxisLogBase(ChartAxis::X, c.logX ? 10 : 0);
    control.setAxisLogBase(ChartAxis::Y, c.logY ? 10 : 0);
    control.setAxisMin(ChartAxis::X, c.x0);
    control.setAxisMax(ChartAxis::X, c.x1);
    control.setAxisStep(ChartAxis::X, c.xStep);
    control.setAxisMin(ChartAxis::Y, c.y0);
    control.setAxisMax(ChartAxis::Y, c.y1);
    control.setAxisMin(ChartAxis::Y2, -90);
    control.setAxisMax(ChartAxis::Y2, 0);
    control.setAxisVisible(ChartAxis::Y2, c.y2);
    control.setTitle(ChartTitlePlace::Top, QString::fromUtf8(c.title));
    control.setTitle(ChartTitlePlace::Left, QStringLiteral("Vf (V vs. Ref.)"));
    control.setTitle(ChartTitlePlace::Bottom, QStringLiteral("Zreal (ohm)"));
    if (c.y2)
        control.setTitle(ChartTitlePlace::Right, QStringLiteral("Y2 - Zphz (°)"));
    control.setLegendVisible(!c.legend.isEmpty());
}

const Case cases[] = {
    {"linear labels with units in a thumbnail", {300, 220}, false, false, 0, 1000, -1000, -200, 100, false, false,
     "Nyquist", {}, false, false},
    {"seven decades of a log X axis", {330, 240}, true, false, 1e-7, 1, -1000, -200, 0, false, false,
     "Tafel", {QStringLiteral("CURVE")}, false, false},
    {"log X and log Y with Y2, as a Bode chart", {420, 300}, true, true, 0.01, 1e5, 1, 1000, 0, false, true,
     "Bode", {QStringLiteral("ZCURVE (Impedance.DTA)"), QStringLiteral("Fit 1 [RandlesCpeWarburg.MDL]")}, false, false},
    {"a cycle number axis asked for half steps", {400, 260}, false, false, 0, 6, 0, 1000, 0.5, true, false,
     "Capacity", {QStringLiteral("Discharge")}, false, false},
    {"a title far wider than the chart", {320, 240}, false, false, -0.2, 0.6, -100, 100, 0, false, false,
     "Tafel Fit: Ecorr = -0.6200 V, Icorr = 8.484e-6 A, Beta A = 0.1200 V/decade, Beta C = 0.1100 V/decade",
     {QStringLiteral("CURVE")}, false, false},
    {"data in every corner of the plot", {420, 300}, false, false, 0, 10, 0, 10, 0, false, false, "Cottrell",
     {QStringLiteral("I vs t^-1/2"), QStringLiteral("Cottrell line")}, true, false},
    {"data in every corner, with Y2", {460, 320}, false, false, 0, 10, 0, 10, 0, false, true, "Cycles",
     {QStringLiteral("Charge capacity"), QStringLiteral("Discharge capacity")}, true, false},
    {"a marked point with its label where the legend would stand", {560, 400}, false, false, 0, 10, 0, 10, 0, false,
     false, "Tafel Fit", {QStringLiteral("CURVE"), QStringLiteral("Anodic Tafel line 62 mV/dec")}, false, true},
};

class ChartLayoutTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(ChartLayoutTest, NothingIsDrawnOverAnythingElse)
{
    const Case& c = GetParam();
    ChartPlotControl control;
    UnitsLabels labels;
    labels.wholeX = c.wholeX;
    labels.control = &control;
    if (c.ownerMark)
        labels.markAt = QPointF(c.x0 + 0.15 * (c.x1 - c.x0), c.y0 + 0.9 * (c.y1 - c.y0));
    control.setListener(&labels);
    control.resize(c.size);
    load(control, c);
    for (const auto& [where, boxes] : {std::pair{QStringLiteral("screen"), control.layoutBoxes()},
                                       std::pair{QStringLiteral("print"), control.printedLayoutBoxes(QSize(900, 620))},
                                       std::pair{QStringLiteral("small print"), control.printedLayoutBoxes(QSize(260, 190))}}) {
        const QStringList found = ChartLayoutChecks::findings(boxes);
        EXPECT_TRUE(found.isEmpty()) << c.name << ", " << where.toStdString() << ":\n" << found.join(u'\n').toStdString();
        // A thumbnail may keep a single label of a long log axis; anything larger shows a scale.
        const std::size_t least = where == QStringLiteral("small print") ? 1 : 2;
        EXPECT_GE(boxes.tickLabels[int(ChartAxis::X)].size(), least) << c.name << ", " << where.toStdString();
        EXPECT_GE(boxes.tickLabels[int(ChartAxis::Y)].size(), least) << c.name << ", " << where.toStdString();
        if (c.wholeX) {
            for (const QString& text : boxes.tickTexts[int(ChartAxis::X)]) {
                const double value = text.section(u' ', 0, 0).toDouble();
                EXPECT_EQ(value, std::round(value)) << c.name << ": " << text.toStdString() << " is not a whole number";
            }
        }
        if (c.ownerMark) {
            // The owner's mark counts as drawn: the legend leaves the top left to it, and finds the empty
            // lower right inside the plot rather than going beside it.
            EXPECT_EQ(boxes.boxes.size(), 2u) << c.name << ", " << where.toStdString();
            if (where == QStringLiteral("screen")) {
                EXPECT_TRUE(QRectF(boxes.plot).contains(boxes.legend)) << c.name;
                EXPECT_GT(boxes.legend.center().x(), boxes.plot.center().x()) << c.name;
                EXPECT_GT(boxes.legend.center().y(), boxes.plot.center().y()) << c.name;
            }
        }
        // The title keeps all its words, however it was set.
        EXPECT_EQ(boxes.titleLines[int(ChartTitlePlace::Top)].join(u' '), QString::fromUtf8(c.title)) << c.name;
    }
    EXPECT_EQ(control.title(ChartTitlePlace::Top), QString::fromUtf8(c.title));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartLayoutTest, ::testing::ValuesIn(cases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST(ChartTickFitter, StepsGrowByOneTwoFive)
{
    const struct
    {
        double from, to;
    } steps[] = {{1, 2}, {2, 5}, {5, 10}, {0.2, 0.5}, {2.5, 5}, {0.05, 0.1}, {200, 500}, {4, 5}};
    for (const auto& s : steps)
        EXPECT_DOUBLE_EQ(ChartTickFitter::nextNiceStep(s.from), s.to) << s.from;
    const int strides[][2] = {{1, 2}, {2, 3}, {3, 5}, {5, 10}, {10, 20}, {20, 30}};
    for (const auto& s : strides)
        EXPECT_EQ(ChartTickFitter::nextDecadeStride(s[0]), s[1]);
    for (const auto& [step, whole] : {std::pair{0.5, 1.0}, {0.2, 1.0}, {1.0, 1.0}, {1.5, 2.0}, {2.0, 2.0}, {7.0, 10.0}})
        EXPECT_DOUBLE_EQ(ChartTickFitter::wholeStep(step), whole) << step;
    // Labels 60 pixels wide 50 pixels apart touch; 80 pixels apart they keep a gap.
    EXPECT_FALSE(ChartTickFitter::labelsFit({0, 50, 100}, {60, 60, 60}, 6));
    EXPECT_TRUE(ChartTickFitter::labelsFit({0, 80, 160}, {60, 60, 60}, 6));
    EXPECT_TRUE(ChartTickFitter::labelsFit({160, 0, 80}, {60, 60, 60}, 6)); // any order of ticks
}

TEST(ChartTitleFitter, WrapsThenShrinksAndKeepsEveryWord)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 12, QFont::Bold);
    const QString text = QStringLiteral("Tafel Fit: Ecorr = -0.6200 V, Icorr = 8.484e-6 A");
    const double whole = QFontMetricsF(font).horizontalAdvance(text);
    const ChartTitleLayout one = ChartTitleFitter::fit(text, font, whole + 1);
    EXPECT_EQ(one.lines, QStringList{text});
    EXPECT_EQ(one.font.pointSizeF(), 12);
    const ChartTitleLayout two = ChartTitleFitter::fit(text, font, whole * 0.6);
    EXPECT_EQ(two.lines.size(), 2);
    EXPECT_EQ(two.font.pointSizeF(), 12);
    EXPECT_LE(two.size.width(), whole * 0.6);
    // With room enough, the break comes between the two results, not between a value and its units.
    const ChartTitleLayout results = ChartTitleFitter::fit(text, font, whole * 0.75);
    EXPECT_EQ(results.lines, QStringList({QStringLiteral("Tafel Fit: Ecorr = -0.6200 V,"), QStringLiteral("Icorr = 8.484e-6 A")}));
    const ChartTitleLayout smaller = ChartTitleFitter::fit(text, font, whole * 0.4);
    EXPECT_LE(smaller.lines.size(), 2);
    EXPECT_LT(smaller.font.pointSizeF(), 12);
    EXPECT_LE(smaller.size.width(), whole * 0.4);
    const ChartTitleLayout least = ChartTitleFitter::fit(text, font, whole * 0.1);
    EXPECT_EQ(least.font.pointSizeF(), ChartTitleFitter::LeastPointSize);
    for (const ChartTitleLayout* layout : {&one, &two, &results, &smaller, &least})
        EXPECT_EQ(layout->lines.join(u' '), text);
}

TEST(ChartTitleFitter, TakesTheLargestHalfPointSizeThatFitsAsAStepByStepSearchWould)
{
    const QString text = QStringLiteral("Tafel Fit: Ecorr = -0.6200 V, Icorr = 8.484e-6 A");
    // The first size that fits on one or two lines, from the font's own down by half points: a size fits when a
    // fit starting at it keeps it.
    const auto stepByStep = [&text](double from, double room) {
        for (double size = from; size > ChartTitleFitter::LeastPointSize; size -= 0.5) {
            QFont font(QStringLiteral("DejaVu Sans"), 12);
            font.setPointSizeF(size);
            if (ChartTitleFitter::fit(text, font, room).font.pointSizeF() == size)
                return size;
        }
        return ChartTitleFitter::LeastPointSize;
    };
    for (const double from : {200.0, 97.5, 12.0})
        for (const double room : {150.0, 420.0, 900.0, 3000.0}) {
            QFont font(QStringLiteral("DejaVu Sans"), 12);
            font.setPointSizeF(from);
            const ChartTitleLayout layout = ChartTitleFitter::fit(text, font, room);
            EXPECT_EQ(layout.font.pointSizeF(), stepByStep(from, room)) << from << " pt in " << room;
            EXPECT_EQ(layout.lines.join(u' '), text);
            if (layout.lines.size() <= 2) {
                EXPECT_LE(layout.size.width(), room);
            }
        }
}

TEST(ChartLegendPlacer, TakesTheFirstFreeCornerElseNone)
{
    const QRectF plot(0, 0, 300, 200);
    ChartLegendPlacer::Drawn drawn;
    drawn.lines.push_back(QPolygonF(QList<QPointF>{{0, 200}, {300, 0}})); // bottom left to top right
    auto place = ChartLegendPlacer::freePlace(plot, {80, 40}, 6, drawn);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->topLeft(), QPointF(6, 6)); // top left: the top right holds the line's end
    drawn.lines.push_back(QPolygonF(QList<QPointF>{{0, 0}, {300, 200}}));
    place = ChartLegendPlacer::freePlace(plot, {80, 40}, 6, drawn);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->center().x(), 150); // the middle of an edge between the crossing lines
    for (double x : {10.0, 150.0, 290.0})
        for (double y : {10.0, 100.0, 190.0})
            drawn.points.push_back({x, y});
    EXPECT_FALSE(ChartLegendPlacer::freePlace(plot, {80, 40}, 6, drawn));
    EXPECT_FALSE(ChartLegendPlacer::freePlace(plot, {400, 40}, 6, {})); // wider than the plot
    // Boxes (an owner's markers and labels) count as drawn, with the same clearance.
    ChartLegendPlacer::Drawn labels;
    labels.boxes.push_back(QRectF(200, 20, 90, 16)); // a label in the top right
    place = ChartLegendPlacer::freePlace(plot, {80, 40}, 6, labels);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->topLeft(), QPointF(6, 6));
    labels.boxes.push_back(QRectF(84, 48, 20, 10)); // a marker within the clearance of the top left place
    place = ChartLegendPlacer::freePlace(plot, {80, 40}, 6, labels);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->topLeft(), QPointF(214, 154)); // the bottom right
}

} // namespace
