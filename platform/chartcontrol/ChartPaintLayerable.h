#pragma once
#include <qcustomplot.h>

#include <functional>

// A layerable that draws whatever its owner says, on its layer, clipped to the plot area or not.
class ChartPaintLayerable : public QCPLayerable
{
public:
    using Painter = std::function<void(QCPPainter*)>;

    ChartPaintLayerable(QCustomPlot* plot, const QString& layer, bool clipToPlot, Painter painter);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    QRect clipRect() const override;
    void draw(QCPPainter* painter) override;

private:
    bool m_clipToPlot;
    Painter m_painter;
};
