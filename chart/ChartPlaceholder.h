#pragma once
#include <QWidget>

// The control a page makes for a chart until the chart is drawn: a plain panel that shows the chart's
// title, or nothing.
class ChartPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit ChartPlaceholder(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
