#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include "AnalysisFrame.h"

#include <QObject>
#include <QVariant>
#include <vector>

// Unweighted least-squares straight line through a range of rows of two table columns, either axis
// optionally logarithmic (base 10). Scripts read the slope and intercept of the last fit from the
// properties Slope and ICept, and its correlation coefficient from r.
class ZelvanLinFit : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double r READ r)
    Q_PROPERTY(double Slope READ Slope)
    Q_PROPERTY(double ICept READ ICept)

public:
    static constexpr const char* ClassName = "ZelvanLinFit";
    explicit ZelvanLinFit(QObject* parent = nullptr) : QObject(parent) {}

    // XLog and YLog: only VB's True (−1, or JavaScript true) makes an axis logarithmic.
    Q_INVOKABLE void SetDataSource(QObject* Table, int XColumn, int YColumn, const QVariant& XLog,
                                   const QVariant& YLog);
    // The line through rows LowerLimit..UpperLimit, as a two-row table of its end points.
    Q_INVOKABLE ZelvanTable* Fit(int LowerLimit, int UpperLimit);
    // The same line drawn from x = Calc1 to x = Calc2.
    Q_INVOKABLE ZelvanTable* FitEx(int LowerLimit, int UpperLimit, double Calc1, double Calc2);

    double r() const { return m_r; }
    double Slope() const { return m_slope; }
    double ICept() const { return m_intercept; }

private:
    struct Line;
    Line regress(int lowerLimit, int upperLimit, const double* calc);
    ZelvanTable* lineTable(int lowerLimit, int upperLimit, double x1, double x2, bool atCalcValues);

    bool m_haveData = false;
    std::vector<double> m_x, m_y; // as fitted: log10 of the magnitude on a logarithmic axis
    bool m_xLog = false, m_yLog = false;
    QStringList m_prompts{QString(), QString()};
    QStringList m_units{QString(), QString()};
    double m_r = 0;
    double m_slope = 0;
    double m_intercept = 0;
};
