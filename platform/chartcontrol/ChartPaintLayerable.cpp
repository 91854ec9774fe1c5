#include "ChartPaintLayerable.h"

ChartPaintLayerable::ChartPaintLayerable(QCustomPlot* plot, const QString& layer, bool clipToPlot, Painter painter)
    : QCPLayerable(plot, layer), m_clipToPlot(clipToPlot), m_painter(std::move(painter))
{
}

void ChartPaintLayerable::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    painter->setAntialiasing(false);
}

QRect ChartPaintLayerable::clipRect() const
{
    if (m_clipToPlot && mParentPlot->axisRect())
        return mParentPlot->axisRect()->rect();
    return mParentPlot->viewport();
}

void ChartPaintLayerable::draw(QCPPainter* painter)
{
    if (m_painter)
        m_painter(painter);
}
