#include "ChartPlot.h"

ChartPlot::ChartPlot(QWidget* parent) : QCustomPlot(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

bool ChartPlot::event(QEvent* event)
{
    if ((event->type() == QEvent::ToolTip || event->type() == QEvent::KeyPress) && handle(event))
        return true;
    return QCustomPlot::event(event);
}

void ChartPlot::mousePressEvent(QMouseEvent* event)
{
    handle(event);
}

void ChartPlot::mouseMoveEvent(QMouseEvent* event)
{
    handle(event);
}

void ChartPlot::mouseReleaseEvent(QMouseEvent* event)
{
    handle(event);
}

void ChartPlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    handle(event);
}

void ChartPlot::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void ChartPlot::resizeEvent(QResizeEvent* event)
{
    if (isVisible()) {
        QCustomPlot::resizeEvent(event);
        return;
    }
    setViewport(rect());
    replot(rpQueuedReplot);
}
