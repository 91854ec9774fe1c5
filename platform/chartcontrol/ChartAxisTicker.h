#pragma once
#include <qcustomplot.h>

#include <functional>

// Ticks of one axis of the chart control: a fixed step and minor step (0: chosen from the range), decades
// on a logarithmic axis, and labels that the control's owner may rewrite. With the axis it labels known,
// the ticks thin out until the labels, measured in the axis font, keep a gap between them: a coarser 1-2-5
// step, or on a logarithmic axis every second (third, fifth...) decade. A logarithmic axis over three
// decades or fewer labels the 1-2-5 steps (under one decade, every whole mantissa) before thinning to
// decades. An axis of whole numbers (cycle numbers, counts) is never given a step below 1.
class ChartAxisTicker : public QCPAxisTicker
{
public:
    using LabelHook = std::function<QString(double value, const QString& text)>;

    void configure(double step, double minorStep, bool logarithmic);
    void setLabelHook(LabelHook hook) { m_labelHook = std::move(hook); }
    // The axis whose length and font the labels must fit (null: no fitting), and whether its values are whole.
    void setFitting(const QCPAxis* axis, bool wholeNumbers);

    // The ticks being labelled: their largest magnitude and least distance (0 with fewer than two ticks).
    std::pair<double, double> labelSpan() const { return {m_labelMagnitude, m_labelDistance}; }

    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks, QVector<QString>* tickLabels) override;

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    QVector<QString> createLabelVector(const QVector<double>& ticks, const QLocale& locale, QChar formatChar,
                                       int precision) override;
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QVector<double> createSubTickVector(int subTickCount, const QVector<double>& ticks) override;

private:
    bool labelsFit(const QVector<double>& ticks, const QVector<QString>& labels) const;

    double m_step = 0;
    double m_minorStep = 0;
    bool m_log = false;
    bool m_whole = false;
    const QCPAxis* m_axis = nullptr;
    double m_forcedStep = 0; // while fitting: the coarser step tried
    int m_forcedStride = 0;  // while fitting: the decades between labels tried
    // Labels within each decade of a logarithmic axis: 2 every whole mantissa (1, 2, ... 9), 1 the 1-2-5
    // steps, 0 the decades alone. An axis over few decades starts dense; fitting thins it before striding.
    int m_density = 0;
    int m_forcedDensity = -1; // while fitting: the density tried (-1: chosen from the range)
    double m_lastStep = 0;   // the step of the last ticks made
    LabelHook m_labelHook;
    double m_labelMagnitude = 0;
    double m_labelDistance = 0;
};
