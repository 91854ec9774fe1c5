#pragma once
#include "ChartTypes.h"

#include <QPolygonF>
#include <QRectF>
#include <vector>

class QPainter;

// What a chart control tells its owner. One listener per control; every member has a default that does
// nothing, so an owner overrides what it handles. All calls come on the user-interface thread.
class ChartControlListener
{
public:
    virtual ~ChartControlListener() = default;

    // Before every paint, after the layout for it is known: the owner may still change axis ranges and
    // steps here (one-to-one scaling); they take effect in this paint.
    virtual void paintStarting(const ChartPaintInfo&) {}
    // Drawn below the series, clipped to the plot area.
    virtual void prePaint(QPainter&, const ChartPaintInfo&) {}
    // Drawn above the series, axes and legend, clipped to the plot area.
    virtual void postPaint(QPainter&, const ChartPaintInfo&) {}
    // What postPaint will draw over the plot, in the pixels of the layout at hand (valueToPixel and plotRect
    // answer for it): lines, and boxes of markers and labels. The legend keeps clear of them.
    virtual void drawnOverPlot(std::vector<QPolygonF>& lines, std::vector<QRectF>& boxes)
    {
        (void)lines;
        (void)boxes;
    }
    // After the paint (the owner copies back what the user changed).
    virtual void paintFinished(const ChartPaintInfo&) {}

    // Mouse events in client pixels. Returning true from leftButtonDown tells the control that the owner
    // handled the press: the control's own tools (zoom, annotation handles) then leave press, moves and
    // release to the owner.
    virtual bool leftButtonDown(QPoint) { return false; }
    virtual void mouseMoving(QPoint) {}
    virtual void leftButtonUp(QPoint) {}
    virtual void rightButtonDown(QPoint) {}

    // Text of an axis label: text holds the control's own text and may be replaced; return true when done.
    virtual bool axisLabel(ChartAxis, double value, QString& text)
    {
        (void)value;
        (void)text;
        return false;
    }
    // Tool tip for what lies under the mouse (a point, or the plot at pixel `pixel`).
    virtual bool tip(const ChartHit&, QPoint pixel, QString& text)
    {
        (void)pixel;
        (void)text;
        return false;
    }

    // The user edited a title in place.
    virtual void titleChanged(ChartTitlePlace, const QString&) {}
    // The zoom tool was switched on or off, or the user zoomed to a new window (x0, y0, x1, y1).
    virtual void zoomChanged(bool on) { (void)on; }
    virtual void zoomedTo(double x0, double y0, double x1, double y1)
    {
        (void)x0, (void)y0, (void)x1, (void)y1;
    }

    // Annotation list: a line was created, deleted (by the user or by the owner) or the selection changed.
    virtual void annotationCreated(int id) { (void)id; }
    virtual void annotationDeleted(int id) { (void)id; }
    virtual void annotationSelectionChanged() {}
};
