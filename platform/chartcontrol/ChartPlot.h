#pragma once
#include <qcustomplot.h>

#include <functional>

// The QCustomPlot widget behind the chart control. Its mouse, keyboard and tool-tip events go to the
// control's handler instead of QCustomPlot's own interactions.
class ChartPlot : public QCustomPlot
{
    Q_OBJECT
public:
    using EventHandler = std::function<bool(QEvent*)>;

    explicit ChartPlot(QWidget* parent = nullptr);
    void setEventHandler(EventHandler handler) { m_handler = std::move(handler); }
    // Lays the plot out for its viewport without painting.
    void layoutNow() { updateLayout(); }

protected:
    bool event(QEvent* event) override;
    // A hidden plot takes its new size at once but draws itself once, on the way to being shown, instead of at
    // every size its window passes through while it is laid out (a replot of a large series is costly).
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool handle(QEvent* event) { return m_handler && m_handler(event); }
    EventHandler m_handler;
};
