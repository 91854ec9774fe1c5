#pragma once
// The inside of ChartPlotControl, shared by the files that implement it, one concern a file. It brings in
// qcustomplot.h: only the control's own sources include it.
#include <QLineEdit>

#include "ChartAxisTicker.h"
#include "ChartLegendPlacer.h"
#include "ChartPalette.h"
#include "ChartPlot.h"
#include "ChartPlotControl.h"
#include "ChartTitleFitter.h"

namespace {

constexpr int AxisCount = 3;

inline int index(ChartAxis axis)
{
    return int(axis);
}

} // namespace

class ChartPlotControl::Private
{
public:
    struct Series
    {
        std::vector<double> x;
        std::vector<double> y;
        ChartSeriesStyle style;
        std::vector<int> marks;
        QCPAbstractPlottable* plottable = nullptr;
        QCPCurve* markScatter = nullptr;
        bool wholeX = false; // every shown X (Y) value is a whole number
        bool wholeY = false;
    };
    struct Axis
    {
        double min = 0;
        double max = 10;
        double step = 0;
        double minorStep = 0;
        int logBase = 0;
        bool visible = true;
        QSharedPointer<ChartAxisTicker> ticker = QSharedPointer<ChartAxisTicker>::create();
    };
    struct Annotation
    {
        int id;
        ChartAnnotationLine line;
    };
    enum class Drag { None, Owner, Zoom, MoveLine, MoveStart, MoveEnd };

    explicit Private(ChartPlotControl* control);

    // State to plot.
    void changed();
    void sync();
    void rebuildPlottables();
    void applyAxes();
    void applyStyles();
    void applyLook();
    void ensureLayout() const;
    // Lays the plot out with its titles set into their room and the legend where it hides nothing.
    void fitLayout();
    void layOutTitles();
    void placeLegend();
    ChartLegendPlacer::Drawn drawnPixels() const;
    ChartLegendPlacer::Drawn seriesPixels() const;
    QRectF legendRect() const { return plot->legend->visible() ? QRectF(plot->legend->outerRect()) : QRectF(); }
    ChartLayoutBoxes boxes() const;
    bool wholeAxis(ChartAxis axis) const;
    void beforeReplot();
    void afterReplot();

    // Axes.
    bool xReversed() const;
    // A point the plot shows: not hidden, and positive on each logarithmic axis it lies on.
    bool shown(const Series& s, std::size_t i) const;
    QCPAxis* plotAxis(ChartAxis axis) const;
    std::pair<double, double> shownRange(ChartAxis axis) const;

    // Drawing of what QCustomPlot does not draw itself.
    void drawStrips(QCPPainter* painter) const;
    void drawTitles(QCPPainter* painter) const;
    void drawAnnotations(QCPPainter* painter) const;
    void drawRubberBand(QCPPainter* painter) const;
    QRect titleRect(ChartTitlePlace place) const;

    // Queries.
    double nearestPoint(int series, QPointF pixel, int* point) const;
    int annotationIndex(int id) const;

    // Events.
    bool handleEvent(QEvent* event);
    void press(QMouseEvent* event);
    void move(QMouseEvent* event);
    void release(QMouseEvent* event);
    void editTitle(ChartTitlePlace place);
    void showTip(QHelpEvent* event);
    void replotOverlays();
    void setCellSize(double size);

    ChartPlotControl* q;
    ChartPlot* plot;
    ChartControlListener* listener = nullptr;

    std::vector<Series> series;
    int points = 0;
    bool dataDirty = true;
    mutable bool layoutDirty = true;
    bool fitting = false; // while fitLayout runs: queries from within it take the layout at hand
    bool inPaint = false;
    ChartPaintInfo paintInfo;

    Axis axes[AxisCount];
    QString titles[4];
    QFont titleFonts[4];
    ChartTitleLayout titleLayouts[4]; // the titles as the last layout set them
    int legendBeside = 0;             // width added beside the plot for a legend that found no free place
    int legendBelow = 0;              // or height added below it
    ChartLayoutBoxes printedBoxes;    // the layout of the last print or export
    QFont chartFont;
    int gaps[4] = {90, 40, 30, 50};
    bool legendVisible = false;
    bool zeroLine = false;
    QString paletteName = ChartPalette::defaultName();
    ChartPalette::Colors palette = *ChartPalette::colors(ChartPalette::defaultName());
    QColor background = Qt::white;
    QColor plotColor = Qt::white;
    bool plotColorEnabled = false;
    int gallery = int(ChartGallery::Lines);
    quint32 styleFlags = 0;
    QPen markPen = QPen(QColor(255, 0, 0), 2);

    std::vector<ChartStrip> strips;
    std::vector<ChartRubberShape> rubber;
    std::vector<ChartRubberShape> zoomBand;

    bool zoomTool = false;
    bool zoomed = false;
    double zoomWindow[AxisCount][2] = {}; // per axis: the shown min and max while zoomed

    std::vector<Annotation> annotations;
    std::vector<int> selection;
    int nextAnnotationId = 1;

    Drag drag = Drag::None;
    QPoint pressPos;
    int dragId = 0;
    ChartAnnotationLine dragOrigin;
    QPointer<QLineEdit> titleEditor;
};
