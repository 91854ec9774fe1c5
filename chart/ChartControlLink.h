#pragma once
#include <QString>

class ChartControl;
class QObject;
class QPainter;
class QRectF;

// What the chart object model tells the chart control that shows it: render again, titles, repaints, the
// buttons of the selection tool bar, the display settings of a new control, the Quick View band and the
// annotation list. The rendering sets a link for the control the page made; without one (a chart not yet
// placed, or in tests) every call does nothing and answers "not done".
class ChartControlLink
{
public:
    virtual ~ChartControlLink() = default;

    // The control is being destroyed (its own parts are gone): the link must not call it any more.
    virtual void controlDestroyed() {}
    // The chart control behind the link, for the mouse tools, the commands and the user lines; null when
    // there is none.
    virtual ChartControl* control() { return nullptr; }
    // Loads the visible traces into the control's series, titles, styles and axes.
    virtual void refresh(bool reloaded, bool updateTraceList) { Q_UNUSED(reloaded); Q_UNUSED(updateTraceList); }
    // The title above the plot.
    virtual void setTitle(const QString& title) { Q_UNUSED(title); }
    virtual void repaint() {}
    // Draws the whole chart into a rectangle of a painter (a report page); false when there is no control.
    virtual bool print(QPainter& painter, const QRectF& rect) { Q_UNUSED(painter); Q_UNUSED(rect); return false; }
    // Enables or disables a button of a tool bar of the control; true when done.
    virtual bool setToolEnabled(int bar, int button, bool enabled)
    {
        Q_UNUSED(bar); Q_UNUSED(button); Q_UNUSED(enabled);
        return false;
    }
    virtual void setToolChecked(int bar, int button, bool checked) { Q_UNUSED(bar); Q_UNUSED(button); Q_UNUSED(checked); }
    virtual bool toolChecked(int bar, int button) const { Q_UNUSED(bar); Q_UNUSED(button); return false; }
    // The control's zoom tool, and zooming it to a window (x0, y0, x1, y1).
    virtual void setZoomTool(bool on) { Q_UNUSED(on); }
    virtual void zoomTo(double x0, double y0, double x1, double y1) { Q_UNUSED(x0); Q_UNUSED(y0); Q_UNUSED(x1); Q_UNUSED(y1); }
    // The display settings the chart gives a new control; the zero line follows the option in force.
    virtual void applyDisplaySettings(bool zeroLine) { Q_UNUSED(zeroLine); }
    // The shown range and steps of an axis (0 Y, 1 Y2, 2 X).
    virtual void setAxisScale(int axis, double min, double max, double step, double minorStep)
    {
        Q_UNUSED(axis); Q_UNUSED(min); Q_UNUSED(max); Q_UNUSED(step); Q_UNUSED(minorStep);
    }
    // Whether the user may disable points (button 1010 and the control's style bit).
    virtual void setPointDisabling(bool allowed) { Q_UNUSED(allowed); }
    // Shows the Quick View band with the grid (1) or the text (2) window; 0 hides it.
    virtual void showQuickView(int view) { Q_UNUSED(view); }
    // The annotation at a 1-based position of the control's annotation list, and the position of one (0 when
    // it is not in the list); removing one by identity.
    virtual QObject* annotation(int position) { Q_UNUSED(position); return nullptr; }
    virtual int annotationPosition(const QObject* annotation) const { Q_UNUSED(annotation); return 0; }
    virtual void removeAnnotation(QObject* annotation) { Q_UNUSED(annotation); }
};
