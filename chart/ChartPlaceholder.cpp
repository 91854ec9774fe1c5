#include "ChartPlaceholder.h"

#include <QPainter>

ChartPlaceholder::ChartPlaceholder(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
}

void ChartPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
