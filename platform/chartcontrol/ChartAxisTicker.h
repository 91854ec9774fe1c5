#pragma once
#include <qcustomplot.h>

#include <functional>

// Ticks of one axis of the chart control: a fixed step and minor step (0: chosen from the range), decades
// on a logarithmic axis, and labels that the control's owner may rewrite.
class ChartAxisTicker : public QCPAxisTicker
{
public:
    using LabelHook = std::function<QString(double value, const QString& text)>;

    void configure(double step, double minorStep, bool logarithmic);
    void setLabelHook(LabelHook hook) { m_labelHook = std::move(hook); }

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QVector<double> createSubTickVector(int subTickCount, const QVector<double>& ticks) override;

private:
    double m_step = 0;
    double m_minorStep = 0;
    bool m_log = false;
    LabelHook m_labelHook;
};
